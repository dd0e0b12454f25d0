/*
 * Runs each exercise module's form until the desktop session ends and checks the single Results
 * row this leaves behind. Each CutOffRow gives a module, its demo page, a word list, the settings
 * field that holds the pupil's norm, and a factory for the form. prepare() from ModuleFormTest
 * stores these values. The test then builds the form, gives it the pupil, marks one item done and
 * correct, and shows it. The session end is queued right after showing, and the stored row is
 * judged with the report rules.
 */
#include "tests/exercises/moduleform.h"
#include "tests/support/rowname.h"
#include "tests/support/sessionend.h"
#include "exercises/praxmod_1/dllpraxmod_1.h"
#include "exercises/praxmod_10/dllpraxmod_10.h"
#include "exercises/praxmod_11/dllpraxmod11.h"
#include "exercises/praxmod_13/dllpraxmod_13.h"
#include "exercises/praxmod_3/dllpraxmod_3.h"
#include "exercises/praxmod_4/dllpraxmod_4.h"
#include "exercises/praxmod_5/dllpraxmod_5.h"
#include "exercises/praxmod_6/dllpraxmod_6.h"
#include "exercises/praxmod_7/dllpraxmod_7.h"
#include "exercises/praxmod_8/dllpraxmod_8.h"
#include "foundation/reports/resultrules.h"

#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// One parameter row. page chooses which demo exercise prepare() takes over, and make builds a
// fresh form for each run.
struct CutOffRow
{
    const char *name;
    int page;
    QString words;
    QString norm;  // the pupil's settings field of the module's norm
    std::function<std::unique_ptr<TExerciseForm>()> make;
};

// Returns a factory rather than a form, so the rows can be built once while each run gets its own
// form, held as the common TExerciseForm base.
template <typename Form>
std::function<std::unique_ptr<TExerciseForm>()> maker()
{
    return [] { return std::make_unique<Form>(); };
}

const QString kWords = u"tafel appel olifant boterham fiets raam deur stoel kast pen boek lamp bank jas muts sjaal"_s;
// Bracketed entries are headings with their words after them. The page 1 and page 13 modules use
// this list.
const QString kSections = u"[aa] maan schaap [ee] been steen [oo] boom rook"_s;
// Each sentence joins its words with underscores and brackets the practised word. The page 3
// module uses this list.
const QString kSentences = u"Ik_[heb]_een_hond. De_[kat]_slaapt. Wij_[gaan]_naar_huis. Hij_[fietst]_snel."_s;

// Every module's turn cut off by the end of the desktop session after one item done right, with
// the pupil's norm at 0 (where any finished or stopped turn passes) and no report asked for: the
// row says it was cut off and no judge of a row counts it as passed.
class SessionEndCutOff : public lx::test::ModuleFormTest, public ::testing::WithParamInterface<CutOffRow>
{
};

TEST_P(SessionEndCutOff, StoresATurnThatNoJudgeCountsAsPassed)
{
    const CutOffRow &row = GetParam();
    // prepare() first sets MakeReport to true and then applies this map, so false wins here.
    // Personal words are cleared, the norm becomes 0, and useVoice false keeps speech out.
    const int pupil = prepare(row.page, row.words, false,
                              {{u"PersonalWords"_s, QString()}, {row.norm, 0}, {u"MakeReport"_s, false}});
    auto f = row.make();
    f->SetPupilNo(pupil);
    // Only a TExercise_7Form gets SetExercisePage, and only after SetPupilNo has chosen the pupil.
    if (auto *puzzle = dynamic_cast<TExercise_7Form *>(f.get()))
        puzzle->SetExercisePage();
    // With at least two items, marking one item done leaves the turn unfinished when the session
    // ends.
    ASSERT_GE(f->GetItemCount(), 2);
    // The counters are set directly, as if one item had been answered right, without driving the
    // interface.
    f->cDone = 1;
    f->cCorrect = 1;
    EXPECT_TRUE(lx::test::RunToSessionEnd([&f] {
        f->show();
        // A zero-delay timer queues the session end, so it fires once the event loop runs after
        // show().
        QTimer::singleShot(0, f.get(), [] { lx::test::EndSession(); });
    }));
    EXPECT_TRUE(f->ResultsWritten);
    // No message box may come up during the cut-off. If one does, the joined texts are printed.
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(u" / "_s).toStdString();

    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    const auto &stored = rows.first();
    EXPECT_EQ(stored.correctCount, 1);
    EXPECT_FALSE(stored.resultsOK);
    // Although MakeReport is false, the row still carries exactly one report line, the session-end
    // line.
    EXPECT_EQ(stored.report, QStringList{Reports::SessionEndLine()});
    // The facts are rebuilt from the stored fields, rejoining the report lines with CRLF as
    // results() split them. This way the judges see what was written.
    const Reports::TTurnFacts facts = Reports::TurnFacts(stored.exerciseName, stored.itemCount, stored.correctCount,
                                                         stored.resultsOK, stored.report.join(u"\r\n"_s));
    EXPECT_FALSE(Reports::MarkedPassed(facts));
    // A norm of 0 passes any finished or stopped turn, so this checks that a cut-off is judged
    // differently from those.
    EXPECT_FALSE(Reports::CountsAsPassed(facts, 0));
    EXPECT_EQ(Reports::CountPassedWithItems({facts}, 0), 0);
}

// Most modules take kWords. Pages 1 and 13 take the heading list, and page 3 takes the sentence
// list.
INSTANTIATE_TEST_SUITE_P(Modules, SessionEndCutOff, ::testing::Values(
    CutOffRow{"praxmod_1", 1, kSections, u"Ex1PercCorrect"_s, maker<TExercise_1Form>()},
    CutOffRow{"praxmod_3", 3, kSentences, u"Ex3PercCorrect"_s, maker<TExercise_3Form>()},
    CutOffRow{"praxmod_4", 4, kWords, u"Ex4PercCorrect"_s, maker<TExercise_4Form>()},
    CutOffRow{"praxmod_5", 5, kWords, u"Ex5PercCorrect"_s, maker<TExercise_5Form>()},
    CutOffRow{"praxmod_6", 6, kWords, u"Ex6PercCorrect"_s, maker<TExercise_6Form>()},
    CutOffRow{"praxmod_7", 7, kWords, u"Ex7PercCorrect"_s, maker<TExercise_7Form>()},
    CutOffRow{"praxmod_8", 8, kWords, u"Ex8PercCorrect"_s, maker<TExercise_8Form>()},
    CutOffRow{"praxmod_10", 10, kWords, u"Ex10PercCorrect"_s, maker<TExercise_10Form>()},
    CutOffRow{"praxmod_11", 11, kWords, u"Ex11PercCorrect"_s, maker<TExercise_11Form>()},
    CutOffRow{"praxmod_13", 13, kSections, u"Ex13PercCorrect"_s, maker<TExercise_13Form>()}),
    lx::test::RowName());

} // namespace
