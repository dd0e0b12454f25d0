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

} // namespace
