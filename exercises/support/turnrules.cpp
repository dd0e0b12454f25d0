/*
 * Holds the rules that the exercise modules share: the score percentage, the pass test, what the
 * stop button does, the encouragement text, how many reward cells are shown, and builders for
 * report lines. Each report line starts with a markup tag such as "{h}", "{b}", "{i}" or "{w}".
 * None of these functions keeps state; each result follows from the arguments alone.
 */
#include "exercises/support/turnrules.h"

#include "foundation/reports/resultrules.h"
#include "platform/text/numbers.h"

using namespace Qt::StringLiterals;

namespace lx::exercise {

int PercCorrect(int correctCount, int itemCount)
{
    // This also avoids dividing by zero for an empty run.
    if (itemCount <= 0)
        return 0;
    return lx::percentage(correctCount, itemCount);
}

bool ResultsOK(int percCorrect, int norm)
{
    // Reaching the norm exactly counts as passing: 80 with norm 80 passes.
    return percCorrect >= norm;
}

StopAction DecideStop(int done, int itemCount, bool canAbortExercises)
{
    // A finished run ignores the button. With nothing done the run is always aborted; otherwise
    // canAbortExercises decides between aborting and showing advice.
    if (done >= itemCount)
        return StopAction::Nothing;
    if (done == 0 || canAbortExercises)
        return StopAction::Abort;
    return StopAction::ShowAdvice;
}

QString GetStopAdvice(int done, int itemCount, int right, const QString &firstName)
{
    if (itemCount <= 0)
        return QString();
    // The band is chosen by the share of items done. Example: 3 of 10 gives 30 and the second
    // band. A result of 0 (nothing done) or above 100 falls through every band to an empty string.
    const int p = lx::percentage(done, itemCount);
    const int remaining = itemCount - done;
    if (p >= 1 && p <= 25) {
        if (done == 1)
            return u"Je hebt nu pas 1 opdracht gedaan, %1. Doe je best! "_s.arg(firstName);
        return u"Je hebt nu pas %1 opdrachten gedaan, %2. Doe je best! "_s.arg(done).arg(firstName);
    }
    if (p >= 26 && p <= 40)
        return u"Je bent al aardig op weg, %1. Houd vol. "_s.arg(firstName);
    if (p >= 41 && p <= 50)
        return u"Je bent al bijna op de helft, %1. Ga door. "_s.arg(firstName);
    if (p >= 51 && p <= 60) {
        QString text = u"Je bent nu over de helft, %1. Houd vol. "_s.arg(firstName);
        // Integer division means 10 items need at least 6 right.
        if (right > itemCount / 2)
            text += u"Je hebt al %1 opdrachten goed."_s.arg(right);
        return text;
    }
    if (p >= 61 && p <= 70) {
        QString text = u"Probeer door te zetten, %1. "_s.arg(firstName);
        // Example: with 7 done, 6 right passes (6 > 5).
        if (right > done - 2)
            text += u"Ze zijn bijna allemaal goed! "_s;
        return text;
    }
    if (p >= 71 && p <= 90) {
        if (remaining == 1)
            return u"Nog 1 opdracht, %1, ga door! "_s.arg(firstName);
        return u"Nog %1 opdrachten, %2, ga door! "_s.arg(remaining).arg(firstName);
    }
    if (p >= 91 && p <= 100) {
        if (remaining == 1)
            return u"Nog 1 opdracht en dan ben je klaar, %1! "_s.arg(firstName);
        return u"Nog %1 opdrachten en dan zit je werk er op, %2! "_s.arg(remaining).arg(firstName);
    }
    return QString();
}

int RewardCellsShown(int m, int done, int itemCount)
{
    // Normally all m cells are shown. When fewer than m items remain, only the remaining count is
    // shown: m 9, 20 items and 15 done gives 5. A run shorter than m shows itemCount cells. qBound
    // keeps the result between 0 and m, so done beyond itemCount gives 0.
    int k = m;
    if (done >= m && itemCount - done < m)
        k = itemCount - done;
    if (done < m && itemCount < m)
        k = itemCount;
    return qBound(0, k, m);
}

namespace report {

QString Heading(const QString &exerciseName, const QDate &date)
{
    // Example result: "{h}" + name + " - " + the short date.
    return u"{h}"_s + exerciseName + u" - "_s + lx::shortDate(date);
}

QString Item(const QString &item)
{
    return u"{b}"_s + item;
}

QString HelpAsked(const QString &firstName)
{
    return u"{i}"_s + firstName + u" vraagt om uitleg van de oefening"_s;
}

QString Repeated(const QString &firstName, const QString &word)
{
    return u"{i}"_s + firstName + u" herhaalt het woord: "_s + word;
}

QString PromptedTimes(const QString &word, const QString &firstName, int times)
{
    return u"{i}Bij het woord \""_s + word + u"\" vraagt "_s + firstName + u" "_s
           + QString::number(times) + u" keer om hulp."_s;
}

QString Wrong(const QString &answer)
{
    return u"{w}"_s + answer;
}

QString Aborted()
{
    return u"{b}Oefening afgebroken!"_s;
}

QString CutOff()
{
    // The line comes from Reports::SessionEndLine, so the shared report rules decide it.
    return Reports::SessionEndLine();
}

} // namespace report

} // namespace lx::exercise
