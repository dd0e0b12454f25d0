#pragma once

#include "foundation/language/lettergroups.h"

#include <QString>

#include <memory>

// Letter units: a listed vowel or consonant group ("oe", "aai", "ch", "ng") is one unit, every
// other character a unit of its own; the longest listed group wins. The groups come from the
// letter lists "vowels.fon", "consonan.fon" and "userdef.fon" in the program folder.
namespace Fonems {

// A list is read as one blank-separated text of at most this many characters; groups past it
// are not read.
inline constexpr int MaxListLength = 125;

// Reads the three lists from the program folder (MainDir), or from the given folder. Each list
// becomes a blank, then every line followed by a blank, cut to 125 characters; a missing file
// leaves its list empty.
void ReadFonemStrings();
void ReadFonemStrings(const QString &folder);

const QString &ConsonantStr();
const QString &VowelStr();
const QString &UserDefStr();
// The same lists ready for lookups (the pattern matcher uses them).
const TLetterGroups &ConsonantGroups();
const TLetterGroups &VowelGroups();
const TLetterGroups &UserDefGroups();
// Vowel groups followed by consonant groups, cut to 250 characters: what a parser matches.
std::shared_ptr<const TLetterGroups> FonemGroups();

int GetFonemCount(const QString &word);
// The index-th unit (1-based); "" when the word has fewer units or index is 0.
QString GetFonemByIndex(const QString &word, int index);
// Every "-" removed, then the units joined by "-".
QString SplitInFonems(const QString &word);

// Characters the unit at s takes (1 to 3), matching on "A"-"Z" lower-cased.
int UnitLength(const TLetterGroups &groups, const QChar *s, int remaining);

} // namespace Fonems

// Walks the letter units of one word. The lists in force when the parser is created are the ones
// it uses. Units keep the word's own case; matching is on the word with "A"-"Z" lower-cased.
// Positions are 1-based ints, so words of any length are walked to their end.
class TFonemParser
{
public:
    TFonemParser();

    QString FindFirst(const QString &word);
    QString FindNext();
    bool IsLast() const;

    QString FonemSymbols;
    QString OrgTextStr;
    QString TextStr;
    int LengthTextStr = 0;
    int StartOfFonem = 0;
    int EndOfFonem = 0;
    int cFonemAsked = 0;
    QString LastFound;
    bool Found = false;

private:
    void FindFonem();

    std::shared_ptr<const TLetterGroups> m_groups;
};
