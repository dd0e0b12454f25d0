/*
 * Opens each page's exercise form on a word list with nothing to practise and checks that the form
 * closes by itself. Each EmptyRow gives a page, a word list and a form factory. The list is empty,
 * has headings only, or has words with no heading above them. Pages 9, 12 and 14 reuse
 * TExercise_7Form. BalloonAtBox records whether the start balloon was visible when any message box
 * came up. After ModuleStart is cleared, the test waits for the form to hide, then checks the box
 * texts, that no results were written and the launcher's failure flag.
 */
#include "tests/exercises/moduleform.h"
#include "tests/support/rowname.h"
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
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/modulestart.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// Every row expects this to be the only message box text before the form closes.
const QString kNoWords = u"Bij deze oefening staan geen woorden om te oefenen. Waarschuw de meester of juf."_s;

struct EmptyRow
{
    const char *name;
    int page;
    QString words;  // a word list the module finds nothing to practise in
    std::function<std::unique_ptr<TExerciseForm>()> make;
};

template <typename Form>
std::function<std::unique_ptr<TExerciseForm>()> maker()
{
    return [] { return std::make_unique<Form>(); };
}

// Remembers whether the balloon showed when a box came up.
class BalloonAtBox : public lx::ui::ScriptedBoxes
{
public:
    // Set to the form's start balloon before the form is shown. While it is null, no visibility is
    // checked.
    lx::cells::TWordBankCell *balloon = nullptr;
    bool balloonShown = false;
    lx::ui::Answer show(QWidget *parent, lx::ui::BoxKind kind, const QString &title, const QString &text) override
    {
        // Once true it stays true, so a balloon that was visible at any box is remembered even if
        // later boxes find it hidden.
        balloonShown = balloonShown || (balloon && balloon->isVisible());
        // Passes the call on to the scripted base, so texts and answers work as in ScriptedBoxes.
        return ScriptedBoxes::show(parent, kind, title, text);
    }
};

// Every page's module, opened on a list without anything to practise, says so at once, shows no
// start text meanwhile, and lets the pupil leave without a result; the launcher judges no turn.
class EmptyWordList : public lx::test::ModuleFormTest, public ::testing::WithParamInterface<EmptyRow>
{
};

TEST_P(EmptyWordList, SaysSoAndLetsThePupilLeave)
{
    const EmptyRow &row = GetParam();
    const int pupil = prepare(row.page, row.words, false);
    // Clears this pupil's typing list before the form reads it.
    clearTypeList(pupil);
    BalloonAtBox boxes;
    auto f = row.make();
    boxes.balloon = f->TextBalloon;
    // Cleared before SetPupilNo, so Failed() at the end reflects only this form's start.
    ModuleStart::Clear();
    f->SetPupilNo(pupil);
    if (auto *puzzle = dynamic_cast<TExercise_7Form *>(f.get()))
        puzzle->SetExercisePage();
    // The item count is already zero before show(), right after SetPupilNo.
    EXPECT_EQ(f->GetItemCount(), 0);
    f->show();
    // Checked right after show(): the start text must not be up while the empty-list box is
    // pending. On failure the balloon's text is printed.
    EXPECT_FALSE(f->TextBalloon->isVisible()) << f->TextBalloon->CellText().toStdString();
    // Waits up to 20 seconds for the form to hide. The boxes are scripted, so no user input is
    // needed.
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f->isHidden(); }, 20000))
        << "still open; boxes: " << boxes.texts().join(u" / "_s).toStdString();
    // Exactly one box, and it says kNoWords. Any extra start or confirm box fails this check.
    EXPECT_EQ(boxes.texts(), QStringList{kNoWords});
    EXPECT_FALSE(boxes.balloonShown);
    EXPECT_TRUE(results(pupil).isEmpty());
    // The exercise never began: the launcher judges no turn and calls nothing unfinished.
    EXPECT_TRUE(ModuleStart::Failed());
}

// The page_1_no_word_under_a_chest row puts its words before the bracketed headings, so no heading
// has a word after it. The headings_only rows have only bracketed entries.
INSTANTIATE_TEST_SUITE_P(Pages, EmptyWordList, ::testing::Values(
    EmptyRow{"page_1_no_word_under_a_chest", 1, u"klei trein [ei] [ij]"_s, maker<TExercise_1Form>()},
    EmptyRow{"page_1", 1, QString(), maker<TExercise_1Form>()},
    EmptyRow{"page_3", 3, QString(), maker<TExercise_3Form>()},
    EmptyRow{"page_4_headings_only", 4, u"[alleen] [koppen]"_s, maker<TExercise_4Form>()},
    EmptyRow{"page_5", 5, QString(), maker<TExercise_5Form>()},
    EmptyRow{"page_6", 6, QString(), maker<TExercise_6Form>()},
    EmptyRow{"page_7", 7, QString(), maker<TExercise_7Form>()},
    EmptyRow{"page_8", 8, QString(), maker<TExercise_8Form>()},
    EmptyRow{"page_8_headings_only", 8, u"[alleen] [koppen]"_s, maker<TExercise_8Form>()},
    EmptyRow{"page_9", 9, QString(), maker<TExercise_7Form>()},
    EmptyRow{"page_10_headings_only", 10, u"[alleen] [koppen]"_s, maker<TExercise_10Form>()},
    EmptyRow{"page_11", 11, QString(), maker<TExercise_11Form>()},
    EmptyRow{"page_12", 12, QString(), maker<TExercise_7Form>()},
    EmptyRow{"page_13_headings_only", 13, u"[aa] [ee]"_s, maker<TExercise_13Form>()},
    EmptyRow{"page_14", 14, QString(), maker<TExercise_7Form>()}),
    lx::test::RowName());

} // namespace
