/*
 * Tests how puzzle words are turned into card layouts and how the puzzle panels built on those
 * layouts behave. Words are split into letter units using the letter groups the fixture writes as
 * phoneme files, or into syllables at each hyphen. Every test that draws random numbers first
 * fixes the random seed, so positions and shuffles come out the same on each run. The first half
 * checks the layout functions as plain data: card numbers, captions, bounds and tags. The second
 * half builds the panel widgets and drives their help actions step by step.
 */
#include "exercises/support/puzzlelayout.h"
#include "exercises/support/spelexer.h"
#include "foundation/language/fonemparser.h"
#include "platform/base/random.h"
#include "tests/support/rowname.h"

#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// Horizontal centre 370 and vertical centre 65 in the expectations below both come from this size.
const QSize PanelSize(740, 130);

// Letter lists with "oe", "ie", "ij" and "ch", "ng" as groups and a fixed random seed.
class PuzzleFixture : public ::testing::Test
{
protected:
    // The phoneme files must be written before ReadFonemStrings runs, so that "oe", "ie", "ij",
    // "ch" and "ng" each count as one letter unit: "boeken" becomes b, oe, k, e, n.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        write(u"vowels.fon"_s, "oe\r\nie\r\nij\r\n");
        write(u"consonan.fon"_s, "ch\r\nng\r\n");
        Fonems::ReadFonemStrings(m_dir.path());
        lx::Random::seed(7);
        lx::Random::setFixed(true);
    }
    // Rereads the phoneme lists from a subdirectory that was never written, instead of leaving
    // this fixture's groups loaded for the tests that follow.
    void TearDown() override
    {
        lx::Random::setFixed(false);
        Fonems::ReadFonemStrings(m_dir.path() + u"/none"_s);
    }
    // An ASSERT in this void helper only leaves the helper, not the test; the file is flushed and
    // closed when it goes out of scope.
    void write(const QString &name, const char *text)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Cards are stored in display order, and No is the 1-based place in the word. Indexing by No -
    // 1 turns display order back into word order, so the numbers must run from 1 to the card
    // count.
    static QStringList captionsByNumber(const TPuzzleLayout &layout)
    {
        QStringList captions(static_cast<qsizetype>(layout.Cards.size()));
        for (const TPuzzleCard &card : layout.Cards)
            captions[card.No - 1] = card.Caption;
        return captions;
    }
    QTemporaryDir m_dir;
};

// Every character 10 pixels wide: the vowel layout becomes plain arithmetic.
TTextMetrics tenPixels()
{
    // The width function returns ten pixels per character; the second value is passed through
    // unchanged.
    return {[](const QString &text) { return static_cast<int>(text.size()) * 10; }, 17};
}

// ---- Layouts as data ------------------------------------------------------------------------

using UpAndDownLayout = PuzzleFixture;

// Twenty seeds check that the random heights keep every rule for any draw, not just for one lucky
// draw.
TEST_F(UpAndDownLayout, LetterUnitsInOrderAtTopsThatStepsOfThreeReachCardOne)
{
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        lx::Random::seed(seed);
        const TPuzzleLayout layout = LayoutUpAndDown(u"boeken"_s, PanelSize);
        ASSERT_EQ(layout.Cards.size(), 5u);
        EXPECT_EQ(captionsByNumber(layout), (QStringList{u"b"_s, u"oe"_s, u"k"_s, u"e"_s, u"n"_s}));
        // Five cards 40 wide with four 5-pixel gaps: 220 pixels, so card 1 starts at 370 - 110 =
        // 260 and each next card 45 pixels further on.
        const int total = 5 * 40 + 4 * 5;
        for (const TPuzzleCard &card : layout.Cards) {
            EXPECT_EQ(card.Bounds.left(), 740 / 2 - total / 2 + (card.No - 1) * 45);
            EXPECT_EQ(card.Bounds.size(), QSize(40, PuzzleCardHeight));
            // Tops are 4 plus a multiple of 3, so help steps of 3 pixels can land exactly on card
            // 1's row.
            EXPECT_EQ((card.Bounds.top() - 4) % 3, 0) << "card " << card.No;
            EXPECT_GE(card.Bounds.top(), 4);
            EXPECT_LE(card.Bounds.top(), 130 - (PuzzleCardHeight + 10) - 1 + 4);
        }
        // Card 1 centred: 65 - 20 = 45, a multiple of 3, plus 4.
        EXPECT_EQ(layout.Cards.front().Bounds.top(), 49);
    }
}

// "zingen" gives five cards, z, i, ng, e, n, because "ng" is a group.
TEST_F(UpAndDownLayout, SameSeedSameHeightsAndEmptyWordNoCards)
{
    lx::Random::seed(3);
    const TPuzzleLayout first = LayoutUpAndDown(u"zingen"_s, PanelSize);
    lx::Random::seed(3);
    const TPuzzleLayout second = LayoutUpAndDown(u"zingen"_s, PanelSize);
    ASSERT_EQ(first.Cards.size(), 5u);
    for (size_t i = 0; i < first.Cards.size(); ++i)
        EXPECT_EQ(first.Cards[i].Bounds, second.Cards[i].Bounds);
    EXPECT_TRUE(LayoutUpAndDown(QString(), PanelSize).Cards.empty());
}

// step is width plus the 5-pixel gap; wordStr is the word with its hyphens removed.
struct ShuffleRow
{
    QString word;
    QStringList pieces; // by card number
    int width;
    int step;
    QString wordStr;
};

class FindTheWordLayout : public PuzzleFixture, public ::testing::WithParamInterface<ShuffleRow> {};

TEST_P(FindTheWordLayout, EveryPieceOnceAndItsTagIsItsPlaceInTheWord)
{
    const ShuffleRow row = GetParam();
    const int n = static_cast<int>(row.pieces.size());
    // For "boek": three cards with a step of 45 span 130 pixels, so they start at 370 - 65 = 305.
    const int start = 740 / 2 - (n * row.step - 5) / 2;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        lx::Random::seed(seed);
        const TPuzzleLayout layout = LayoutFindTheWord(row.word, PanelSize);
        EXPECT_EQ(layout.WordStr, row.wordStr);
        EXPECT_EQ(captionsByNumber(layout), row.pieces);
        std::set<int> lefts;
        for (size_t slot = 0; slot < layout.Cards.size(); ++slot) {
            const TPuzzleCard &card = layout.Cards[slot];
            // The left edge follows the shuffled slot, while Tag keeps the card's home position in
            // the word; FindTheWord help later slides a card to that Tag.
            EXPECT_EQ(card.Bounds.left(), start + static_cast<int>(slot) * row.step);
            EXPECT_EQ(card.Tag, start + (card.No - 1) * row.step);
            EXPECT_EQ(card.Bounds.width(), row.width);
            // 65 - 20 - 15 = 30.
            EXPECT_EQ(card.Bounds.top(), 65 - 20 - 15);
            lefts.insert(card.Bounds.left());
        }
        EXPECT_EQ(lefts.size(), row.pieces.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Words, FindTheWordLayout, ::testing::Values(
    ShuffleRow{u"boek"_s, {u"b"_s, u"oe"_s, u"k"_s}, 40, 45, u"boek"_s},
    ShuffleRow{u"tak-ken"_s, {u"tak"_s, u"ken"_s}, 70, 75, u"takken"_s},
    ShuffleRow{u"kin-de-ren"_s, {u"kin"_s, u"de"_s, u"ren"_s}, 70, 75, u"kinderen"_s}),
    lx::test::NamedBy(&ShuffleRow::word));

// order(11) twice must give the same order, and ten seeds together must give at least two
// different orders.
TEST_F(FindTheWordLayout, ShufflesDependOnTheSeedOnly)
{
    auto order = [](std::uint32_t seed) {
        lx::Random::seed(seed);
        QList<int> numbers;
        for (const TPuzzleCard &card : LayoutFindTheWord(u"schoolboeken"_s, PanelSize).Cards)
            numbers << card.No;
        return numbers;
    };
    EXPECT_EQ(order(11), order(11));
    std::set<QList<int>> orders;
    for (std::uint32_t seed = 1; seed <= 10; ++seed)
        orders.insert(order(seed));
    EXPECT_GT(orders.size(), 1u);
}

// possibleHidden is the exact set of hidden syllable numbers seen over 30 seeds.
struct SyllableRow
{
    QString word;
    std::set<int> possibleHidden;
};

class FindThisSyllableLayout : public PuzzleFixture, public ::testing::WithParamInterface<SyllableRow> {};

TEST_P(FindThisSyllableLayout, BlankNeverTheLastOfALongerWord)
{
    const SyllableRow row = GetParam();
    const QStringList syllables = row.word.split(u'-');
    std::set<int> seen;
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        lx::Random::seed(seed);
        const TPuzzleLayout layout = LayoutFindThisSyllable(row.word, PanelSize);
        ASSERT_EQ(layout.Cards.size(), static_cast<size_t>(syllables.size()));
        seen.insert(layout.HiddenNo);
        EXPECT_EQ(layout.HiddenSyllable, syllables.at(layout.HiddenNo - 1));
        for (const TPuzzleCard &card : layout.Cards) {
            EXPECT_EQ(card.Blank, card.No == layout.HiddenNo);
            // Shown syllables are padded with one space on each side; the blank card has no text.
            EXPECT_EQ(card.Caption, card.Blank ? QString() : u' ' + syllables.at(card.No - 1) + u' ');
            EXPECT_EQ(card.Bounds.width(), 60);
        }
    }
    EXPECT_EQ(seen, row.possibleHidden);
}

INSTANTIATE_TEST_SUITE_P(Words, FindThisSyllableLayout, ::testing::Values(
    SyllableRow{u"boek"_s, {1}}, SyllableRow{u"tak-ken"_s, {1}},
    SyllableRow{u"kin-de-ren"_s, {1, 2}}),
    lx::test::NamedBy(&SyllableRow::word));

// captions use the fixture's glyph, drawn once for a single vowel and twice for "ij".
struct VowelRow
{
    QString word;
    QStringList captions;
    QList<int> hiddenCards; // card numbers with Tag 100
    QStringList hints;      // of the hidden cards, in order
};

class FindTheVowelsLayout : public PuzzleFixture, public ::testing::WithParamInterface<VowelRow> {};

TEST_P(FindTheVowelsLayout, SmallVowelsAndIjHiddenCapitalsAndYShown)
{
    const VowelRow row = GetParam();
    // '.' is the hiding glyph and 2 is how often it is drawn for "ij", which gives ".." for
    // "kijken".
    const TPuzzleLayout layout = LayoutFindTheVowels(row.word, PanelSize, {u'.', 2}, tenPixels());
    EXPECT_EQ(captionsByNumber(layout), row.captions);
    QList<int> hidden;
    QStringList hints;
    // Cards sit side by side with a 1-pixel gap, and all tops are at 65 - 8 = 57.
    int x = layout.Cards.empty() ? 0 : layout.Cards.front().Bounds.left();
    for (const TPuzzleCard &card : layout.Cards) {
        EXPECT_EQ(card.Bounds.left(), x);
        EXPECT_EQ(card.Bounds.top(), 65 - 8);
        x += card.Bounds.width() + 1;
        if (card.Tag == HiddenVowelTag) {
            hidden << card.No;
            hints << card.Hint;
            // A hidden card is sized to its real letters, so an "ij" card is 20 pixels wide
            // whatever glyph it shows.
            EXPECT_EQ(card.Bounds.width(), 10 * card.Hint.size()) << "sized to the letter";
        }
    }
    EXPECT_EQ(hidden, row.hiddenCards);
    EXPECT_EQ(hints, row.hints);
}

INSTANTIATE_TEST_SUITE_P(Words, FindTheVowelsLayout, ::testing::Values(
    VowelRow{u"kijken"_s, {u"k"_s, u".."_s, u"k"_s, u"."_s, u"n"_s}, {2, 4}, {u"ij"_s, u"e"_s}},
    VowelRow{u"klei"_s, {u"k"_s, u"l"_s, u"."_s, u"."_s}, {3, 4}, {u"e"_s, u"i"_s}},
    VowelRow{u"Amy"_s, {u"A"_s, u"m"_s, u"y"_s}, {}, {}},
    VowelRow{u"Oma"_s, {u"O"_s, u"m"_s, u"."_s}, {3}, {u"a"_s}},
    VowelRow{u"pop-pen"_s, {u"p"_s, u"."_s, u"p"_s, u"-"_s, u"p"_s, u"."_s, u"n"_s}, {2, 6},
             {u"o"_s, u"e"_s}},
    VowelRow{QString(), {}, {}, {}}),
    lx::test::NamedBy(&VowelRow::word));

// Shows that the width comes from the letters and not from the glyphs: "***" covers an "ij" card
// that is still 20 pixels wide.
TEST_F(FindTheVowelsLayout, IjWidthAndGlyphFromTheSettingsAndTheWordCentred)
{
    const TPuzzleLayout layout = LayoutFindTheVowels(u"ijs"_s, PanelSize, {u'*', 3}, tenPixels());
    ASSERT_EQ(layout.Cards.size(), 2u);
    EXPECT_EQ(layout.Cards[0].Caption, u"***"_s);
    // "@s" measures 20: the text starts at 370 - 10.
    EXPECT_EQ(layout.Cards[0].Bounds.left(), 360);
    EXPECT_EQ(layout.Cards[1].Bounds.left(), 360 + 20 + 1);
}

struct StepRow
{
    int top;
    int target;
    int expected;
};

class HelpSteps : public ::testing::TestWithParam<StepRow> {};

// Moves 3 pixels towards the target, but never past it: 10 goes to 13, 82 goes to 79, and 50 stays
// at 50 because the 1-pixel gap is smaller than a step.
TEST_P(HelpSteps, ThreePixelsTowardsTheRowOfCardOne)
{
    EXPECT_EQ(StepTowards(GetParam().top, GetParam().target), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, HelpSteps, ::testing::Values(
    StepRow{10, 49, 13}, StepRow{82, 49, 79}, StepRow{49, 49, 49}, StepRow{50, 49, 50}),
    lx::test::NamedBy([](const StepRow &r) { return u"from %1 to %2"_s.arg(r.top).arg(r.target); }));

// Shows the first n letters and a dot for each letter after them; any n beyond the length shows
// the whole syllable.
TEST(PartlyRevealedSyllable, LettersThenDots)
{
    EXPECT_EQ(PartlyRevealed(u"ken"_s, 0), u"..."_s);
    EXPECT_EQ(PartlyRevealed(u"ken"_s, 1), u"k.."_s);
    EXPECT_EQ(PartlyRevealed(u"ken"_s, 3), u"ken"_s);
    EXPECT_EQ(PartlyRevealed(u"ken"_s, 9), u"ken"_s);
}

// ---- The panels as widgets ------------------------------------------------------------------

class PuzzlePanels : public PuzzleFixture
{
protected:
    // Each panel is resized to PanelSize and shown before use; the returned pointer owns the
    // widget.
    template <class Panel>
    std::unique_ptr<Panel> panel()
    {
        auto p = std::make_unique<Panel>();
        p->resize(PanelSize);
        p->show();
        return p;
    }
    // Card returns null after the last card, so the loop assumes card numbers run without gaps
    // from 1.
    static QStringList captions(const TUpAndDown &panel)
    {
        QStringList list;
        for (int no = 1; QLabel *card = panel.Card(no); ++no)
            list << card->text();
        return list;
    }
};

// WordStr reads the word back without hyphens, and an empty word leaves no label children at all.
// The up-and-down panel is also reached through the Qt property "WordStr".
TEST_F(PuzzlePanels, WordReadsBackWithoutMarksAndAnEmptyWordClearsTheCards)
{
    auto findWord = panel<TFindTheWord>();
    findWord->SetWordStr(u"kin-de-ren"_s);
    EXPECT_EQ(findWord->WordStr(), u"kinderen"_s);
    EXPECT_EQ(captions(*findWord), (QStringList{u"kin"_s, u"de"_s, u"ren"_s}));
    findWord->SetWordStr(QString());
    EXPECT_EQ(findWord->CardCount(), 0);
    EXPECT_TRUE(findWord->findChildren<QLabel *>().isEmpty());

    auto upAndDown = panel<TUpAndDown>();
    upAndDown->setProperty("WordStr", u"boeken"_s);
    EXPECT_EQ(upAndDown->property("WordStr").toString(), u"boeken"_s);
    EXPECT_EQ(captions(*upAndDown), (QStringList{u"b"_s, u"oe"_s, u"k"_s, u"e"_s, u"n"_s}));
}

TEST_F(PuzzlePanels, SameWordKeepsTheCardsOfTheThreePuzzlesButTheBaseRebuilds)
{
    auto syllable = panel<TFindThisSyllable>();
    syllable->SetWordStr(u"tak-ken"_s);
    QLabel *blank = syllable->BlankCard;
    ASSERT_TRUE(blank);
    // The blank is syllable 1 ("tak"), so revealing one letter shows "t..".
    ASSERT_TRUE(syllable->RevealSyllableLetters(1));
    syllable->SetWordStr(u"tak-ken"_s);
    // Setting the same word again keeps the syllable panel's blank card and its partly revealed
    // text.
    EXPECT_EQ(syllable->BlankCard.data(), blank);
    EXPECT_EQ(blank->text(), u"t.."_s);

    auto upAndDown = panel<TUpAndDown>();
    upAndDown->SetWordStr(u"boek"_s);
    const QPointer<QLabel> first = upAndDown->Card(1);
    upAndDown->SetWordStr(u"boek"_s);
    // The up-and-down panel rebuilds its cards even for the same word, so the guarded pointer to
    // the old card 1 is cleared.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(upAndDown->CardCount(), 3);
}

TEST_F(PuzzlePanels, HiddenPanelReplacesItsCardsInsteadOfDoublingTheirNames)
{
    auto vowels = panel<TFindTheVowels>();
    vowels->hide();
    vowels->SetWordStr(u"boom"_s);
    vowels->SetWordStr(u"kat"_s);
    // Only one child may carry the name "Card1" after the word is replaced while the panel is
    // hidden.
    EXPECT_EQ(vowels->findChildren<QLabel *>(u"Card1"_s).size(), 1);
    EXPECT_EQ(captions(*vowels), (QStringList{u"k"_s, u"."_s, u"t"_s}));
}

TEST_F(PuzzlePanels, UpAndDownHelpBringsEveryCardLevelWithCardOne)
{
    auto upAndDown = panel<TUpAndDown>();
    upAndDown->SetWordStr(u"schoolboeken"_s);
    const int row = upAndDown->Card(1)->y();
    int presses = 0;
    // Each call returns true while a card still moves; the cap of 40 presses stops the test from
    // looping for ever.
    while (upAndDown->MoveCardsTowardsFirst())
        ASSERT_LT(++presses, 40);
    for (int no = 1; QLabel *card = upAndDown->Card(no); ++no)
        EXPECT_EQ(card->y(), row) << "card " << no;
}

TEST_F(PuzzlePanels, FindTheWordHelpSlidesTheCardToItsPlaceAndBelowItsRow)
{
    auto findWord = panel<TFindTheWord>();
    findWord->SetWordStr(u"boeken"_s);
    for (int no = 1; no <= 5; ++no) {
        QLabel *card = findWord->Card(no);
        const int top = card->y();
        // The callback runs at each pause of the animation; an empty one lets the card slide all
        // the way.
        ASSERT_TRUE(findWord->RevealCard(no, [] {}));
        EXPECT_EQ(card->x(), card->property("Tag").toInt());
        // The card ends at its Tag position, one card height plus 4 pixels below where it started.
        EXPECT_EQ(card->y(), top + card->height() + 4);
        EXPECT_EQ(card->palette().color(QPalette::WindowText), QColor(Qt::red));
    }
    // "boeken" has five cards, so card 6 cannot be revealed.
    EXPECT_FALSE(findWord->RevealCard(6, [] {}));
}

TEST_F(PuzzlePanels, FindTheWordHelpStopsWhenTypingReplacesTheWordMeanwhile)
{
    auto findWord = panel<TFindTheWord>();
    findWord->SetWordStr(u"boeken"_s);
    int pauses = 0;
    // The pupil moves to the next slot halfway through the animation.
    const bool done = findWord->RevealCard(1, [&] {
        if (++pauses == 3)
            findWord->SetWordStr(u"tak-ken"_s);
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(captions(*findWord).size(), 2);
    EXPECT_EQ(pauses, 3);
}

TEST_F(PuzzlePanels, SyllableHelpShowsOneMoreLetterPerStep)
{
    auto syllable = panel<TFindThisSyllable>();
    syllable->SetWordStr(u"boek"_s);
    // A word without hyphens is one syllable, so syllable 1 is the only one that can be hidden.
    EXPECT_EQ(syllable->HiddenNo, 1);
    EXPECT_EQ(syllable->HiddenSyllable, u"boek"_s);
    EXPECT_EQ(syllable->BlankCard->text(), QString());
    const QStringList expected{u"b..."_s, u"bo.."_s, u"boe."_s, u"boek"_s};
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(syllable->RevealSyllableLetters(step));
        EXPECT_EQ(syllable->BlankCard->text(), expected.at(step - 1));
    }
    // A fifth step goes past the four letters: it returns false and leaves the full syllable
    // shown.
    EXPECT_FALSE(syllable->RevealSyllableLetters(5));
    EXPECT_EQ(syllable->BlankCard->text(), u"boek"_s);
}

TEST_F(PuzzlePanels, VowelHelpRevealsTheHiddenLettersOneByOneInRed)
{
    auto vowels = panel<TFindTheVowels>();
    vowels->Glyphs = {u'.', 2};
    vowels->SetWordStr(u"kijken"_s);
    EXPECT_EQ(captions(*vowels), (QStringList{u"k"_s, u".."_s, u"k"_s, u"."_s, u"n"_s}));
    EXPECT_EQ(vowels->HiddenVowelCount(), 2);
    // Hidden vowels are revealed in card order, each in red, and HiddenVowelCount drops by one
    // each time until it reaches 0.
    ASSERT_TRUE(vowels->RevealNextVowel());
    EXPECT_EQ(vowels->Card(2)->text(), u"ij"_s);
    EXPECT_EQ(vowels->Card(2)->palette().color(QPalette::WindowText), QColor(Qt::red));
    ASSERT_TRUE(vowels->RevealNextVowel());
    EXPECT_EQ(vowels->Card(4)->text(), u"e"_s);
    EXPECT_FALSE(vowels->RevealNextVowel());
    EXPECT_EQ(vowels->HiddenVowelCount(), 0);
}

} // namespace
