/*
 * Reduces each Results row to the facts a judgement needs, then decides from them with the pupil's
 * dictation norm which turns passed, how hard his turns are and whether he types few dictation
 * words. TurnFacts is where the session-end line is found; every count and band starts from its
 * cutOff flag. CurrentDifficultWords reads the pupil's personal word list separately. Only
 * function-local statics are kept, each built once.
 */
#include "foundation/reports/resultrules.h"

#include "foundation/language/plist.h"
#include "platform/db/table.h"
#include "platform/text/numbers.h"

#include <QRegularExpression>
#include <QStringMatcher>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Reports {

bool IsDictation(const QString &exerciseName)
{
    // Asked twice for every turn of every pupil of a group: one prepared search, without a
    // lowered copy of the name.
    static const QStringMatcher dictation(u"typ het woord"_s, Qt::CaseInsensitive);
    return dictation.indexIn(exerciseName) >= 0;
}

QString SessionEndLine()
{
    return u"{b}Oefening afgebroken bij het afmelden!"_s;
}

bool CutOffAtSessionEnd(const QString &report)
{
    // The line closes the report: no need to search the whole text of a long turn.
    static const QString line = SessionEndLine();
    // Trailing white space is trimmed first, so a report ending in the line and a line break still
    // counts as cut off.
    QStringView text(report);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text.endsWith(line);
}

TTurnFacts TurnFacts(const QString &exerciseName, int itemCount, int correctCount, bool resultsOK,
                     const QString &report)
{
    return {exerciseName, itemCount, correctCount, resultsOK, CutOffAtSessionEnd(report)};
}

TTurnFacts TurnFacts(lx::db::TTable &results)
{
    return TurnFacts(results.FieldByName(u"ExerciseName"_s).AsString(), results.FieldByName(u"ItemCount"_s).AsInteger(),
                     results.FieldByName(u"CorrectCount"_s).AsInteger(),
                     results.FieldByName(u"ResultsOK"_s).AsBoolean(), results.FieldByName(u"Report"_s).AsString());
}

bool MarkedPassed(const TTurnFacts &turn)
{
    return turn.resultsOK && !turn.cutOff;
}

bool CountsAsPassed(const TTurnFacts &turn, int dictationNorm)
{
    // Checked first, so a cut-off dictation never passes, however many words it got right.
    if (turn.cutOff)
        return false;
    if (IsDictation(turn.exerciseName))
        return lx::percentage(turn.correctCount, turn.itemCount) >= dictationNorm;
    return MarkedPassed(turn);
}

int CountPassed(const QList<TTurnFacts> &turns, int dictationNorm)
{
    return int(std::count_if(turns.begin(), turns.end(),
                             [dictationNorm](const TTurnFacts &t) { return CountsAsPassed(t, dictationNorm); }));
}

int CountPassedWithItems(const QList<TTurnFacts> &turns, int dictationNorm)
{
    return int(std::count_if(turns.begin(), turns.end(), [dictationNorm](const TTurnFacts &t) {
        // A dictation without items is dropped before CountsAsPassed, so a norm of 0 no longer
        // lets it pass; other turns are judged as in CountPassed.
        return (t.itemCount > 0 || !IsDictation(t.exerciseName)) && CountsAsPassed(t, dictationNorm);
    }));
}

int DifficultyBand(int passedPercentage)
{
    // The bounds are inclusive: 20 gives 0, 21 gives 1, 50 gives 1, 60 gives 2, 80 gives 3, 81
    // gives 4.
    if (passedPercentage <= 20)
        return 0;
    if (passedPercentage <= 50)
        return 1;
    if (passedPercentage <= 60)
        return 2;
    if (passedPercentage <= 80)
        return 3;
    return 4;
}

bool TellsDifficulty(const TTurnFacts &turn)
{
    return !turn.cutOff;
}

int JudgedDifficultyBand(const QList<TTurnFacts> &turns, int passed)
{
    // A cut-off turn never passes, so `passed` counts only turns that are weighed.
    const int judged = int(std::count_if(turns.begin(), turns.end(), TellsDifficulty));
    // Ten turns of which two were cut off leave eight judged; with six passed that is 75 %, band
    // 3. Seven judged turns give -1.
    if (judged < TurnsForJudgement)
        return -1;
    return DifficultyBand(lx::percentage(passed, judged));
}

bool TypesFewDictationWords(const QList<TTurnFacts> &turns)
{
    int dictations = 0;
    int short_ = 0;
    for (const TTurnFacts &t : turns) {
        if (!TellsDifficulty(t) || !IsDictation(t.exerciseName))
            continue;
        ++dictations;
        // Six dictation turns, three with fewer than eight words: 50 % is over 40, so true. Five
        // turns are never enough.
        if (t.itemCount < 8)
            ++short_;
    }
    return dictations > 5 && lx::percentage(short_, dictations) > 40;
}

QList<TDifficultWord> CurrentDifficultWords(const QString &personalWords, const QDate &today)
{
    QList<TDifficultWord> words;
    // One pattern for every pupil of a report, not one compiled per call.
    static const QRegularExpression lineBreak(u"\r\n|\n|\r"_s);
    const QStringList lines = personalWords.split(lineBreak, Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Field 0 is the count, 1 the word, 2 the date, 3 the answer; further fields are not read.
        const QStringList fields = line.split(u'|');
        if (fields.size() < 4)
            continue;
        bool countOk = false;
        // The count is read after trimming, the word and answer as they stand.
        const int count = fields.at(0).trimmed().toInt(&countOk);
        const QDate date = TPList::ParseDate(fields.at(2));
        if (!countOk || !date.isValid() || fields.at(1).isEmpty())
            continue;
        if (TPList::IsTooOld(date, today))
            continue;
        words.append({count, fields.at(1), fields.at(3)});
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const TDifficultWord &a, const TDifficultWord &b) { return a.errorCount > b.errorCount; });
    return words;
}

} // namespace Reports
