/*
 * Tests TSyllableClick, which holds a word with its hyphenated split and judges clicked syllable
 * cards in order, counting wrong clicks. SetWord comes first, then Judge walks through the
 * syllables. Help is counted by raising the public cHelp field, and Complete and FinishedReport
 * are read at the end. Two helpers are also covered: HintCard, which picks the card to point at,
 * and BuildCardSet, which fills a card set from the word and a syllable list.
 */
#include "exercises/support/syllableclick.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// A word clicked card by card: "?" before a syllable stands for a "Zeg voor" press first.
struct ClickRow
{
    const char *name;
    QString word;
    QString split;
    QStringList clicks;
    bool complete;
    QStringList report;  // the lines of the finished word, for Sanne
};

class SyllableClicks : public ::testing::TestWithParam<ClickRow> {};

TEST_P(SyllableClicks, JudgeTraceAndReport)
{
    const ClickRow row = GetParam();
    TSyllableClick word;
    word.SetWord(row.word, row.split);
    for (const QString &click : row.clicks) {
        // A help press is recorded by incrementing cHelp directly; Judge is not involved.
        if (click == u"?"_s)
            ++word.cHelp;
        else
            word.Judge(click);
    }
    EXPECT_EQ(word.Complete(), row.complete);
    if (row.complete) {
        EXPECT_EQ(word.FinishedReport(u"Sanne"_s), row.report);
    }
}

// One wrong click or one help press alone still reports the plain word. Two wrong clicks, or a
// help press plus a wrong click, give a {w} trace: the split, with each wrong card bracketed at
// the point it was clicked. Any help adds the help line after it. Stray leading or trailing
// hyphens make no empty syllable.
INSTANTIATE_TEST_SUITE_P(Rows, SyllableClicks, ::testing::Values(
    ClickRow{"AllRight", u"beloven"_s, u"be-lo-ven"_s, {u"be"_s, u"lo"_s, u"ven"_s}, true, {u"beloven"_s}},
    ClickRow{"OneWrongStillRight", u"beloven"_s, u"be-lo-ven"_s, {u"be"_s, u"ven"_s, u"lo"_s, u"ven"_s}, true,
             {u"beloven"_s}},
    ClickRow{"TwoWrongGiveTheTrace", u"beloven"_s, u"be-lo-ven"_s,
             {u"be"_s, u"ven"_s, u"ven"_s, u"lo"_s, u"ven"_s}, true, {u"{w}be-[ven]-[ven]-lo-ven"_s}},
    ClickRow{"HelpAndWrongGiveTraceThenHelpLine", u"tafel"_s, u"ta-fel"_s, {u"?"_s, u"fel"_s, u"ta"_s, u"fel"_s},
             true, {u"{w}[fel]-ta-fel"_s, u"{i}Bij het woord \"tafel\" vraagt Sanne 1 keer om hulp."_s}},
    ClickRow{"OneHelpStillRight", u"tafel"_s, u"ta-fel"_s, {u"?"_s, u"ta"_s, u"fel"_s}, true,
             {u"tafel"_s, u"{i}Bij het woord \"tafel\" vraagt Sanne 1 keer om hulp."_s}},
    ClickRow{"NotYetComplete", u"tafel"_s, u"ta-fel"_s, {u"ta"_s}, false, {}},
    ClickRow{"PrefixOfASyllableIsWrong", u"winter"_s, u"win-ter"_s, {u"wi"_s, u"win"_s, u"ter"_s}, true,
             {u"winter"_s}},
    // A word the splitter cannot split is one card, never a trap.
    ClickRow{"NoSplitIsOneSyllable", u"ijs"_s, QString(), {u"ijs"_s}, true, {u"ijs"_s}},
    ClickRow{"StrayMarksIgnored", u"kip"_s, u"-kip-"_s, {u"kip"_s}, true, {u"kip"_s}},
    // A split far beyond any short-text limit still completes.
    ClickRow{"LongSplitCompletes", u"aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd"_s,
             u"aaaaaaaaaa-bbbbbbbbbb-cccccccccc-dddddddddd"_s,
             {u"aaaaaaaaaa"_s, u"bbbbbbbbbb"_s, u"cccccccccc"_s, u"dddddddddd"_s}, true,
             {u"aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd"_s}}),
    lx::test::RowName());

// HintCard gives the first unclicked card matching the next syllable, or -1 once the word is
// complete. Judging a clicked card with the flag true is Ignored and not counted wrong, so the
// twin "ka" at index 3 is hinted next.
TEST(SyllableClick, ClickedCardIsIgnoredAndTheHintPointsAtItsTwin)
{
    TSyllableClick word;
    word.SetWord(u"kakao"_s, u"ka-ka-o"_s);
    const QStringList cards = {u"o"_s, u"ka"_s, u"me"_s, u"ka"_s};
    QList<bool> clicked = {false, false, false, false};
    EXPECT_EQ(HintCard(word, cards, clicked), 1);
    EXPECT_EQ(word.Judge(cards[1]), TSyllableClick::Click::Right);
    clicked[1] = true;
    EXPECT_EQ(word.Judge(cards[1], true), TSyllableClick::Click::Ignored);
    EXPECT_EQ(word.cWrong, 0);
    EXPECT_EQ(HintCard(word, cards, clicked), 3);
    EXPECT_EQ(word.Judge(cards[3]), TSyllableClick::Click::Right);
    clicked[3] = true;
    EXPECT_EQ(HintCard(word, cards, clicked), 0);
    EXPECT_EQ(word.Judge(cards[0]), TSyllableClick::Click::Right);
    EXPECT_TRUE(word.Complete());
    EXPECT_EQ(HintCard(word, cards, clicked), -1);
    EXPECT_EQ(word.Judge(u"o"_s), TSyllableClick::Click::Ignored);  // a finished word takes no clicks
}

struct CardRow
{
    // cards is the requested set size; expected is the size the built set must have.
    const char *name;
    QStringList wordSyllables;
    QStringList all;
    int cards;
    int expected;
};

class CardSets : public ::testing::TestWithParam<CardRow> {};

TEST_P(CardSets, WordSyllablesFilledUpFromTheList)
{
    const CardRow row = GetParam();
    int next = 0;
    // The chooser returns 0, 1, 2 and so on modulo n, so the draws are repeatable.
    const QStringList set = BuildCardSet(row.wordSyllables, row.all, row.cards,
                                         [&next](int n) { return next++ % n; }, nullptr);
    EXPECT_EQ(set.size(), row.expected);
    // Every syllable of the word must appear in the set, and every card must come from the list or
    // the word.
    for (const QString &syllable : row.wordSyllables)
        EXPECT_TRUE(set.contains(syllable)) << syllable.toStdString();
    for (const QString &card : set)
        EXPECT_TRUE(row.all.contains(card) || row.wordSyllables.contains(card));
}

// An empty list offers no fillers, so the set holds only the word's single syllable.
INSTANTIATE_TEST_SUITE_P(Rows, CardSets, ::testing::Values(
    // A list of one two-syllable word still fills all ten cards.
    CardRow{"OneWordRepeats", {u"ta"_s, u"fel"_s}, {u"ta"_s, u"fel"_s}, 10, 10},
    CardRow{"ManyWords", {u"be"_s, u"lo"_s, u"ven"_s},
            {u"be"_s, u"lo"_s, u"ven"_s, u"ta"_s, u"fel"_s, u"ap"_s, u"pel"_s, u"win"_s, u"ter"_s, u"o"_s, u"li"_s,
             u"fant"_s},
            10, 10},
    CardRow{"EmptyListKeepsTheWord", {u"kip"_s}, {}, 10, 1}),
    lx::test::RowName());

} // namespace
