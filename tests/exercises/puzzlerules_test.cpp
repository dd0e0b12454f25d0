/*
 * Checks the word-puzzle rules through table-driven cases. The cases cover the dot masks for each
 * page and which keys count as typed characters. They also cover how the next open line is found,
 * how syllable and vowel puzzles are built, which typed words are accepted and taken from the
 * list, and when a page counts an answer as correct. Each parameterised suite passes one row
 * struct through a single call and compares the result with the row's expected field.
 */
#include "exercises/praxmod_7/puzzlerules.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::exercise::puzzle;

namespace {

TEST(PuzzleRules, DotsKeysAndLimits)
{
    // Up-and-down and find-the-word pages give one dot per character, the space included (7 for
    // "de auto"). The syllable and vowel pages give a fixed 25 dots whatever the word's length.
    EXPECT_EQ(Dots(UpAndDownPage, u"fiets"_s), u"....."_s);
    EXPECT_EQ(Dots(FindTheWordPage, u"de auto"_s), u"......."_s);
    EXPECT_EQ(Dots(FindThisSyllablePage, u"fiets"_s), QString(25, u'.'));
    EXPECT_EQ(Dots(FindTheVowelsPage, u"ijs"_s), QString(25, u'.'));
    // Space, apostrophe, hyphen and letters, accented ones included, count as typed. Digits,
    // punctuation, control keys and the inverted question mark do not. The key code is streamed on
    // failure so the failing key can be identified.
    for (const char16_t key : {u' ', u'\'', u'-', u'A', u'Z', u'a', u'z', u'\u00E9', u'\u00C0'})
        EXPECT_TRUE(TypedCharacter(QChar(key))) << int(key);
    for (const char16_t key : {u'1', u'!', u'.', u'\r', u'\b', u'\u00BF'})
        EXPECT_FALSE(TypedCharacter(QChar(key))) << int(key);
}

// One NextLine case. The active line and the expected result are 1-based, open[i] tells whether
// line i+1 still awaits an answer, and 0 means no line is open.
struct NextRow
{
    const char *name;
    int active;
    QList<bool> open;
    int next;
};

class NextLines : public ::testing::TestWithParam<NextRow> {};

TEST_P(NextLines, FirstOpenLineAfterTheActiveOne)
{
    EXPECT_EQ(NextLine(GetParam().active, GetParam().open), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(Rows, NextLines, ::testing::Values(
    NextRow{"Following", 2, {true, true, true}, 3},
    NextRow{"WrapsAfterTheLastUsedLine", 3, {true, true, true}, 1},
    NextRow{"SkipsFinishedLines", 1, {true, false, true}, 3},
    NextRow{"OnlyTheActiveLineLeft", 2, {false, true, false}, 2},
    NextRow{"NoneOpen", 1, {false, false}, 0}),
    lx::test::RowName());

struct PuzzleRow
{
    const char *name;
    QString puzzle;
    QString expected;
};

class Puzzles : public ::testing::TestWithParam<PuzzleRow> {};

// The puzzle is computed when the row is built in the instantiation, so this body only compares
// two stored strings.
TEST_P(Puzzles, PuzzleOfAWord)
{
    EXPECT_EQ(GetParam().puzzle, GetParam().expected);
}

// SyllablePuzzle removes the 1-based syllable of a hyphenated split and keeps a hyphen in its
// place ("o-li-fant", 2 gives "o-fant"; the only syllable of "kip" leaves "-"). VowelPuzzle gives
// one mark per lowercase vowel character, but ij takes as many marks as the width argument. The
// capital E and the y stay.
INSTANTIATE_TEST_SUITE_P(Rows, Puzzles, ::testing::Values(
    PuzzleRow{"FirstSyllable", SyllablePuzzle(u"lo-pen"_s, 1), u"-pen"_s},
    PuzzleRow{"MiddleSyllable", SyllablePuzzle(u"o-li-fant"_s, 2), u"o-fant"_s},
    PuzzleRow{"OneSyllable", SyllablePuzzle(u"kip"_s, 1), u"-"_s},
    PuzzleRow{"Vowels", VowelPuzzle(u"fiets"_s, u'.', 2), u"f..ts"_s},
    PuzzleRow{"IjIsOneLetterOfSeveralGlyphs", VowelPuzzle(u"wijn"_s, u'.', 2), u"w..n"_s},
    PuzzleRow{"IjWidthThree", VowelPuzzle(u"ijs"_s, u'*', 3), u"***s"_s},
    PuzzleRow{"CapitalsAndYStay", VowelPuzzle(u"Eva y"_s, u'.', 2), u"Ev. y"_s}),
    lx::test::RowName());

TEST(PuzzleRules, AcceptedWords)
{
    const QStringList list = {u"lopen"_s, u"kopen"_s, u"boom"_s};
    // Accepted is handed the puzzle function. Here two words share a puzzle when their last three
    // letters agree, so "kopen" may answer "lopen" but "boom" may not.
    const auto byLastSyllable = [](const QString &w) { return w.right(3); };
    EXPECT_TRUE(Accepted(u"lopen"_s, u"lopen"_s, list, byLastSyllable));
    EXPECT_TRUE(Accepted(u"kopen"_s, u"lopen"_s, list, byLastSyllable));   // another list word, same puzzle
    EXPECT_FALSE(Accepted(u"dopen"_s, u"lopen"_s, list, byLastSyllable));  // not in the list
    EXPECT_FALSE(Accepted(u"boom"_s, u"lopen"_s, list, byLastSyllable));   // another puzzle
    // An empty typed word is refused even when the list holds an empty entry and the puzzles
    // agree.
    EXPECT_FALSE(Accepted(QString(), u"x"_s, {QString()}, byLastSyllable));
}

// Lines by their words; an answer on a line (0-based) with a typed word, and the entries after it.
struct TakeRow
{
    const char *name;
    QStringList before;
    int line;
    QString typed;
    QStringList after;
};

// gtest calls PrintTo to show a failing parameter, so only the row's name is printed instead of
// the lists.
void PrintTo(const TakeRow &row, std::ostream *out) { *out << row.name; }

class TakingWords : public ::testing::TestWithParam<TakeRow> {};

TEST_P(TakingWords, EmptyTheAnsweredLinesOwnEntry)
{
    QStringList list = GetParam().before;
    TakeWord(list, GetParam().line, GetParam().typed);
    EXPECT_EQ(list, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Rows, TakingWords, ::testing::Values(
    TakeRow{"OwnWord", {u"lopen"_s, u"kopen"_s, u"boom"_s}, 0, u"lopen"_s, {QString(), u"kopen"_s, u"boom"_s}},
    TakeRow{"AnotherLinesWord", {u"lopen"_s, u"kopen"_s, u"boom"_s}, 0, u"kopen"_s, {QString(), u"lopen"_s, u"boom"_s}},
    TakeRow{"SecondOfTwoEqualWords", {u"kat"_s, u"boom"_s, u"kat"_s}, 2, u"kat"_s, {u"kat"_s, u"boom"_s, QString()}},
    TakeRow{"TypedWordOnTwoOtherLines", {u"lopen"_s, u"kopen"_s, u"kopen"_s}, 0, u"kopen"_s,
            {QString(), u"lopen"_s, u"kopen"_s}},
    TakeRow{"LineOutsideTheList", {u"kat"_s}, 3, u"kat"_s, {u"kat"_s}}),
    lx::test::RowName());

// The up-and-down page counts an answer when the first argument is 0, whatever the second.
// Find-the-word also needs the second to be 1. The syllable and vowel cases shown are all refused.
TEST(PuzzleRules, CorrectByPage)
{
    EXPECT_TRUE(CountsAsCorrect(UpAndDownPage, 0, 5));
    EXPECT_FALSE(CountsAsCorrect(UpAndDownPage, 1, 0));
    EXPECT_TRUE(CountsAsCorrect(FindTheWordPage, 0, 1));
    EXPECT_FALSE(CountsAsCorrect(FindTheWordPage, 0, 2));
    EXPECT_FALSE(CountsAsCorrect(FindThisSyllablePage, 0, 2));
    EXPECT_FALSE(CountsAsCorrect(FindTheVowelsPage, 1, 0));
}

} // namespace
