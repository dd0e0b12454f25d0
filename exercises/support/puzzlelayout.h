#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

// Where the cards of the four word puzzles stand, worked out without widgets: the panels of
// spelexer.h build their cards from these layouts, and tests read them as plain data. Random
// heights and shuffles come from the program's one generator (lx::Random).
namespace lx::exercise {

constexpr int PuzzleCardHeight = 41;
// Tag of a vowel label that still hides its letter.
constexpr int HiddenVowelTag = 100;

struct TPuzzleCard
{
    int No = 0;        // the card is named "Card" + No
    QString Caption;
    QRect Bounds;
    int Tag = 0;
    QString Hint;      // vowel puzzle: the hidden letter, or "ij"
    bool Blank = false; // syllable puzzle: the blank card
    bool FixedSize = false; // vowel puzzle: sized to the hidden letter, not to its caption

    QString Name() const;
};

struct TPuzzleLayout
{
    QString WordStr; // the word without "-"
    std::vector<TPuzzleCard> Cards;
    // Syllable puzzle only: the 1-based number of the blank card and what it hides.
    int HiddenNo = 0;
    QString HiddenSyllable;
};

struct TVowelGlyphs
{
    QChar VowelCharacter = u'.';
    int ijWidth = 2;
};

// Text measurement in the vowel puzzle's font; the layout works in whole pixels.
struct TTextMetrics
{
    std::function<int(const QString &)> width;
    int freshLabelHeight = 17; // the height a label has before it is sized to its text
};

QString CardName(int no);

// The letter units on cards at random heights; card 1 centred, every top 4 more than a
// multiple of 3.
TPuzzleLayout LayoutUpAndDown(const QString &word, QSize panel);
// The letter units (or, with "-" in the word, the syllables) on cards in shuffled order; each
// card's Tag is the left where it stands in the word's own order.
TPuzzleLayout LayoutFindTheWord(const QString &word, QSize panel);
// The syllables on cards, one of them blank (never the last of a longer word).
TPuzzleLayout LayoutFindThisSyllable(const QString &word, QSize panel);
// The letters on labels, each small vowel (and "ij" as one) hidden behind placeholder glyphs.
TPuzzleLayout LayoutFindTheVowels(const QString &word, QSize panel, const TVowelGlyphs &glyphs,
                                  const TTextMetrics &metrics);

// Help of the up-and-down puzzle: a top moved 3 pixels towards the target top (left alone when
// level with it already or nearer than a step).
int StepTowards(int top, int targetTop);
// Help of the syllable puzzle: the first `letters` characters of the syllable, dots for the rest.
QString PartlyRevealed(const QString &syllable, int letters);

} // namespace lx::exercise
