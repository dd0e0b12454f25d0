/*
 * Works out, as plain data, where the cards of the four word puzzles stand. Each Layout function
 * splits the word into pieces and centres one TPuzzleCard per piece in the panel. The pieces are
 * either letter units read with TFonemParser or syllables split on "-". The private helpers strip
 * the marks, count syllables, snap card tops to a 3-pixel grid and shuffle cards with TDice.
 * StepTowards and PartlyRevealed compute the hints while a puzzle runs. Tops and shuffles are
 * drawn at random, so two calls with the same word can give different layouts.
 */
#include "exercises/support/puzzlelayout.h"

#include "foundation/language/dice.h"
#include "foundation/language/fonemparser.h"
#include "platform/base/random.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace lx::exercise {
namespace {

QString withoutMarks(QString word)
{
    // The word is taken by value, so only the copy loses its dashes: "ba-nan" becomes "banan".
    return word.remove(u'-');
}

int syllableCount(const QString &word)
{
    // One syllable more than there are dashes: "ba-nan" gives 2, and a word without dashes (even
    // an empty one) gives 1.
    return static_cast<int>(word.count(u'-')) + 1;
}

int roundedTop(int top)
{
    // Down to a multiple of 3, plus 4: a card moved in steps of 3 meets the row of card 1.
    const int floored = top >= 0 ? top / 3 * 3 : -((-top + 2) / 3 * 3);
    // The negative branch rounds towards minus infinity because integer division truncates towards
    // zero: top 10 gives 9 + 4 = 13, and top -1 gives -3 + 4 = 1.
    return floored + 4;
}

QStringList letterUnits(const QString &word)
{
    QStringList units;
    TFonemParser parser;
    // Keeps each unit the parser returns while its Found flag stays set; the unit returned by the
    // call that clears Found is not added.
    QString unit = parser.FindFirst(word);
    while (parser.Found) {
        units << unit;
        unit = parser.FindNext();
    }
    return units;
}

bool isHiddenVowel(QChar c)
{
    // '@' stands for "ij", which LayoutFindTheVowels collapses into one character before this
    // test.
    return c == u'@' || c == u'a' || c == u'e' || c == u'i' || c == u'u' || c == u'o';
}

// Cards in shuffled slots: slot c shows piece e (drawn without repetition); its Tag is where
// piece e stands in the word's order.
TPuzzleLayout shuffledCards(const QStringList &pieces, QSize panel, int cardWidth, int step)
{
    TPuzzleLayout layout;
    const int n = static_cast<int>(pieces.size());
    // Centres n cards spaced step apart, without the trailing 5-pixel gap: 3 cards at step 45 on a
    // 600-wide panel start at 300 - 130 / 2 = 235.
    const int start = panel.width() / 2 - (n * step - 5) / 2;
    // Vertically centred, then raised 15 pixels.
    const int top = panel.height() / 2 - PuzzleCardHeight / 2 - 15;
    TDice dice;
    dice.SetRange(1, n);
    for (int c = 1; c <= n; ++c) {
        // Slot c gets piece e. Its Bounds use the slot, and its Tag uses the word position of e.
        const int e = dice.GetRandom();
        TPuzzleCard card;
        card.No = e;
        card.Caption = pieces.at(e - 1);
        card.Bounds = QRect(start + (c - 1) * step, top, cardWidth, PuzzleCardHeight);
        card.Tag = start + (e - 1) * step;
        layout.Cards.push_back(card);
    }
    return layout;
}

} // namespace

QString TPuzzleCard::Name() const
{
    // Shares CardName, so a card's name always matches the name built from its number, e.g.
    // "Card3".
    return CardName(No);
}

QString CardName(int no)
{
    return u"Card"_s + QString::number(no);
}

TPuzzleLayout LayoutUpAndDown(const QString &word, QSize panel)
{
    TPuzzleLayout layout;
    layout.WordStr = withoutMarks(word);
    const QStringList units = letterUnits(word);
    const int n = static_cast<int>(units.size());
    // n cards 40 wide with 5-pixel gaps: 4 cards take 4 * 40 + 3 * 5 = 175 pixels.
    const int total = n * 40 + (n - 1) * 5;
    for (int k = 1; k <= n; ++k) {
        // Card 1 sits at the vertical centre. The others get a random top below panel height minus
        // 51, which keeps the card and a 10-pixel margin inside the panel. roundedTop then snaps
        // every top to the same grid.
        int top = k == 1 ? panel.height() / 2 - PuzzleCardHeight / 2
                         : lx::Random::below(panel.height() - (PuzzleCardHeight + 10));
        TPuzzleCard card;
        card.No = k;
        card.Caption = units.at(k - 1);
        card.Bounds = QRect(panel.width() / 2 - total / 2 + (k - 1) * 45, roundedTop(top), 40,
                            PuzzleCardHeight);
        layout.Cards.push_back(card);
    }
    return layout;
}

TPuzzleLayout LayoutFindTheWord(const QString &word, QSize panel)
{
    if (word.isEmpty())
        return {};
    // One syllable: letter cards 40 wide at a 45-pixel pitch. Otherwise: syllable cards 70 wide at
    // a 75-pixel pitch.
    TPuzzleLayout layout = syllableCount(word) == 1
                               ? shuffledCards(letterUnits(word), panel, 40, 45)
                               : shuffledCards(word.split(u'-'), panel, 70, 75);
    layout.WordStr = withoutMarks(word);
    return layout;
}

TPuzzleLayout LayoutFindThisSyllable(const QString &word, QSize panel)
{
    TPuzzleLayout layout;
    layout.WordStr = withoutMarks(word);
    if (word.isEmpty())
        return layout;
    const QStringList syllables = word.split(u'-');
    const int s = static_cast<int>(syllables.size());
    // A one-syllable word blanks its only card. Otherwise the blank is drawn from 1 to s - 1, so
    // the last syllable is never blanked.
    layout.HiddenNo = s == 1 ? 1 : lx::Random::between(1, s - 1);
    // Cards 60 wide at a 65-pixel pitch: three syllables take 190 pixels, centred.
    const int start = panel.width() / 2 - (s * 65 - 5) / 2;
    const int top = panel.height() / 2 - PuzzleCardHeight / 2;
    for (int k = 1; k <= s; ++k) {
        TPuzzleCard card;
        card.No = k;
        card.Bounds = QRect(start + (k - 1) * 65, top, 60, PuzzleCardHeight);
        if (k == layout.HiddenNo) {
            card.Blank = true;
            // What the blank hides is kept to at most 80 characters.
            layout.HiddenSyllable = syllables.at(k - 1).left(80);
        } else {
            card.Caption = u' ' + syllables.at(k - 1) + u' ';
        }
        layout.Cards.push_back(card);
    }
    return layout;
}

TPuzzleLayout LayoutFindTheVowels(const QString &word, QSize panel, const TVowelGlyphs &glyphs,
                                  const TTextMetrics &metrics)
{
    TPuzzleLayout layout;
    layout.WordStr = withoutMarks(word);
    if (word.isEmpty())
        return layout;
    QString text = word;
    // "ij" becomes a single '@' so that it gets one label: "vijf" turns into "v@f", three labels.
    text.replace(u"ij"_s, u"@"_s);
    int x = panel.width() / 2 - metrics.width(text) / 2;
    const int top = panel.height() / 2 - metrics.freshLabelHeight / 2;
    for (int k = 1; k <= text.size(); ++k) {
        const QChar c = text.at(k - 1);
        TPuzzleCard card;
        card.No = k;
        int width = 0;
        if (c == u'@') {
            card.Tag = HiddenVowelTag;
            card.Hint = u"ij"_s;
            // The caption is ijWidth placeholder glyphs, never a negative count. The width comes
            // from the hint "ij", so the label is as wide as the letters it hides.
            card.Caption = QString(std::max(0, glyphs.ijWidth), glyphs.VowelCharacter);
            card.FixedSize = true;
            width = metrics.width(card.Hint);
        } else if (isHiddenVowel(c)) {
            card.Tag = HiddenVowelTag;
            card.Hint = QString(c);
            card.Caption = QString(glyphs.VowelCharacter);
            card.FixedSize = true;
            width = metrics.width(card.Hint);
        } else {
            card.Caption = QString(c);
            width = metrics.width(card.Caption);
        }
        card.Bounds = QRect(x, top, width, metrics.freshLabelHeight);
        layout.Cards.push_back(card);
        // Each label starts one pixel right of the previous one.
        x += width + 1;
    }
    return layout;
}

int StepTowards(int top, int targetTop)
{
    // Example: top 10 with target 4 gives 7, top 5 with target 4 stays 5. Tops on the roundedTop
    // grid therefore land exactly on each other.
    if (top - targetTop >= 3)
        return top - 3;
    if (targetTop - top >= 3)
        return top + 3;
    return top;
}

QString PartlyRevealed(const QString &syllable, int letters)
{
    // Example: "nan" with 2 gives "na.". A negative count shows only dots, and too large a count
    // shows the whole syllable.
    const int shown = std::clamp(letters, 0, static_cast<int>(syllable.size()));
    return syllable.left(shown) + QString(syllable.size() - shown, u'.');
}

} // namespace lx::exercise
