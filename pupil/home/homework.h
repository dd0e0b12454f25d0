#pragma once

#include "exercises/support/puzzlelayout.h"
#include "foundation/homework/pupildat.h"

#include <QString>
#include <QStringList>

#include <functional>

// What lxhome decides, without widgets: the five home kinds in their order, norms and skip
// counts from the pupil record, the score of a run, and the two ways kinds 12 and 14 accept
// another sheet word that looks the same in the puzzle.
namespace lx::home {

constexpr int MaxSheetWords = 10;
constexpr int MaxKind7Units = 15;

// "Op en neer", "Zoek het woord", ... as the heading of a run names them.
QString KindName(int kind);
// 1 to 5: the place of the kind in the order 7, 9, 12, 14, 15.
int KindPage(int kind);
// The kind after a passed run; 15 stays 15.
int NextKind(int kind);
int KindNorm(const PupilDat::TPupilRecord &record, int kind);
int KindSkipCount(const PupilDat::TPupilRecord &record, int kind);

// Right at the first attempt over the sheet size, as a whole percentage with halves to even.
int RunScore(int rightFirst, int sheetSize);

// The part of the record's name up to its first blank.
QString FirstName(const QString &name);

// The syllables of the word-list line that is the word once its "-" are gone, with the n-th
// replaced by "-"; "" when no line is that word or n is beyond its syllables.
QString SyllablePattern(const QStringList &wordList, const QString &word, int n);
// "ij" as ijWidth glyphs, then every small a, e, i, o, u as one glyph.
QString VowelMask(const QString &word, const lx::exercise::TVowelGlyphs &glyphs);

// Whether the typed word is accepted for the shown one: the shown word itself, or another sheet
// word whose pattern is the shown word's.
bool AcceptedSheetWord(const QStringList &sheet, const QString &shown, const QString &typed,
                      const std::function<QString(const QString &)> &pattern);

// The sheet of a run from the lines of "0.txt": kind 7 drops words of more than 15 letter units.
QStringList PlayableWords(const QStringList &wordList, int kind);

} // namespace lx::home
