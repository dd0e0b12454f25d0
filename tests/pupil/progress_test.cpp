/*
 * Drives the pupil's progress window against a small school built anew for each test: a folder of
 * twelve levels, one pupil, her settings naming her current level, and results stored as turns.
 * Each test fills the rows through the fixture's settings() and turn() helpers, then calls
 * SetPupilNo on a fresh TPupilProgressForm, which reads them. The chart checks need the form shown
 * and exposed first; the advice text is already there after SetPupilNo. The clock is fixed at 4
 * March 2026, 10:00, so every dated row is read against a known day.
 */
#include "tests/support/schoolfixture.h"

#include "foundation/reports/groupreport.h"
#include "foundation/settings/settings.h"
#include "platform/base/clock.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/errorform.h"
#include "pupil/launcher/pupilprogress.h"
#include "tests/support/rowname.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::pupil::TPupilProgressForm;

namespace {

// A folder of twelve levels (pages 1 to 12); Sanne is at the level of page `current`.
class ProgressView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // The wrapper stops SetUp when the install fails, so no rows are built on a missing
        // school.
        ASSERT_NO_FATAL_FAILURE(lx::test::InstallEmptySchool(m_root.path()));
        rows = std::make_unique<lx::test::SchoolRows>(m_root.path() + u"/lxnet3"_s);
        lx::Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        const int group = rows->AddGroup(u"Groep 4"_s);
        folder = rows->AddFolder(u"Map groep 4"_s);
        // Ids are kept in page order, so page p is exercises.at(p - 1), which settings() and
        // turn() rely on.
        for (int page = 1; page <= 12; ++page)
            exercises << rows->AddExercise(folder, page, u"Niveau %1"_s.arg(page));
        sanne = rows->AddPupil(group, u"Sanne"_s, u"de"_s, u"Vries"_s);
    }
    void TearDown() override
    {
        // The rows go before the default session is made inactive; m_root removes the folder only
        // later, when the fixture is destroyed.
        rows.reset();
        lx::db::TSession::Default().SetActive(false);
        lx::Clock::setSource({});
    }

    // currentPage (1 to 12) picks Sanne's current level, and 80 is the norm; personalWords holds
    // her difficult words, one "|"-separated entry per line.
    void settings(int currentPage, const QString &personalWords = {})
    {
        rows->AddSettings(sanne, folder, exercises.at(currentPage - 1), 80, personalWords);
    }
    // Every turn has 14 items, of which `correct` were right, and ok is the stored pass flag; the
    // title repeats the page, so page 3 gives "3. Niveau 3".
    int turn(int page, int correct = 14, bool ok = true, const QString &report = {})
    {
        return rows->AddResult(sanne, folder, exercises.at(page - 1), u"%1. Niveau %1"_s.arg(page), 14, correct, ok,
                               report);
    }
    // Only visible markers count, so markers the form keeps hidden are not taken for points.
    QList<int> shownMarkers(TPupilProgressForm &form)
    {
        QList<int> tags;
        for (QFrame *marker : form.Markers) {
            if (marker->isVisible())
                tags << marker->property("Tag").toInt();
        }
        return tags;
    }
    QString advice(TPupilProgressForm &form) { return form.RichEdit1->toPlainText(); }

    std::unique_ptr<lx::test::SchoolRows> rows;
    int folder = 0;
    QList<int> exercises;
    int sanne = 0;

private:
    QTemporaryDir m_root;
};

struct CountRow
{
    const char *name;
    int turns;
    const char *title;
    int points;
};

// gtest prints a parameter through PrintTo, so a failing row is named rather than dumped as bytes.
void PrintTo(const CountRow &row, std::ostream *os) { *os << row.name; }

class ProgressTurns : public ProgressView, public ::testing::WithParamInterface<CountRow>
{};

TEST_P(ProgressTurns, ChartShowsTheLastNineTurnsAndTheNextLevel)
{
    const CountRow &row = GetParam();
    settings(12);
    // Turns cycle through pages 1 to 11 and never reach 12, so the level 12 set above can only be
    // the next-level point. With twelve turns the newest, i = 11, is page 1, and the values end 1,
    // 12.
    for (int i = 0; i < row.turns; ++i)
        turn(i % 11 + 1);
    TPupilProgressForm form;
    form.SetPupilNo(sanne);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.lbTitleGraph->text(), QString::fromUtf8(row.title));
    EXPECT_EQ(form.Values().size(), row.points);
    EXPECT_EQ(shownMarkers(form).size(), row.points);
    if (row.turns > 0) {
        EXPECT_TRUE(form.HasNextLevel());
        EXPECT_EQ(form.Values().last(), 12);
        // The turn before the next level is the newest one.
        EXPECT_EQ(form.Values().at(form.Values().size() - 2), (row.turns - 1) % 11 + 1);
    } else {
        EXPECT_TRUE(advice(form).contains(u"Je hebt nog niet gewerkt. Ik kan dus nog niks zeggen."_s));
        EXPECT_FALSE(form.Bevel11->isVisible());
    }
}

// One turn gives two points, the turn and the next level. From ten turns on, the chart keeps ten
// points: the nine newest turns plus the next level.
INSTANTIATE_TEST_SUITE_P(
    Counts, ProgressTurns,
    ::testing::Values(CountRow{"None", 0, "Je hebt nog niet geoefend.", 0},
                      CountRow{"One", 1, "Je laatste niveau.", 2},
                      CountRow{"Nine", 9, "Je laatste 9 niveaus.", 10},
                      CountRow{"Ten", 10, "Je laatste 10 niveaus.", 10},
                      CountRow{"Twelve", 12, "Je laatste 10 niveaus.", 10}),
    lx::test::RowName());

TEST_F(ProgressView, ScaleAndPointsFollowTheValues)
{
    settings(6);
    turn(1);
    turn(3);
    turn(5);
    TPupilProgressForm form;
    form.SetPupilNo(sanne);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // These are the three turns' pages, followed by the current level 6.
    EXPECT_EQ(form.Values(), (QList<int>{1, 3, 5, 6}));
    const lx::pupil::TChartScale scale = form.Scale();
    EXPECT_EQ(scale.step, 10);
    EXPECT_EQ(scale.top, 10);
    EXPECT_EQ(scale.lines, 1);
    EXPECT_EQ(scale.pixelsPerLine, 227);
    const int height = form.PaintBox1->height();
    EXPECT_TRUE(form.ScaleLabels.at(0)->isVisible());
    EXPECT_EQ(form.ScaleLabels.at(1)->text(), u"10"_s);
    EXPECT_EQ(form.ScaleLabels.at(1)->y(), height - 227 - 6);
    EXPECT_EQ(form.GridLines.at(1)->y(), height - 227 - 1);
    EXPECT_FALSE(form.GridLines.at(2)->isVisible());
    EXPECT_TRUE(form.Bevel11->isVisible());
    for (int i = 0; i < 4; ++i) {
        // A marker's top lies 11 pixels above the height that scale.Y gives for its value; the
        // streamed index names the failing marker.
        EXPECT_EQ(form.Markers.at(i)->y(), height - scale.Y(form.Values().at(i)) - 10 - 1) << i;
        EXPECT_EQ(form.Markers.at(i)->toolTip(), QString::number(form.Values().at(i)));
    }

    // Covered and shown again, the line still runs through the points: the paint box is black
    // half-way between the first two markers.
    form.hide();
    // Shown again after hiding, the box must be painted anew with the line still running through
    // the markers.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage box = form.PaintBox1->grab().toImage();
    const QPoint a = form.Markers.at(0)->geometry().center() - form.PaintBox1->pos();
    const QPoint b = form.Markers.at(1)->geometry().center() - form.PaintBox1->pos();
    // The midpoint of the two marker centres, both taken in the paint box's own coordinates.
    const QPoint middle = (a + b) / 2;
    bool black = false;
    // Three pixels in a column around the midpoint, so a line one pixel off still counts; a gray
    // below 100 counts as black.
    for (int dy = -1; dy <= 1; ++dy)
        black = black || qGray(box.pixel(middle.x(), middle.y() + dy)) < 100;
    EXPECT_TRUE(black);
}

TEST_F(ProgressView, MarkerClickShowsThatTurnsMistakesAndTheLastOneTellsAboutNextTime)
{
    settings(3);
    turn(1, 12, true, u"{h}Niveau 1 - 1-3-2026\r\n{b}hond\r\n{w}hont\r\n{b}paard\r\n{w}[2]paart\r\n"_s);
    turn(2, 14, true, u"{h}Niveau 2 - 2-3-2026\r\n{b}boom\r\n"_s);
    TPupilProgressForm form;
    form.SetPupilNo(sanne);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Collects the texts of the message boxes shown while it exists; none are expected before the
    // third click.
    lx::ui::ScriptedBoxes boxes;

    QTest::mouseClick(form.Markers.at(0), Qt::LeftButton);
    ASSERT_NE(form.ErrorForm, nullptr);
    EXPECT_TRUE(form.ErrorForm->isVisible());
    EXPECT_EQ(form.ErrorForm->windowTitle(), u"Foutenoverzicht"_s);
    // The turn's title comes first, then only the {w} lines with their [2] prefix dropped, then
    // the correct count; the {h} and {b} lines stay out.
    EXPECT_EQ(form.ErrorForm->Memo1->toPlainText(), u"1. Niveau 1\nhont\npaart\nJe hebt 12 opdrachten goed."_s);

    QTest::mouseClick(form.Markers.at(1), Qt::LeftButton);
    EXPECT_EQ(form.ErrorForm->Memo1->toPlainText(), u"2. Niveau 2\nJe hebt 14 opdrachten goed."_s);

    EXPECT_TRUE(boxes.texts().isEmpty());
    // The third marker is the next level, 3. It has no turn to show, so a message box speaks
    // instead of the error form.
    QTest::mouseClick(form.Markers.at(2), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{u"Volgende keer ga je op dit niveau aan het werk, daar kan ik dus nog niks "
                                         u"over vertellen."_s});
}

TEST_F(ProgressView, AdviceJudgesTheTurnsAndListsTheRecentDifficultWords)
{
    // The words are dated around the fixed 4 March: band (4 February) is listed, while oud (3
    // February) and boom (31 February, no such day) are not. The listed order, band, rand, hond,
    // is not the order of these lines.
    settings(4, u"1|hond|1-3-2026|hont|1|\r\n4|band|4-2-2026|bant|4|\r\n9|oud|3-2-2026|out|9|\r\n"
                u"2|boom|31-2-2026|bom|2|\r\n3|rand|3-3-2026|rant|3|\r\n"_s);
    for (int i = 0; i < 8; ++i)
        turn(i % 3 + 1, 14, i < 7);
    TPupilProgressForm form;
    form.SetPupilNo(sanne);
    EXPECT_EQ(advice(form),
              u"Sanne de Vries\n"
              u"Je hebt de laatste 8 beurten 7 niveaus voldoende gemaakt. \n"
              u"Je vindt de meeste woorden die we oefenen niet moeilijk, Sanne. \n\n"
              u"Deze woorden vind je moeilijk:\n"
              u"  band\n  rand\n  hond\n\n\n"_s);
}

// Dictation turns pass by the pupil's norm, and only with items: a norm of 0 does not make a
// turn without a single word a passed level.
struct DictationRow
{
    const char *name;
    int items;
    int correct;
    int norm;
    int passed; // of 8 turns
};

void PrintTo(const DictationRow &row, std::ostream *os) { *os << row.name; }

class ProgressDictation : public ProgressView, public ::testing::WithParamInterface<DictationRow> {};

TEST_P(ProgressDictation, TurnsPassByTheNormAndOnlyWithItems)
{
    const DictationRow row = GetParam();
    // exercises.at(3) is page 4, the current level; row.norm stands where settings() passes 80.
    rows->AddSettings(sanne, folder, exercises.at(3), row.norm);
    // Every result is stored as not passed, so the count rests on the items, the correct answers
    // and the norm: 9 of 10 meets a norm of 90, and 8 of 10 does not.
    for (int i = 0; i < 8; ++i)
        rows->AddResult(sanne, folder, exercises.at(i % 3), u"%1. Typ het woord dat de juffrouw zegt"_s.arg(i % 3 + 1),
                        row.items, row.correct, false, {});
    TPupilProgressForm form;
    form.SetPupilNo(sanne);
    EXPECT_TRUE(advice(form).contains(u"Je hebt de laatste 8 beurten "_s + Reports::PassedLevelsText(row.passed)))
        << advice(form).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ProgressDictation, ::testing::Values(
    DictationRow{"NoItemsNormZero", 0, 0, 0, 0},
    DictationRow{"AllRightNormZero", 10, 10, 0, 8},
    DictationRow{"NineOfTenNormNinety", 10, 9, 90, 8},
    DictationRow{"EightOfTenNormNinety", 10, 8, 90, 0}),
    lx::test::RowName());

TEST_F(ProgressView, OneTurnAndALockedPupil)
{
    settings(2);
    turn(1, 6, false);
    {
        TPupilProgressForm form;
        form.SetPupilNo(sanne);
        EXPECT_EQ(advice(form), u"Sanne de Vries\nJe vond de eerste oefening moeilijk. \n\n"_s);
    }
    // A second session opens the pupils table and holds Sanne's row in edit while the next form
    // reads her.
    lx::db::TSession manager(u"manager"_s);
    SetUpDatabases(XDos::MainDir(), manager);
    lx::db::TTable pupils(Aliases::Central, u"pupils"_s);
    pupils.SetSession(manager);
    pupils.Open();
    ASSERT_TRUE(pupils.Locate(u"PupilNo"_s, sanne));
    pupils.Edit();
    {
        TPupilProgressForm form;
        form.SetPupilNo(sanne);
        EXPECT_EQ(advice(form), u"Er is iemand aan het werk aan jou instellingen."_s);
    }
    // Cancelling, closing and deactivating the session release the row before TearDown runs.
    pupils.Cancel();
    pupils.Close();
    manager.SetActive(false);
}

} // namespace
