/*
 * Holds the screen-free rules of the flashed-word exercise: how a word splits into parts, which of
 * four balloons shows a step, what that balloon shows and what its recording says, and how a typed
 * answer is judged. Every step number is 1-based.
 */
#include "exercises/support/flashing.h"

#include "exercises/support/syllableclick.h"

using namespace Qt::StringLiterals;

namespace lx::exercise::flashing {

Parts PartsOf(const QString &word, const QString &split, const QStringList &letterUnits)
{
    // A word that yields fewer than two syllables falls back to its letter units, or to the whole
    // word as one part when it has none.
    const QStringList syllables = SyllablesOf(word, split);
    if (syllables.size() < 2)
        return {letterUnits.isEmpty() ? QStringList{word} : letterUnits, false};
    return {syllables, true};
}

int BalloonOfStep(int step)
{
    // Steps cycle through balloons 1 to 4, so step 5 → (4 % 4) + 1 = 1 and step 8 → 4.
    return ((step - 1) % 4) + 1;
}

bool BalloonStays(int balloon, int helpCount)
{
    // With helpCount 2, balloons 1 and 2 stay; with helpCount 0, none does.
    return helpCount > 0 && balloon <= helpCount;
}

QString EmptyBalloon()
{
    return u"     ..."_s;
}

QString PartText(const Parts &parts, int step, bool useVoice, int helpCount)
{
    if (step < 1 || step > parts.parts.size())
        return EmptyBalloon();
    // With speech on, a part is only heard unless "Zeg voor" has been pressed at least as often as
    // the step number.
    if (useVoice && step > helpCount)
        return EmptyBalloon();
    QString text = parts.parts.at(step - 1);
    // Every syllable but the last gets a trailing hyphen: {"ap", "pel"} shows "ap-" and then
    // "pel".
    if (parts.syllables && step < parts.parts.size())
        text += u'-';
    return text;
}

QString RecordingText(const Parts &parts, int step)
{
    if (step < 1 || step > parts.parts.size())
        return {};
    if (!parts.syllables)
        return parts.parts.at(step - 1);
    QString text;
    for (int i = 0; i < parts.parts.size(); ++i)
        text += i == step - 1 ? u'[' + parts.parts.at(i) + u']' : parts.parts.at(i);
    return text;
}

QString Judged(const QString &text)
{
    return QString(text).remove(u' ');
}

bool CountsAsCorrect(int mistakes, int helps)
{
    // One mistake plus one "Zeg voor" sums to 2, so the answer counts as wrong.
    return mistakes + helps <= 1;
}

bool TypedCharacter(QChar key)
{
    const char16_t code = key.unicode();
    return key == u' ' || key == u'\'' || key == u'-' || (code >= u'A' && code <= u'Z')
           || (code >= u'a' && code <= u'z') || code >= 192;
}

} // namespace lx::exercise::flashing
