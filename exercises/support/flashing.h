#pragma once

#include <QString>
#include <QStringList>

// The rules of the flashed-syllables exercise that need no screen: the parts a word is flashed
// in, which balloon shows which step, what a balloon shows, the recording of a part and how an
// answer is compared.
namespace lx::exercise::flashing {

struct Parts
{
    QStringList parts;
    bool syllables = false;  // false: letter units
};
// A word of fewer than two syllables is flashed by letter units, any other by syllables.
Parts PartsOf(const QString &word, const QString &split, const QStringList &letterUnits);

// The balloon (1 … 4) of a step (1 …): steps 1 to 4 their own, then round again.
int BalloonOfStep(int step);
// Whether the balloon of the previous step stays on screen: "Zeg voor" pressed h times keeps the
// balloons 1 … h.
bool BalloonStays(int balloon, int helpCount);

// What the balloon of a step (1-based) shows.
QString PartText(const Parts &parts, int step, bool useVoice, int helpCount);
// The text of the recording of a step's part: the letter unit itself, or the whole word with the
// syllable between "[" and "]" ("ap[pel]").
QString RecordingText(const Parts &parts, int step);

// The text every balloon shows between parts.
QString EmptyBalloon();

// The answer as it is judged: without any blank. An item joined with "_" is judged the same way,
// so a pupil who types it with or without its blank can answer it right.
QString Judged(const QString &text);

// The answer counts as right after at most one mistake or one "Zeg voor".
bool CountsAsCorrect(int mistakes, int helps);

// The characters a pupil may type: a blank, "'", "-", A-Z, a-z and codes from 192 up.
bool TypedCharacter(QChar key);

} // namespace lx::exercise::flashing
