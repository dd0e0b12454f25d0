/*
 * Computes what the progress view shows apart from its widgets: the chart's vertical scale and
 * title, the advice text and a turn's wrong words. BuildAdvice judges the turns through the report
 * rules and writes, in order, the name, a summary, a difficulty sentence, a dictation remark and
 * the current difficult words. The helpers in the unnamed namespace serve only BuildAdvice and
 * WrongWords.
 */
#include "pupil/launcher/progressadvice.h"

#include "foundation/print/makertf.h"
#include "foundation/reports/groupreport.h"
#include "foundation/reports/reportmarkup.h"
#include "platform/text/numbers.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lx::pupil {

namespace {

// Bands 0 to 3 each pick their own sentence and any other band gets the easiest one; band 1 is the
// only sentence without the first name.
QString judgement(int band, const QString &firstName)
{
    switch (band) {
    case 0: return u"Je vindt de woorden die we oefenen te moeilijk, "_s + firstName + u". "_s;
    case 1: return u"Je vindt de woorden erg moeilijk. "_s;
    case 2: return u"Je vindt de woorden wel moeilijk, maar het lukt je wel, "_s + firstName + u". "_s;
    case 3: return u"Je kan de woorden die we oefenen goed aan, "_s + firstName + u". "_s;
    default: return u"Je vindt de meeste woorden die we oefenen niet moeilijk, "_s + firstName + u". "_s;
    }
}

// The text without its first part from `open` through the `close` after it.
QString withoutFirstPart(const QString &text, QChar open, QChar close)
{
    // No opening bracket, or no closing one after it, leaves the text whole; "kat [2] x" gives
    // "kat  x".
    const qsizetype from = text.indexOf(open);
    if (from < 0)
        return text;
    const qsizetype to = text.indexOf(close, from + 1);
    if (to < 0)
        return text;
    return text.left(from) + text.mid(to + 1);
}

// A single turn gets one of three fixed sentences, chosen by whether it passed and whether it
// tells of difficulty. More turns give their count followed by the passed-levels text, for example
// "Je hebt de laatste 5 beurten " and then that text.
void writeSummary(lx::printing::TMakeRTF &rtf, const TProgressFacts &facts, int passed)
{
    const int turns = int(facts.turns.size());
    QString summary;
    if (turns == 1 && passed == 1)
        summary = u"Je eerste oefening heb je goed gemaakt"_s;
    else if (turns == 1 && !Reports::TellsDifficulty(facts.turns.first()))
        summary = u"Je eerste oefening is afgebroken bij het afmelden"_s;  // no sign it was hard
    else if (turns == 1)
        summary = u"Je vond de eerste oefening moeilijk"_s;
    else
        summary = u"Je hebt de laatste "_s + QString::number(turns) + u" beurten "_s + Reports::PassedLevelsText(passed);
    rtf.AppendLine(summary + u". "_s);
}

} // namespace

int TChartScale::Y(int value) const
{
    // Keeps Y from dividing by zero; such a scale puts every value on the base line.
    if (top <= 0)
        return 0;
    // The value's share of the top, applied to the chart's height in pixels (lines ×
    // pixelsPerLine).
    return int(lx::roundHalfEven(double(pixelsPerLine) * lines * (double(value) / top)));
}

TChartScale ChartScale(const QList<int> &values, int paintBoxHeight)
{
    TChartScale scale;
    const int max = values.isEmpty() ? 0 : std::max(0, *std::max_element(values.begin(), values.end()));
    // The step grows with the largest value: 45 gives 45/7 + 10 ≈ 16, then int(1.6) × 10 = 10; 100
    // gives 24, then int(2.4) × 10 = 20. An empty list or all-negative values count as 0, which
    // gives a step of 10.
    scale.step = int(lx::roundHalfEven(max / 7.0 + 10) / 10) * 10;
    // top is the first multiple of step strictly above max: max 100 with step 20 gives 20 ×
    // (120/20) = 120.
    scale.top = scale.step * ((scale.step + max) / scale.step);
    // Never more than 7 grid lines.
    scale.lines = std::min(7, scale.top / scale.step);
    // The box height less a 40-pixel margin is spread over the lines: 267 high with 6 lines gives
    // 227/6 ≈ 38 pixels.
    scale.pixelsPerLine = int(lx::roundHalfEven(double(paintBoxHeight - 40) / scale.lines));
    return scale;
}

QString ChartTitle(int turns)
{
    if (turns == 0)
        return u"Je hebt nog niet geoefend."_s;
    if (turns == 1)
        return u"Je laatste niveau."_s;
    // Past ten turns the title still says ten, the number of chart markers.
    return u"Je laatste %1 niveaus."_s.arg(std::min(10, turns));
}

void BuildAdvice(lx::printing::TMakeRTF &rtf, const TProgressFacts &facts, const QDate &today)
{
    // A locked pupil gets only this sentence, without even his name.
    if (facts.locked) {
        rtf.AppendText(u"Er is iemand aan het werk aan jou instellingen."_s);
        return;
    }
    rtf.AppendStyledLine(facts.fullName, lx::printing::fsUnderline);
    if (facts.turns.isEmpty()) {
        rtf.AppendLine(u"Je hebt nog niet gewerkt. Ik kan dus nog niks zeggen."_s);
        rtf.AppendLine(QString());
        return;
    }
    // Passed levels are counted once and shared by the summary and the difficulty band.
    const int passed = Reports::CountPassedWithItems(facts.turns, facts.dictationNorm);
    writeSummary(rtf, facts, passed);
    // A negative band means no difficulty sentence is written.
    if (const int band = Reports::JudgedDifficultyBand(facts.turns, passed); band >= 0)
        rtf.AppendText(judgement(band, facts.firstName));
    if (Reports::TypesFewDictationWords(facts.turns))
        rtf.AppendText(u"Je maakt wel weinig woorden bij de dictee oefeningen. "_s);
    const QList<Reports::TDifficultWord> words = Reports::CurrentDifficultWords(facts.personalWords, today);
    if (!words.isEmpty()) {
        rtf.AppendLine(QString());
        rtf.AppendLine(QString());
        rtf.AppendLine(u"Deze woorden vind je moeilijk:"_s);
        for (const Reports::TDifficultWord &word : words)
            rtf.AppendLine(u"  "_s + word.word);
        rtf.AppendLine(QString());
    }
    rtf.AppendLine(QString());
}

QStringList WrongWords(const QString &report)
{
    QStringList words;
    // Any line ending splits the report; "\r\n" is tried first, so it counts as one break and not
    // two.
    for (const QString &line : report.split(QRegularExpression(u"\r\n|\n|\r"_s))) {
        const Reports::TReportLine tagged = Reports::ClassifyReportLine(line);
        if (tagged.Tag != Reports::TReportTag::Wrong)
            continue;
        words.append(withoutFirstPart(tagged.Text, u'[', u']'));
    }
    return words;
}

} // namespace lx::pupil
