/*
 * Checks the text functions of the exercise editor and its statistics panel as plain functions on
 * strings: finding with direction, case and whole-word options, replacing once or throughout as a
 * list of replace steps, splitting into syllables, bracket marking, and counting characters,
 * sentences, words and syllables into a reading index and an AVI level. Most cases are table rows
 * run through parameterised tests, each named by a PrintTo overload so a failure shows its case.
 * Find and replace take the selection as start and end positions, and every expected position
 * below counts from 0.
 */
#include "admin/compose/editor/editortext.h"
#include "admin/compose/editor/textstatistics.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace editor = lx::admin::editor;
namespace stats = lx::admin::stats;

namespace {

}

// Declared inside Qt's namespace so that Google Test finds it by argument-dependent lookup and
// prints a failing QString as quoted UTF-8.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// ---- find ----------------------------------------------------------------------------------

struct FindRow
{
    const char *name;
    QString text;
    QString what;
    qsizetype selStart, selEnd;
    editor::TFindOptions options;
    qsizetype expected; // -1: not found
};

void PrintTo(const FindRow &row, std::ostream *os)
{
    *os << row.name;
}

class Find : public ::testing::TestWithParam<FindRow>
{
};

TEST_P(Find, SelectsTheOccurrenceTheSearchReaches)
{
    const FindRow &row = GetParam();
    // A search going down starts at the selection's end, so with the caret at 1 in "kat mat kat"
    // the kat at 0 is passed and the one at 8 is found. Going up takes the nearest occurrence
    // before the selection and never the selected text itself, so selecting 0 to 3 of "kat" finds
    // nothing.
    const editor::TMatch match = editor::FindText(row.text, row.what, row.selStart, row.selEnd, row.options);
    EXPECT_EQ(match.Start, row.expected);
    if (match.Found()) {
        // A match is as long as the search text, even when case is ignored.
        EXPECT_EQ(match.Length, row.what.size());
    }
}

// The flags are, in order, search down, match case and whole words only, as the rows using each
// constant show.
constexpr editor::TFindOptions Down{true, false, false};
constexpr editor::TFindOptions Up{false, false, false};
constexpr editor::TFindOptions DownCase{true, true, false};
constexpr editor::TFindOptions DownWord{true, false, true};
constexpr editor::TFindOptions UpWord{false, false, true};

// The whole-word cases show what counts as a word character: a digit joins the word, so kat1 is
// skipped, while é after kat ends it, so the kat at 0 in "katé kat" is whole. Case is ignored by
// default, accented capitals included, and an empty search or one longer than the text finds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Editor, Find,
    ::testing::Values(
        FindRow{"down_from_caret", u"kat mat kat"_s, u"kat"_s, 1, 1, Down, 8},
        FindRow{"down_starts_after_selection", u"kat kat"_s, u"kat"_s, 0, 3, Down, 4},
        FindRow{"down_reaches_last_character", u"de kat"_s, u"kat"_s, 0, 0, Down, 3},
        FindRow{"down_nothing_after", u"kat mat"_s, u"kat"_s, 1, 1, Down, -1},
        FindRow{"up_finds_first_character", u"kat mat"_s, u"kat"_s, 7, 7, Up, 0},
        FindRow{"up_nearest_before_selection", u"kat kat kat"_s, u"kat"_s, 8, 11, Up, 4},
        FindRow{"up_not_at_selection_itself", u"kat"_s, u"kat"_s, 0, 3, Up, -1},
        FindRow{"case_ignored", u"De Kat"_s, u"kAT"_s, 0, 0, Down, 3},
        FindRow{"case_ignored_accents", u"één"_s, u"ÉÉN"_s, 0, 0, Down, 0},
        FindRow{"match_case_skips_other_case", u"Kat kat"_s, u"kat"_s, 0, 0, DownCase, 4},
        FindRow{"whole_word_skips_inside", u"katten kat"_s, u"kat"_s, 0, 0, DownWord, 7},
        FindRow{"whole_word_needs_word_start", u"tekat kat"_s, u"kat"_s, 0, 0, DownWord, 6},
        FindRow{"whole_word_at_end_of_text", u"de kat"_s, u"kat"_s, 0, 0, DownWord, 3},
        FindRow{"whole_word_accent_delimits", u"kat\u00E9 kat"_s, u"kat"_s, 0, 0, DownWord, 0},
        FindRow{"whole_word_digit_joins", u"kat1 kat"_s, u"kat"_s, 0, 0, DownWord, 5},
        FindRow{"whole_word_up", u"kat katten"_s, u"kat"_s, 10, 10, UpWord, 0},
        FindRow{"across_line_end", u"de\nkat"_s, u"kat"_s, 0, 0, Down, 3},
        FindRow{"empty_search_finds_nothing", u"kat"_s, QString(), 0, 0, Down, -1},
        FindRow{"longer_than_text", u"ka"_s, u"kat"_s, 0, 0, Down, -1}),
    lx::test::RowName());

// ---- replace -------------------------------------------------------------------------------

struct ReplaceRow
{
    const char *name;
    QString text;
    qsizetype selStart, selEnd;
    QString what;
    QString replacement;
    editor::TFindOptions options;
    bool all;
    QString expected;
    int steps;
    qsizetype nextStart; // the occurrence selected afterwards, -1 none
};

void PrintTo(const ReplaceRow &row, std::ostream *os)
{
    *os << row.name;
}

class Replace : public ::testing::TestWithParam<ReplaceRow>
{
};

TEST_P(Replace, ChangesWhatTheSearchReachesAndEnds)
{
    const ReplaceRow &row = GetParam();
    const editor::TReplaceOutcome out =
        editor::Replace(row.text, row.selStart, row.selEnd, row.what, row.replacement, row.options, row.all);
    EXPECT_EQ(out.Text, row.expected);
    EXPECT_EQ(out.Steps.size(), row.steps);
    EXPECT_EQ(out.Next.Start, row.nextStart);
    // Applying the steps one by one to the text gives the same text, as the memo does.
    QString applied = row.text;
    for (const editor::TReplaceStep &step : out.Steps)
        applied.replace(step.Start, step.Length, row.replacement);
    EXPECT_EQ(applied, out.Text);
}

// "aa a" gets three steps for its three a's and becomes "aaaa aa", so inserted text is never
// searched again. From the caret at 4 the kat before it stays; going up from the selection 4 to 7
// counts the selected kat plus the one before it; "Kat" is replaced by "kat" even though the
// result is equal ignoring case.
INSTANTIATE_TEST_SUITE_P(
    Editor, Replace,
    ::testing::Values(
        ReplaceRow{"single_replaces_selection_and_selects_next", u"kat kat"_s, 0, 3, u"kat"_s, u"hond"_s, Down, false,
                   u"hond kat"_s, 1, 5},
        ReplaceRow{"single_without_matching_selection_only_finds", u"kat kat"_s, 0, 0, u"kat"_s, u"hond"_s, Down,
                   false, u"kat kat"_s, 0, 0},
        ReplaceRow{"single_selection_case_ignored", u"KAT kat"_s, 0, 3, u"kat"_s, u"hond"_s, Down, false,
                   u"hond kat"_s, 1, 5},
        ReplaceRow{"single_last_one_leaves_nothing_next", u"de kat"_s, 3, 6, u"kat"_s, u"hond"_s, Down, false,
                   u"de hond"_s, 1, -1},
        ReplaceRow{"all_from_caret_down", u"kat kat kat"_s, 4, 4, u"kat"_s, u"hond"_s, Down, true,
                   u"kat hond hond"_s, 2, -1},
        ReplaceRow{"all_with_replacement_holding_the_text", u"aa a"_s, 0, 0, u"a"_s, u"aa"_s, Down, true,
                   u"aaaa aa"_s, 3, -1},
        ReplaceRow{"all_with_same_text_other_case", u"kat Kat"_s, 0, 0, u"KAT"_s, u"kat"_s, Down, true,
                   u"kat kat"_s, 2, -1},
        ReplaceRow{"all_with_replacement_holding_the_text_up", u"kat kat"_s, 7, 7, u"kat"_s, u"kater"_s, Up, true,
                   u"kater kater"_s, 2, -1},
        ReplaceRow{"all_selected_then_up", u"kat kat"_s, 4, 7, u"kat"_s, u"kat kat"_s, Up, true,
                   u"kat kat kat kat"_s, 2, -1},
        ReplaceRow{"all_removing", u"k-a-t"_s, 0, 0, u"-"_s, QString(), Down, true, u"kat"_s, 2, -1},
        ReplaceRow{"all_whole_words_only", u"kat katten kat"_s, 0, 0, u"kat"_s, u"hond"_s, DownWord, true,
                   u"hond katten hond"_s, 2, -1},
        ReplaceRow{"all_match_case", u"Kat kat"_s, 0, 0, u"kat"_s, u"hond"_s, DownCase, true, u"Kat hond"_s, 1,
                   -1},
        ReplaceRow{"empty_search_changes_nothing", u"kat"_s, 0, 0, QString(), u"x"_s, Down, true, u"kat"_s, 0, -1}),
    lx::test::RowName());

TEST(Editor, NotFoundMessageQuotesTheText)
{
    EXPECT_EQ(editor::NotFoundMessage(u"kat"_s), u"Ik heb \"kat\" niet gevonden."_s);
}

// ---- syllables and marking -----------------------------------------------------------------

TEST(Editor, SplittingKeepsEveryWordAndIsTheSameTwice)
{
    // No syllable table is open here: the rule alone splits, and no word is lost.
    // An item joined by "_" stays one item, split part by part.
    const QStringList text = {u"kinderen lopen, de_kat."_s, QString(), u"12 appels"_s, u"fiets_band kinderen_lopen"_s};
    const QStringList once = editor::SplitIntoSyllables(text);
    ASSERT_EQ(once.size(), 4);
    EXPECT_EQ(once[0], u"kin-de-ren lo-pen, de_kat."_s);
    EXPECT_EQ(once[1], QString());
    EXPECT_EQ(once[2], u"12 ap-pels"_s);
    EXPECT_EQ(once[3], u"fiets_band kin-de-ren_lo-pen"_s);
    // Splitting an already split text changes nothing, so the function can run again without
    // doubling hyphens.
    EXPECT_EQ(editor::SplitIntoSyllables(once), once);
    QStringList removed = once;
    removed.replaceInStrings(u"-"_s, QString());
    // For this input, removing every hyphen gives the text back: splitting only added hyphens and
    // changed, dropped or moved no other character.
    EXPECT_EQ(removed, (QStringList{u"kinderen lopen, de_kat."_s, QString(), u"12 appels"_s, u"fiets_band kinderen_lopen"_s}));
}

TEST(Editor, MarkingPutsOnePairOfBracketsAround)
{
    EXPECT_EQ(editor::MarkSelection(u"kat"_s), u"[kat]"_s);
    // Brackets already inside the selection are removed before one pair wraps the whole, so "[de]
    // k]at[" becomes "[de kat]".
    EXPECT_EQ(editor::MarkSelection(u"[de] k]at["_s), u"[de kat]"_s);
    EXPECT_EQ(editor::MarkSelection(QString(255, u'a')), u"["_s + QString(255, u'a') + u"]"_s);
    // 255 characters can still be wrapped; 256 give no result.
    EXPECT_FALSE(editor::MarkSelection(QString(256, u'a')));
}

// ---- statistics ----------------------------------------------------------------------------

struct StatsRow
{
    const char *name;
    QStringList lines;
    int characters, sentences, words, syllables;
    QString wordsPerSentence, syllablesPerWord;
    // Expected values as text: averages with a decimal comma, and the index and level as "-" when
    // there is no index.
    QString index, avi;
};

void PrintTo(const StatsRow &row, std::ostream *os)
{
    *os << row.name;
}

class Statistics : public ::testing::TestWithParam<StatsRow>
{
};

TEST_P(Statistics, CountsAndLevelOfTheText)
{
    const StatsRow &row = GetParam();
    // CountText takes the text as separate lines, and a sentence may end on a later line, as
    // line_end_after_terminator shows.
    const stats::TTextCounts counts = stats::CountText(row.lines);
    EXPECT_EQ(counts.Characters, row.characters);
    EXPECT_EQ(counts.Sentences, row.sentences);
    EXPECT_EQ(counts.Words, row.words);
    EXPECT_EQ(counts.Syllables, row.syllables);
    EXPECT_EQ(stats::OneDecimal(counts.Words, counts.Sentences), row.wordsPerSentence);
    EXPECT_EQ(stats::OneDecimal(counts.Syllables, counts.Words), row.syllablesPerWord);
    // ReadingIndex gives no value when there are no sentences or no words, and AviLevel is only
    // asked for a level when there is one.
    const auto index = stats::ReadingIndex(counts);
    EXPECT_EQ(index ? QString::number(*index) : u"-"_s, row.index);
    EXPECT_EQ(index ? QString::number(stats::AviLevel(*index)) : u"-"_s, row.avi);
}

// Characters count letters, digits and sentence marks but not spaces, hyphens, underscores,
// brackets or #: "kin-de-ren_en [ou-ders]#." has 16 letters and the period, 17. Digits make no
// word, so "12 appels." is one word of two syllables: 195 - 2 x 1 - 100 x 2/3 x 2 = 59.67, index
// 60, level 10. A run of marks such as "..." or "!?" ends one sentence, and so does a period
// between digits.
INSTANTIATE_TEST_SUITE_P(
    Editor, Statistics,
    ::testing::Values(
        StatsRow{"empty_text", {}, 0, 0, 0, 0, u"0"_s, u"0"_s, u"-"_s, u"-"_s},
        StatsRow{"no_terminator", {u"de kat zit op de mat"_s}, 15, 0, 6, 6, u"0"_s, u"1,0"_s, u"-"_s, u"-"_s},
        // 195 - 100 x 2/3 - 2 x 2 = 124.33
        StatsRow{"one_short_sentence", {u"De kat."_s}, 6, 1, 2, 2, u"2,0"_s, u"1,0"_s, u"124"_s, u"1"_s},
        StatsRow{"runs_of_terminators", {u"Ja... Nee!?"_s}, 10, 2, 2, 2, u"1,0"_s, u"1,0"_s, u"126"_s, u"1"_s},
        StatsRow{"decimal_point_ends_a_sentence", {u"Het is 3.5 uur."_s}, 12, 2, 3, 3, u"1,5"_s, u"1,0"_s,
                 u"125"_s, u"1"_s},
        StatsRow{"digits_are_no_words", {u"12 appels."_s}, 9, 1, 1, 2, u"1,0"_s, u"2,0"_s, u"60"_s, u"10"_s},
        StatsRow{"marks_are_no_characters", {u"kin-de-ren_en [ou-ders]#."_s}, 17, 1, 3, 6, u"3,0"_s, u"2,0"_s,
                 u"56"_s, u"10"_s},
        StatsRow{"line_end_after_terminator", {u"Kom."_s, u"Ga"_s, u"!"_s}, 7, 2, 2, 2, u"1,0"_s, u"1,0"_s,
                 u"126"_s, u"1"_s},
        StatsRow{"diaeresis_ends_a_sentence", {u"Kom\u00A8 ga"_s}, 6, 1, 2, 2, u"2,0"_s, u"1,0"_s, u"124"_s,
                 u"1"_s}),
    lx::test::RowName());

TEST(Statistics, AveragesRoundToOneDecimal)
{
    // OneDecimal divides the first count by the second and writes one decimal after a comma: 7 / 3
    // = 2.33 gives 2,3.
    EXPECT_EQ(stats::OneDecimal(7, 3), u"2,3"_s);
    EXPECT_EQ(stats::OneDecimal(1, 4), u"0,3"_s); // 0.25: half up
    EXPECT_EQ(stats::OneDecimal(2, 3), u"0,7"_s);
    // A zero divisor gives "0", without decimals, instead of failing.
    EXPECT_EQ(stats::OneDecimal(5, 0), u"0"_s);
}

TEST(Statistics, ReadingIndexIsExactAtHalves)
{
    // 16 words in 6 sentences with 19 syllables give exactly 110.5, which a double makes
    // 110.50000000000001; 16 words in 12 sentences with 35 syllables exactly 46.5.
    EXPECT_EQ(stats::ReadingIndex({0, 6, 16, 19}), 110);
    EXPECT_EQ(stats::ReadingIndex({0, 12, 16, 35}), 46);
    EXPECT_EQ(stats::ReadingIndex({0, 3, 16, 47}), -12);
    // 5 words in 4 sentences with 6 syllables give 195 - 2.5 - 80 = 112.5, and 16 words in 3
    // sentences with 47 syllables give -11.5; each half in these cases goes to the lower integer,
    // 112 and -12.
    EXPECT_EQ(stats::ReadingIndex({0, 4, 5, 6}), 112);
    // The first has no sentences, the second no words: neither gives an index.
    EXPECT_EQ(stats::ReadingIndex({0, 0, 5, 6}), std::nullopt);
    EXPECT_EQ(stats::ReadingIndex({0, 5, 0, 0}), std::nullopt);
    // Very large counts do not overflow.
    EXPECT_EQ(stats::ReadingIndex({0, 1, 2000000000, 2000000000}), -3999999872LL);
}

TEST(Statistics, AviLevelBands)
{
    // Pairs of reading index and AVI level at each band's edges: below 0 is level 0, 0 to 76 level
    // 10, 77 to 81 level 9, and so on down to 118 to 195 for level 1, with 196 at level 0 again.
    const std::pair<int, int> rows[] = {{-1, 0},  {0, 10},  {76, 10}, {77, 9},  {81, 9},  {82, 8},   {88, 8},
                                        {89, 7},  {92, 7},  {93, 6},  {98, 6},  {99, 5},  {100, 5},  {101, 4},
                                        {107, 4}, {108, 3}, {115, 3}, {116, 2}, {117, 2}, {118, 1},  {195, 1},
                                        {196, 0}};
    for (const auto &[index, level] : rows)
        EXPECT_EQ(stats::AviLevel(index), level) << index;
}

TEST(Statistics, VeryHardTextHasNegativeIndexAndLevelZero)
{
    // Thirty copies of one long word make a single sentence of 30 words, each of many syllables,
    // which pushes the index below zero.
    QString sentence;
    for (int i = 0; i < 30; ++i)
        sentence += u"onafhankelijkheidsverklaringen "_s;
    const stats::TTextCounts counts = stats::CountText({sentence.trimmed() + u'.'});
    const auto index = stats::ReadingIndex(counts);
    ASSERT_TRUE(index);
    EXPECT_LT(*index, 0);
    EXPECT_EQ(stats::AviLevel(*index), 0);
}

} // namespace
