/*
 * Tests the turn rules shared by the exercises. They cover the rounded score percentage and its
 * pass check against a norm, and what to do when a run is stopped early. They also cover the
 * encouragement text chosen by progress, how many reward cells a row shows, and the tagged report
 * lines. Each is a pure function checked against a table of rows, named from their numbers.
 */
#include "exercises/support/turnrules.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

struct ScoreRow
{
    int correct;
    int items;
    int norm;
    int perc;
    bool ok;
};

class Score : public ::testing::TestWithParam<ScoreRow> {};

TEST_P(Score, PercentageAndPass)
{
    const ScoreRow row = GetParam();
    EXPECT_EQ(PercCorrect(row.correct, row.items), row.perc);
    // ResultsOK receives the rounded percentage, so 5 of 8 is judged as 62 against the norm, not
    // as 62.5.
    EXPECT_EQ(ResultsOK(PercCorrect(row.correct, row.items), row.norm), row.ok);
}

// Zero items give 0 % with no division. The rows agree with a pass meaning percentage at least the
// norm: 62 against 60 passes, 88 against 90 fails, 0 against 0 passes and 0 against 1 fails.
INSTANTIATE_TEST_SUITE_P(Rows, Score, ::testing::Values(
    ScoreRow{5, 8, 60, 62, true},     // 62.5 goes to the even neighbour
    ScoreRow{7, 8, 90, 88, false},
    ScoreRow{3, 8, 0, 38, true},      // 37.5 rounds up to the even 38
    ScoreRow{0, 0, 0, 0, true},       // no items: 0 %, a norm of 0 still passes
    ScoreRow{0, 0, 1, 0, false},
    ScoreRow{14, 14, 100, 100, true},
    ScoreRow{0, 14, 0, 0, true}),
    lx::test::NamedBy([](const ScoreRow &r) { return u"%1 of %2 norm %3"_s.arg(r.correct).arg(r.items).arg(r.norm); }));

struct StopRow
{
    int done;
    int items;
    bool canAbort;
    StopAction action;
};

class Stop : public ::testing::TestWithParam<StopRow> {};

TEST_P(Stop, Matrix)
{
    const StopRow row = GetParam();
    EXPECT_EQ(DecideStop(row.done, row.items, row.canAbort), row.action);
}

// With items left and nothing done, the run aborts either way. With some done, it aborts only when
// aborting is allowed and otherwise shows the advice. A finished run, including one of zero items,
// needs no action.
INSTANTIATE_TEST_SUITE_P(Rows, Stop, ::testing::Values(
    StopRow{0, 14, false, StopAction::Abort},
    StopRow{0, 14, true, StopAction::Abort},
    StopRow{3, 14, false, StopAction::ShowAdvice},
    StopRow{3, 14, true, StopAction::Abort},
    StopRow{14, 14, false, StopAction::Nothing},
    StopRow{14, 14, true, StopAction::Nothing},
    StopRow{0, 0, true, StopAction::Nothing}),
    lx::test::NamedBy([](const StopRow &r) {
        return u"%1 of %2 done%3"_s.arg(r.done).arg(r.items).arg(r.canAbort ? u" may abort"_s : QString());
    }));

struct AdviceRow
{
    int done;
    int items;
    int right;
    QString text;
};

class Advice : public ::testing::TestWithParam<AdviceRow> {};

TEST_P(Advice, Band)
{
    const AdviceRow row = GetParam();
    EXPECT_EQ(GetStopAdvice(row.done, row.items, row.right, u"Sanne"_s), row.text);
}

// The text follows the rounded share done; the trailing comments give the percentages. It uses the
// singular for one task. An extra sentence appears in some rows with a high right count: 3 of 3
// right adds the count, and 8 of 9 adds "bijna allemaal goed". Nothing done, or zero items, gives
// an empty string.
INSTANTIATE_TEST_SUITE_P(Rows, Advice, ::testing::Values(
    AdviceRow{1, 14, 1, u"Je hebt nu pas 1 opdracht gedaan, Sanne. Doe je best! "_s},
    AdviceRow{3, 14, 0, u"Je hebt nu pas 3 opdrachten gedaan, Sanne. Doe je best! "_s},
    AdviceRow{4, 14, 4, u"Je bent al aardig op weg, Sanne. Houd vol. "_s},          // 29 %
    AdviceRow{7, 14, 7, u"Je bent al bijna op de helft, Sanne. Ga door. "_s},       // 50 %
    AdviceRow{3, 5, 3, u"Je bent nu over de helft, Sanne. Houd vol. Je hebt al 3 opdrachten goed."_s},
    AdviceRow{3, 5, 2, u"Je bent nu over de helft, Sanne. Houd vol. "_s},
    AdviceRow{9, 14, 8, u"Probeer door te zetten, Sanne. Ze zijn bijna allemaal goed! "_s},  // 64 %
    AdviceRow{9, 14, 7, u"Probeer door te zetten, Sanne. "_s},
    AdviceRow{9, 10, 9, u"Nog 1 opdracht, Sanne, ga door! "_s},                       // 90 %
    AdviceRow{11, 14, 9, u"Nog 3 opdrachten, Sanne, ga door! "_s},                    // 79 %
    AdviceRow{13, 14, 9, u"Nog 1 opdracht en dan ben je klaar, Sanne! "_s},           // 93 %
    AdviceRow{39, 40, 9, u"Nog 1 opdracht en dan ben je klaar, Sanne! "_s},
    AdviceRow{0, 14, 0, QString()},
    AdviceRow{5, 0, 0, QString()}),
    lx::test::NamedBy([](const AdviceRow &r) {
        return u"%1 of %2 done %3 right"_s.arg(r.done).arg(r.items).arg(r.right);
    }));

TEST(Advice, SixtyTwoPointFiveRoundsToEvenBand)
{
    // 5 of 8 is 62.5 %, rounded to 62: the 61-70 band, not 51-60.
    EXPECT_EQ(GetStopAdvice(5, 8, 5, u"Daan"_s), u"Probeer door te zetten, Daan. Ze zijn bijna allemaal goed! "_s);
}

struct RewardRow
{
    int m;
    int done;
    int items;
    int shown;
};

class Rewards : public ::testing::TestWithParam<RewardRow> {};

TEST_P(Rewards, CellsInRow)
{
    const RewardRow row = GetParam();
    // The rows agree with min(m, items - done): 9 cells, 9 of 14 done gives 5, and 12 of 14 done
    // gives 2.
    EXPECT_EQ(RewardCellsShown(row.m, row.done, row.items), row.shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, Rewards, ::testing::Values(
    RewardRow{9, 0, 14, 9},
    RewardRow{9, 0, 5, 5},     // a short run shows only its own items
    RewardRow{9, 9, 14, 5},    // the second row holds what is left
    RewardRow{9, 9, 18, 9},
    RewardRow{9, 12, 14, 2},
    RewardRow{9, 0, 0, 0}),
    lx::test::NamedBy([](const RewardRow &r) {
        return u"%1 cells %2 of %3 done"_s.arg(r.m).arg(r.done).arg(r.items);
    }));

TEST(Report, Lines)
{
    // Each line starts with a one-letter tag in braces: {h} for the heading, {b} for plain lines,
    // {i} for information and {w} for a wrong answer. The heading's date is written day-month-year
    // without zero padding.
    EXPECT_EQ(report::Heading(u"1. Vul de letter in"_s, QDate(2026, 3, 7)), u"{h}1. Vul de letter in - 7-3-2026"_s);
    EXPECT_EQ(report::Item(u"trein"_s), u"{b}trein"_s);
    EXPECT_EQ(report::HelpAsked(u"Sanne"_s), u"{i}Sanne vraagt om uitleg van de oefening"_s);
    EXPECT_EQ(report::Repeated(u"Sanne"_s, u"trein"_s), u"{i}Sanne herhaalt het woord: trein"_s);
    EXPECT_EQ(report::PromptedTimes(u"trein"_s, u"Sanne"_s, 2),
              u"{i}Bij het woord \"trein\" vraagt Sanne 2 keer om hulp."_s);
    EXPECT_EQ(report::Wrong(u"trijn"_s), u"{w}trijn"_s);
    EXPECT_EQ(report::Aborted(), u"{b}Oefening afgebroken!"_s);
}

} // namespace
