#include "foundation/reports/resultrules.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One Results row as the modules store it, and how each judge of a turn counts it.
struct JudgedRow
{
    const char *name;
    QString exerciseName;
    int itemCount;
    int correctCount;
    bool resultsOK;
    QString report;
    int dictationNorm;
    bool counted;     // the text report and the care overview
    bool withItems;   // the pupil's progress view
    bool marked;      // the launcher's advance and the results grid
};

class TurnJudgement : public ::testing::TestWithParam<JudgedRow>
{
};

TEST_P(TurnJudgement, EveryJudgeCountsTheRowAlike)
{
    const JudgedRow &row = GetParam();
    const Reports::TTurnFacts facts =
        Reports::TurnFacts(row.exerciseName, row.itemCount, row.correctCount, row.resultsOK, row.report);
    EXPECT_EQ(Reports::CountsAsPassed(facts, row.dictationNorm), row.counted);
    EXPECT_EQ(Reports::CountPassed({facts}, row.dictationNorm), row.counted ? 1 : 0);
    EXPECT_EQ(Reports::CountPassedWithItems({facts}, row.dictationNorm), row.withItems ? 1 : 0);
    EXPECT_EQ(Reports::MarkedPassed(facts), row.marked);
}

const QString kDictation = u"3. Dictee: typ het woord dat je ziet"_s;
const QString kClicking = u"2. Klik de lettergrepen aan"_s;
const QString kCutOff = Reports::SessionEndLine();

INSTANTIATE_TEST_SUITE_P(Rows, TurnJudgement, ::testing::Values(
    // Finished and stopped turns are judged as they always were.
    JudgedRow{"finished dictation over the norm", kDictation, 4, 4, false, u"{h}Dictee\r\ntafel"_s, 70, true, true, false},
    JudgedRow{"finished dictation under the norm", kDictation, 4, 2, true, QString(), 70, false, false, true},
    JudgedRow{"stopped dictation at norm 0", kDictation, 2, 0, true, u"{h}Dictee\r\n{b}Oefening afgebroken!"_s, 0,
              true, true, true},
    JudgedRow{"stopped dictation before a word", kDictation, 0, 0, true, u"{b}Oefening afgebroken!"_s, 0, true,
              false, true},
    JudgedRow{"finished clicking turn passed", kClicking, 5, 4, true, QString(), 70, true, true, true},
    JudgedRow{"stopped clicking turn", kClicking, 3, 0, false, u"{b}Oefening afgebroken!"_s, 70, false, false, false},
    // A turn cut off by the session's end passes nowhere, whatever its counts say.
    JudgedRow{"cut-off dictation of one word right", kDictation, 1, 1, false, kCutOff, 70, false, false, false},
    JudgedRow{"cut-off dictation at norm 0", kDictation, 1, 0, false, u"{h}Dictee\r\n"_s + kCutOff + u"\r\n"_s, 0,
              false, false, false},
    JudgedRow{"cut-off clicking turn marked passed", kClicking, 1, 1, true, u"{h}Klik\r\n{b}tafel\r\n"_s + kCutOff,
              25, false, false, false},
    // The line counts only where it closes the report.
    JudgedRow{"line inside the report", kDictation, 4, 4, true, kCutOff + u"\r\n{b}tafel"_s, 70, true, true, true}),
    lx::test::RowName());

// Turns of a pupil for the difficulty judgement and the typing note: `finished` turns each with
// `items` items, passed or not, and `cutOff` turns with every answer right that the session's end
// cut off.
struct WeighedTurns
{
    const char *name;
    QString exerciseName;
    int passedTurns;
    int failedTurns;
    int items;
    int cutOff;
    int band;            // -1: no judgement
    bool typesFewWords;
};

class DifficultyJudgement : public ::testing::TestWithParam<WeighedTurns>
{
};

TEST_P(DifficultyJudgement, LeavesCutOffTurnsOut)
{
    const WeighedTurns &row = GetParam();
    QList<Reports::TTurnFacts> turns;
    for (int i = 0; i < row.passedTurns; ++i)
        turns << Reports::TurnFacts(row.exerciseName, row.items, row.items, true, QString());
    for (int i = 0; i < row.failedTurns; ++i)
        turns << Reports::TurnFacts(row.exerciseName, row.items, 0, false, QString());
    for (int i = 0; i < row.cutOff; ++i)
        turns << Reports::TurnFacts(row.exerciseName, 2, 2, false, u"{h}x\r\n"_s + kCutOff);
    const int passed = Reports::CountPassed(turns, 70);
    EXPECT_EQ(passed, row.passedTurns) << "a cut-off turn still counts as not passed";
    EXPECT_EQ(Reports::JudgedDifficultyBand(turns, passed), row.band);
    EXPECT_EQ(Reports::TypesFewDictationWords(turns), row.typesFewWords);
}

INSTANTIATE_TEST_SUITE_P(Turns, DifficultyJudgement, ::testing::Values(
    WeighedTurns{"seven finished and one cut off", kClicking, 7, 0, 10, 1, -1, false},
    WeighedTurns{"eight finished and two cut off", kClicking, 8, 0, 10, 2, 4, false},
    WeighedTurns{"five of eight and four cut off", kClicking, 5, 3, 10, 4, 3, false},
    WeighedTurns{"eight finished", kClicking, 6, 2, 10, 0, 3, false},
    WeighedTurns{"six long dictations and five short cut off", kDictation, 6, 0, 10, 5, -1, false},
    WeighedTurns{"six short dictations", kDictation, 6, 0, 7, 0, -1, true},
    WeighedTurns{"four short dictations and two cut off", kDictation, 4, 0, 7, 2, -1, false}),
    lx::test::RowName());

} // namespace
