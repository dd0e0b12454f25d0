/*
 * Tests the mouse-hole sorting exercise. Words are picked up from boxes and clicked into one of
 * three holes, whose headings come from the bracketed section names in the word list. The
 * fixture's form() prepares the pupil and must run before results(). boxOf() finds the first
 * unplaced box holding the word, and sort() picks that box up and then clicks holes in order,
 * where 0 means the help button. The parameter rows fix how headings and words map to holes, and
 * the other tests follow whole runs to their results row and report.
 */
#include "tests/exercises/moduleform.h"
#include "exercises/praxmod_13/dllpraxmod_13.h"
#include "foundation/cells/wordbankcell.h"
#include "tests/support/rowname.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// The mouse-hole sorting form driven click by click on the demo school.
class MouseHoles : public lx::test::ModuleFormTest
{
protected:
    // Prepares exercise 13 with a pass mark of 50, with or without voice, and stores the pupil for
    // results().
    std::unique_ptr<TExercise_13Form> form(const QString &words, bool useVoice = false)
    {
        pupil = prepare(13, words, useVoice, {{u"Ex13PercCorrect"_s, 50}});
        auto f = std::make_unique<TExercise_13Form>();
        f->SetPupilNo(pupil);
        return f;
    }
    // Matches CellWords exactly and skips placed boxes, so a repeated word finds its next open
    // box. If nothing matches, it records a failure and returns the first box so the test goes on
    // without a null pointer.
    static lx::cells::TWordBankCell *boxOf(TExercise_13Form &f, const QString &word)
    {
        for (int i = 0; i < f.CellWords.size(); ++i) {
            if (f.CellWords[i] == word && !f.Placed(i))
                return f.Boxes[i];
        }
        ADD_FAILURE() << "no open box " << word.toStdString();
        return f.Boxes[0];
    }
    // Picks the word up and clicks the holes in turn (0 presses "Zeg voor" in between).
    static void sort(TExercise_13Form &f, const QString &word, const QList<int> &holes)
    {
        f.HotSpotClick(boxOf(f, word));
        // Hole numbers are 1-based: hole n is Holes[n - 1].
        for (const int hole : holes) {
            if (hole == 0)
                f.btHelpExerciseClick();
            else
                f.MouseClick(f.Holes[hole - 1]);
        }
    }
    // The headings of the three holes in order; a hole without a section gives an empty string.
    static QStringList headings(TExercise_13Form &f)
    {
        return {f.Holes[0]->CellText(), f.Holes[1]->CellText(), f.Holes[2]->CellText()};
    }
    int pupil = 0;
};

// "maan" placed after a wrong hole and "been" placed after help both earn no cup; "boom" placed
// right earns one. That is 1 of 3 right, 33 percent, under the pass mark of 50, so resultsOK is
// false.
TEST_F(MouseHoles, ThreeSectionsAWholeRunAndItsReport)
{
    auto f = form(u"[aa] maan [ee] been [oo] boom"_s);
    EXPECT_EQ(headings(*f), (QStringList{u"aa"_s, u"ee"_s, u"oo"_s}));
    EXPECT_EQ(f->Holes[2]->CellID(), u"mouse3"_s);
    ASSERT_EQ(f->GetItemCount(), 3);
    EXPECT_TRUE(f->Boxes[3]->isHidden());
    EXPECT_TRUE(f->HasStarted);  // no start click
    EXPECT_EQ(f->TextBalloon->CellText(), u"Klik op vakje onderaan. Klik dan het goede gat."_s);

    f->MouseClick(f->Holes[0]);  // no box picked up: nothing
    sort(*f, u"maan"_s, {2, 1});   // a wrong hole first: no cup
    sort(*f, u"been"_s, {0, 2});   // "Zeg voor" first: no cup
    EXPECT_EQ(f->iReward, 0);
    sort(*f, u"boom"_s, {3});
    ASSERT_TRUE(f->ResultsWritten);
    EXPECT_EQ(f->iReward, 1);
    EXPECT_EQ(f->TextBalloon->CellText(), u"Je bent klaar met deze oefening."_s);

    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 3);
    EXPECT_EQ(rows[0].correctCount, 1);
    EXPECT_EQ(rows[0].percCorrect, 33);
    EXPECT_FALSE(rows[0].resultsOK);
    // A wrong hole names the word, not the heading; a right one names the word too.
    EXPECT_EQ(rows[0].report.mid(1),
              (QStringList{u"{b}maan"_s, u"{w}maan"_s, u"maan"_s, u"{b}been"_s,
                           u"Bij het woord \"been\" vraagt Sanne 1 keer om hulp."_s, u"been"_s, u"{b}boom"_s,
                           u"boom"_s}));
}

// One heading case: the word list, the three headings expected, and for each word the hole
// GetCorrectChest should return.
struct SectionRow
{
    const char *name;
    const char *list;
    QStringList headings;
    std::map<QString, int> holeOf;  // 0: the word is not offered
};

class Sections : public MouseHoles, public ::testing::WithParamInterface<SectionRow> {};

// For each word, the hole must match, and the word must be on a box exactly when it has a hole.
// The box check ignores case because the row looks up "BEEN" for "been". The rows show that a
// fourth heading takes over the third hole and drops the third section's words, and that words
// before the first heading are not offered.
TEST_P(Sections, HeadingsOnTheHolesAndTheHoleOfEachWord)
{
    const SectionRow row = GetParam();
    auto f = form(QString::fromUtf8(row.list));
    EXPECT_EQ(headings(*f), row.headings);
    for (const auto &[word, hole] : row.holeOf) {
        SCOPED_TRACE(word.toStdString());
        EXPECT_EQ(f->Sorting.GetCorrectChest(word), hole);
        EXPECT_EQ(f->CellWords.contains(word, Qt::CaseInsensitive), hole != 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Sections, ::testing::Values(
    SectionRow{"TwoSectionsLeaveTheThirdHoleEmpty", "[aa] maan haas [ee] been", {u"aa"_s, u"ee"_s, QString()},
               {{u"maan"_s, 1}, {u"haas"_s, 1}, {u"been"_s, 2}}},
    SectionRow{"EmptySectionKeepsNoWords", "[aa] [ee] been steen [oo] boom", {u"aa"_s, u"ee"_s, u"oo"_s},
               {{u"been"_s, 2}, {u"steen"_s, 2}, {u"boom"_s, 3}}},
    SectionRow{"FourthHeadingRestartsTheThirdHole", "[aa] maan [ee] been [oo] boom [ui] huis",
               {u"aa"_s, u"ee"_s, u"ui"_s}, {{u"maan"_s, 1}, {u"been"_s, 2}, {u"boom"_s, 0}, {u"huis"_s, 3}}},
    SectionRow{"WordsBeforeTheFirstHeadingHaveNoHole", "raam [aa] maan", {u"aa"_s, QString(), QString()},
               {{u"raam"_s, 0}, {u"maan"_s, 1}}},
    SectionRow{"CaseIsIgnored", "[aa] Maan [ee] been", {u"aa"_s, u"ee"_s, QString()},
               {{u"maan"_s, 1}, {u"BEEN"_s, 2}}}),
    lx::test::RowName());

// Twelve words over three sections show twelve cups. Each word is sorted straight into its right
// hole, and the loop stops once results are written. Twelve right gives 100 percent.
TEST_F(MouseHoles, TwelveRightWordsFillEveryCupAndTheRowStartsAgain)
{
    auto f = form(u"[aa] maan schaap kaas haas [ee] been steen beer veer [oo] boom rook boot hoop"_s);
    ASSERT_EQ(f->GetItemCount(), 12);
    f->show();
    int shown = 0;
    for (auto *cup : f->RewardCells)
        shown += cup->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 12);
    const QStringList words = f->CellWords;
    for (const QString &word : words) {
        if (f->ResultsWritten)
            break;
        sort(*f, word, {f->Sorting.GetCorrectChest(word)});
    }
    ASSERT_TRUE(f->ResultsWritten);
    EXPECT_EQ(f->cCorrect, 12);
    EXPECT_EQ(f->iReward, 12);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].correctCount, 12);
    EXPECT_EQ(rows[0].percCorrect, 100);
}

// With voice, a box hides its text until the word is placed, and the repeat button is shown. The
// help click with nothing picked up changes nothing.
TEST_F(MouseHoles, WithSpeechTheBoxesShowAPictureUntilPlaced)
{
    auto f = form(u"[aa] maan [ee] been"_s, true);
    auto *box = boxOf(*f, u"maan"_s);
    EXPECT_FALSE(box->TextVisible());
    f->btHelpExerciseClick();  // nothing picked up: nothing happens
    sort(*f, u"maan"_s, {1});
    EXPECT_TRUE(box->TextVisible());
    EXPECT_FALSE(f->btRepeat->isHidden());
}

} // namespace
