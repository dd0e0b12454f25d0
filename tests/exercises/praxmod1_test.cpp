/*
 * Tests the two-chest sorting exercise. The two bracketed section names label the chests, and
 * words are picked up from cells and dropped into chest 1 or 2. The fixture's form() prepares the
 * pupil and must run before results(). cellOf() finds the first unplaced cell holding the word,
 * and sort() picks it up and then clicks chests in order, where 0 means the help button. The tests
 * follow a whole run to its results row, check the form's layout and picking-up rules, and show
 * that odd list shapes still let every offered word be placed.
 */
#include "tests/exercises/moduleform.h"
#include "exercises/praxmod_1/dllpraxmod_1.h"
#include "foundation/cells/wordbankcell.h"
#include "tests/support/rowname.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// The two-chest sorting form driven click by click on the demo school.
class TwoChests : public lx::test::ModuleFormTest
{
protected:
    // Prepares exercise 1 with a pass mark of 50, with or without voice, and stores the pupil for
    // results().
    std::unique_ptr<TExercise_1Form> form(const QString &words, bool useVoice = false)
    {
        pupil = prepare(1, words, useVoice, {{u"Ex1PercCorrect"_s, 50}});
        auto f = std::make_unique<TExercise_1Form>();
        f->SetPupilNo(pupil);
        return f;
    }
    // Matches CellWords exactly and skips placed cells. If nothing matches, it records a failure
    // and returns the first cell so the test goes on.
    static lx::cells::TWordBankCell *cellOf(TExercise_1Form &f, const QString &word)
    {
        for (int i = 0; i < f.CellWords.size(); ++i) {
            if (f.CellWords[i] == word && !f.Placed(i))
                return f.WordCells[i];
        }
        ADD_FAILURE() << "no open cell " << word.toStdString();
        return f.WordCells[0];
    }
    // Picks the word up and clicks the chests in turn ("?" presses "Zeg voor" in between).
    static void sort(TExercise_1Form &f, const QString &word, const QList<int> &chests)
    {
        f.PanelClick(cellOf(f, word));
        for (const int chest : chests) {
            if (chest == 0)
                f.btHelpExerciseClick();
            else
                f.KistClick(chest);
        }
    }
    int pupil = 0;
};

TEST_F(TwoChests, SectionsOnTheChestsAndAWholeRun)
{
    auto f = form(u"[ei] klei trein [ij] wijn pijl"_s);
    EXPECT_EQ(f->Panel10->CellText(), u"ei"_s);
    EXPECT_EQ(f->Panel11->CellText(), u"ij"_s);
    ASSERT_EQ(f->GetItemCount(), 4);
    QStringList onCells = f->CellWords;
    // Sorted before comparing so the check does not depend on the order of the cells.
    onCells.sort();
    EXPECT_EQ(onCells, (QStringList{u"klei"_s, u"pijl"_s, u"trein"_s, u"wijn"_s}));
    // Only four words are offered, so the fifth cell stays hidden.
    EXPECT_TRUE(f->WordCells[4]->isHidden());
    EXPECT_TRUE(f->HasStarted);
    EXPECT_TRUE(f->TextBalloon->CellText().startsWith(u"Dag Sanne.\n"_s));

    // Two of four words are right, 50 percent, which meets the pass mark of 50, so resultsOK is
    // true. Unlike the mouse-hole form, a wrong chest is reported by its heading ("{w}ei"), not by
    // the word.
    sort(*f, u"klei"_s, {1});
    sort(*f, u"wijn"_s, {1, 2});        // a wrong chest first: no nut
    sort(*f, u"trein"_s, {0, 1});       // "Zeg voor" first: no nut
    EXPECT_EQ(f->iReward, 1);
    sort(*f, u"pijl"_s, {2});
    ASSERT_TRUE(f->ResultsWritten);
    EXPECT_EQ(f->TextBalloon->CellText(), u"Je bent klaar met deze oefening, Sanne."_s);

    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 4);
    EXPECT_EQ(rows[0].correctCount, 2);
    EXPECT_EQ(rows[0].percCorrect, 50);
    EXPECT_TRUE(rows[0].resultsOK);
    EXPECT_EQ(rows[0].report.mid(1),
              (QStringList{u"{b}klei"_s, u"klei"_s, u"{b}wijn"_s, u"{w}ei"_s, u"wijn"_s, u"{b}trein"_s,
                           u"Bij het woord \"trein\" vraagt Sanne 1 keer om hulp."_s, u"trein"_s, u"{b}pijl"_s,
                           u"pijl"_s}));
}

// A clicking module: its ten nut cells along the bottom and no button for foreign letters.
TEST_F(TwoChests, TheFormIsBuiltWithTheModulesControls)
{
    // The ten reward cells run along the bottom: the first is 78 wide at x 12 and the second
    // starts at 92, so each step is 80 pixels.
    auto f = form(u"[ei] klei trein [ij] wijn pijl"_s);
    ASSERT_EQ(f->RewardCells.size(), 10);
    EXPECT_EQ(f->RewardCells[0]->geometry(), QRect(12, 629, 78, 65));
    EXPECT_EQ(f->RewardCells[1]->geometry().left(), 92);
    EXPECT_TRUE(f->btDia->isHidden());
}

// Help with nothing picked up shows a hint. A chest click with nothing picked up adds no report
// line, so ReportList keeps its one opening line. Only one word is held at a time, a placed word
// cannot be picked up again, and cDone counts placed words.
TEST_F(TwoChests, PickingUpRules)
{
    auto f = form(u"[ei] klei trein [ij] wijn pijl"_s);
    f->btHelpExerciseClick();
    EXPECT_EQ(f->TextBalloon->CellText().trimmed(), u"Klik eerst op een woord."_s);
    f->KistClick(1);  // nothing picked up: nothing happens
    EXPECT_EQ(f->ReportList.size(), 1);

    auto *klei = cellOf(*f, u"klei"_s);
    f->PanelClick(klei);
    EXPECT_EQ(f->CurrentItem(), u"klei"_s);
    f->PanelClick(cellOf(*f, u"wijn"_s));  // one word at a time
    EXPECT_EQ(f->CurrentItem(), u"klei"_s);
    f->KistClick(1);
    EXPECT_EQ(f->CurrentItem(), QString());
    f->PanelClick(klei);  // a placed word stays where it is
    EXPECT_EQ(f->CurrentItem(), QString());
    EXPECT_EQ(f->cDone, 1);
}

// One list case: the word list, the number of items expected, and the chest for each word.
struct ListRow
{
    const char *name;
    QString lines;
    int items;
    QList<std::pair<QString, int>> placings;  // every offered word and its chest
};

class SortingLists : public TwoChests, public ::testing::WithParamInterface<ListRow> {};

// Every word on a cell can be placed, whatever the shape of the list, so the run always ends.
TEST_P(SortingLists, EveryOfferedWordCanBePlaced)
{
    // Placings for words that are not on a cell are skipped, so a row can list every word. The
    // rows show that an empty first section still leaves its words for chest 2, that a word before
    // the first heading is not offered, that a third heading takes over chest 2 and drops the
    // second section's words, and that more than ten words give ten items.
    const ListRow row = GetParam();
    auto f = form(row.lines);
    ASSERT_EQ(f->GetItemCount(), row.items);
    for (const auto &[word, chest] : row.placings) {
        if (f->CellWords.contains(word))
            sort(*f, word, {chest});
    }
    EXPECT_TRUE(f->ResultsWritten);
    EXPECT_EQ(f->cCorrect, row.items);
}

INSTANTIATE_TEST_SUITE_P(Rows, SortingLists, ::testing::Values(
    ListRow{"EmptyFirstSection", u"[ei] [ij] wijn pijl"_s, 2, {{u"wijn"_s, 2}, {u"pijl"_s, 2}}},
    ListRow{"WordBeforeTheFirstHeading", u"klei [ei] trein [ij] wijn"_s, 2, {{u"trein"_s, 1}, {u"wijn"_s, 2}}},
    ListRow{"ThirdHeading", u"[ei] klei [ij] wijn [ui] huis"_s, 2, {{u"klei"_s, 1}, {u"huis"_s, 2}}},
    ListRow{"MoreThanTenWords", u"[aa] kaas maan raam taak haan baan [oo] boom boot rook kool roos hoop"_s, 10,
            {{u"kaas"_s, 1}, {u"maan"_s, 1}, {u"raam"_s, 1}, {u"taak"_s, 1}, {u"haan"_s, 1}, {u"baan"_s, 1},
             {u"boom"_s, 2}, {u"boot"_s, 2}, {u"rook"_s, 2}, {u"kool"_s, 2}, {u"roos"_s, 2}, {u"hoop"_s, 2}}}),
    lx::test::RowName());

// With voice, a cell shows only its picture and the repeat button is visible.
TEST_F(TwoChests, WithSpeechTheCellsShowOnlyAPicture)
{
    auto f = form(u"[ei] klei [ij] wijn"_s, true);
    EXPECT_FALSE(f->WordCells[0]->TextVisible());
    EXPECT_TRUE(f->WordCells[0]->ImageVisible());
    EXPECT_FALSE(f->btRepeat->isHidden());
}

} // namespace
