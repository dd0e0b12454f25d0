#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The rules by which the launcher, the text report, the pupil's progress view, the care overview
// and the teacher's results grid judge a pupil's turns, and by which the report and the progress
// view pick his difficult words. All read the same rows and must reach the same verdicts.
namespace lx::db {
class TTable;
}

namespace Reports {

// What the judgement of one Results row needs.
struct TTurnFacts
{
    QString exerciseName;
    int itemCount = 0;
    int correctCount = 0;
    bool resultsOK = false;
    bool cutOff = false;  // ended by the end of the desktop session: see CutOffAtSessionEnd
};

// The report line of a turn that the end of the desktop session (a logout, a shutdown) cut off.
// The exercise writes it also when no report was asked for: the row's counts alone do not show
// such a turn (the dictation counts the words done), and it must never count as passed.
QString SessionEndLine();
bool CutOffAtSessionEnd(const QString &report);
// The facts of a row as its fields hold them.
TTurnFacts TurnFacts(const QString &exerciseName, int itemCount, int correctCount, bool resultsOK,
                     const QString &report);
// The same of the current row of a Results cursor.
TTurnFacts TurnFacts(lx::db::TTable &results);

// The turn as the module marked it: ResultsOK, unless the session's end cut it off.
bool MarkedPassed(const TTurnFacts &turn);

// The dictation exercise ("Typ het woord dat de juffrouw zegt"), known by its name.
bool IsDictation(const QString &exerciseName);

// A turn cut off by the session's end never passes. Otherwise a dictation turn passes when its
// rounded percentage right (0 without items) reaches the pupil's dictation norm; any other turn
// when the module marked it passed.
bool CountsAsPassed(const TTurnFacts &turn, int dictationNorm);
int CountPassed(const QList<TTurnFacts> &turns, int dictationNorm);
// The pupil's progress view is stricter: a dictation turn without items never passes, also
// when the pupil's dictation norm is 0.
int CountPassedWithItems(const QList<TTurnFacts> &turns, int dictationNorm);

// 0 to 4 for the rounded pass rates 0-20, 21-50, 51-60, 61-80 and 81-100.
int DifficultyBand(int passedPercentage);

// Turns before a difficulty judgement is made.
inline constexpr int TurnsForJudgement = 8;

// A turn the session's end cut off tells nothing of how hard the exercises are for the pupil nor
// of how many words he types: the difficulty judgement and the typing note leave it out. It still
// counts as not passed.
bool TellsDifficulty(const TTurnFacts &turn);
// The band of DifficultyBand for the pupil's turns, of which `passed` passed, weighed over the
// turns that tell difficulty; -1 (no judgement) while fewer than TurnsForJudgement of them.
int JudgedDifficultyBand(const QList<TTurnFacts> &turns, int passed);

// True when more than five dictation turns were made and more than 40 % of them had fewer than
// eight words; turns cut off by the session's end are left out.
bool TypesFewDictationWords(const QList<TTurnFacts> &turns);

struct TDifficultWord
{
    int errorCount = 0;
    QString word;
    QString answer;
};

// The words of a personal word list ("ErrorCount|WordStr|Date|AnswerStr|CAangeboden|" lines)
// that are at most 28 days old on the given day, most mistakes first (equal counts keep the
// list's order). A line that cannot be read (no date, no count) is left out; the rest counts.
QList<TDifficultWord> CurrentDifficultWords(const QString &personalWords, const QDate &today);

} // namespace Reports
