/*
 * Checks TWordBankCell alone and on forms. It covers stored defaults, the text setter's trimming
 * and bracket removal, the kept original text, item and visibility rules, and picture loading with
 * stretching. It also covers lookups by ID and tag among siblings of one parent, and caret
 * blinking driven by fake timers and drawn in XOR. Hover, click and mouse-up behaviour is
 * exercised on a shown form with QTest mouse events, where the cell's own script blocks run on
 * enter and leave.
 */
#include "celltestsupport.h"

#include "foundation/cells/wordbankcell.h"
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::cells;
using namespace lx::cells::test;

TEST(WordBankCell, NewCellStartsWithTheStoredDefaults)
{
    TWordBankCell cell;
    // A fresh cell with no parent, so every value here comes from the cell's own construction.
    EXPECT_EQ(cell.geometry(), QRect(50, 50, 75, 50));
    EXPECT_EQ(cell.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(cell.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(cell.CellID().isEmpty());
    EXPECT_EQ(cell.BackColor(), 0xFFFFFF);
    EXPECT_EQ(cell.LineColor(), 0x000000);
    EXPECT_EQ(cell.LineWidth(), 1);
    EXPECT_EQ(cell.TextAlign(), taTopLeft);
    EXPECT_EQ(cell.ImageAlign(), iaCenterCenter);
    EXPECT_TRUE(cell.TransparentPicture());
    EXPECT_EQ(cell.ProgressBarMax(), 10);
    EXPECT_EQ(cell.MoveSpeed(), 5);
    EXPECT_EQ(cell.MoveStep(), 3);
    EXPECT_EQ(cell.TrackLineColor(), 0x0000FF);
    EXPECT_TRUE(cell.PermanentTrackLine());
    EXPECT_EQ(cell.Interval(), 1000);
    EXPECT_EQ(cell.DragStep, 8);
}

struct CellTextRow
{
    const char16_t *value;
    const char16_t *shown;
};

class CellTextSetter : public ::testing::TestWithParam<CellTextRow>
{};

TEST_P(CellTextSetter, TrimsAndDropsTheBracketedPart)
{
    TWordBankCell cell;
    cell.SetCellText(QString::fromUtf16(GetParam().value));
    EXPECT_EQ(cell.CellText(), QString::fromUtf16(GetParam().shown));
}

// Rows show that the text is trimmed first and then only the first "[...]" pair is cut. "  een
// [gat]  " trims to "een [gat]" and loses "[gat]", leaving "een " with its space. An unmatched
// "[", or "]" before "[", leaves the text whole.
INSTANTIATE_TEST_SUITE_P(Rows, CellTextSetter, ::testing::Values(
    CellTextRow{u"ik [loop] thuis", u"ik  thuis"},
    CellTextRow{u"  huis  ", u"huis"},
    CellTextRow{u"[gat]", u""},
    CellTextRow{u"  een [gat]  ", u"een "},
    CellTextRow{u"open [zonder slot", u"open [zonder slot"},
    CellTextRow{u"eerst ] dan [", u"eerst ] dan ["},
    CellTextRow{u"a [b] c [d] e", u"a  c [d] e"},
    CellTextRow{u"één [twee] drie", u"één  drie"}),
    lx::test::NamedBy(&CellTextRow::value));

TEST(WordBankCell, FirstTextEverSetStaysTheOriginal)
{
    TWordBankCell cell;
    // The original keeps the brackets and is trimmed; the second text changes only CellText.
    cell.SetCellText(u" ik [loop] thuis "_s);
    cell.SetCellText(u"iets anders"_s);
    EXPECT_EQ(cell.OrgCellText(), u"ik [loop] thuis"_s);
    EXPECT_EQ(cell.CellText(), u"iets anders"_s);
}

TEST(WordBankCell, ItemsAreKeptWhenAnEmptyListIsAssigned)
{
    TWordBankCell cell;
    cell.SetItems({u"a"_s, u"b"_s});
    // An empty list is ignored rather than clearing the items.
    cell.SetItems({});
    EXPECT_EQ(cell.Items(), QStringList({u"a"_s, u"b"_s}));
}

TEST(WordBankCell, CellVisibleAlsoHidesTheControl)
{
    auto form = makeForm();
    auto *cell = new TWordBankCell(form.get());
    // The form is shown so isVisible reflects the cell's own state.
    form->show();
    cell->SetCellVisible(false);
    EXPECT_FALSE(cell->isVisible());
    cell->SetCellVisible(true);
    EXPECT_TRUE(cell->isVisible());
}

TEST(WordBankCell, MissingPictureFileLeavesThePicture)
{
    TWordBankCell cell;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    cell.SetPicture(picture);
    // The name is stored even though loading fails, and the earlier picture stays.
    cell.SetImageFileName(u"/nonexistent/plaatje.bmp"_s);
    EXPECT_EQ(cell.ImageFileName(), u"/nonexistent/plaatje.bmp"_s);
    EXPECT_EQ(cell.Picture().size(), QSize(4, 4));
}

TEST(WordBankCell, StretchCellTakesThePictureAndTheFrame)
{
    TWordBankCell cell;
    cell.SetLineWidth(3);
    cell.SetStretchCell(true);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    cell.SetPicture(picture);
    // Stretched size is the picture plus the frame on both sides: 30+2×3 is 36 and 20+2×3 is 26,
    // with the position kept.
    EXPECT_EQ(cell.size(), QSize(36, 26));
    EXPECT_EQ(cell.pos(), QPoint(50, 50));

    cell.SetLineStyle(psDash);
    // With a dashed line the frame counts one pixel per side: 30+2 is 32.
    EXPECT_EQ(cell.size(), QSize(32, 22));

    // Sized anew by its form, a stretched cell goes back to its picture.
    auto form = makeForm();
    cell.setParent(form.get());
    form->show();
    cell.setGeometry(10, 10, 100, 100);
    // The form's geometry keeps only its origin; the size goes back to the picture.
    EXPECT_EQ(cell.geometry(), QRect(10, 10, 32, 22));
    cell.setParent(nullptr);

    TWordBankCell ignoring;
    ignoring.SetIgnoreXYWH(true);
    ignoring.SetStretchCell(true);
    ignoring.SetPicture(picture);
    // With IgnoreXYWH set, stretching leaves the default 75×50 size.
    EXPECT_EQ(ignoring.size(), QSize(75, 50));
}

// ---------------------------------------------------------------- lookups

class CellLookups : public ::testing::Test
{
protected:
    // Creation order sets the child order: a cell with no ID and tag 1, then "Stop" and "stop",
    // both with tag 2.
    void SetUp() override
    {
        form = makeForm();
        first = new TWordBankCell(form.get());
        first->SetTag(1);
        named = new TWordBankCell(form.get());
        named->SetCellID(u"Stop"_s);
        named->SetTag(2);
        twin = new TWordBankCell(form.get());
        twin->SetCellID(u"stop"_s);
        twin->SetTag(2);
    }

    std::unique_ptr<QWidget> form;
    TWordBankCell *first = nullptr;
    TWordBankCell *named = nullptr;
    TWordBankCell *twin = nullptr;
};

TEST_F(CellLookups, FindCellByIDIgnoresCaseAndTakesTheFirst)
{
    // IDs match regardless of case and the first sibling wins, so twin finds named. An empty ID
    // finds the cell with no ID.
    EXPECT_EQ(twin->FindCellByID(u"STOP"_s), named);
    EXPECT_EQ(named->FindCellByID(QString()), first);
    EXPECT_EQ(named->FindCellByID(u"help"_s), nullptr);
}

TEST_F(CellLookups, FindCellByIDSearchesAnotherParentWhenGiven)
{
    auto other = makeForm();
    auto *elsewhere = new TWordBankCell(other.get());
    elsewhere->SetCellID(u"help"_s);
    // Given another parent, only that parent's children are searched; a cell without a parent
    // finds nothing, not even for an empty ID.
    EXPECT_EQ(first->FindCellByID(u"help"_s, other.get()), elsewhere);
    EXPECT_EQ(first->FindCellByID(u"help"_s), nullptr);

    TWordBankCell orphan;
    EXPECT_EQ(orphan.FindCellByID(QString()), nullptr);
}

TEST_F(CellLookups, FindCellByTagTakesTheFirstWithThatTag)
{
    EXPECT_EQ(first->FindCellByTag(2), named);
    EXPECT_EQ(first->FindCellByTag(1), first);
    EXPECT_EQ(first->FindCellByTag(9), nullptr);
}

TEST_F(CellLookups, FirstInputCellIsTheOneEnteringText)
{
    // Fake timers are needed because starting text entry starts the caret timer.
    FakeTimers timers;
    EXPECT_EQ(first->GetFirstInputCell(), nullptr);
    twin->SetTextInputCell(true);
    twin->StartEnteringText();
    named->StartEnteringText(); // entering, but no input cell
    // Only a cell that is both a text input cell and entering text counts.
    EXPECT_EQ(first->GetFirstInputCell(), twin);
}

// ---------------------------------------------------------------- caret

TEST(WordBankCellCaret, BlinksOnItsTimerAndStops)
{
    FakeTimers timers;
    auto form = makeForm();
    auto *cell = new TWordBankCell(form.get());
    cell->StartEnteringText();
    ASSERT_NE(caretTimer(*cell), nullptr);
    // The caret blinks at 500 ms: the first tick shows it and the next hides it. Ending entry
    // removes the timer altogether.
    EXPECT_EQ(caretTimer(*cell)->Interval(), 500);
    EXPECT_TRUE(cell->IsEnteringText);
    caretTimer(*cell)->Fire();
    EXPECT_TRUE(cell->IsCursorVisible);
    caretTimer(*cell)->Fire();
    EXPECT_FALSE(cell->IsCursorVisible);
    cell->EndEnteringText();
    EXPECT_FALSE(cell->IsEnteringText);
    EXPECT_EQ(cell->CaretTimer(), nullptr);
}

TEST(WordBankCellCaret, DisabledCellDoesNotStart)
{
    FakeTimers timers;
    TWordBankCell cell;
    cell.setEnabled(false);
    cell.StartEnteringText();
    EXPECT_FALSE(cell.IsEnteringText);
}

TEST(WordBankCellCaret, CaretIsDrawnAfterTheTextInXor)
{
    FakeTimers timers;
    auto form = makeForm(200, 100, Qt::white);
    auto *cell = new TWordBankCell(form.get());
    // White frame on a white form, so the only black pixels are the text ink.
    cell->setGeometry(0, 0, 200, 100);
    cell->setFont(crispFont());
    cell->SetTextAlign(taCenterLeft);
    cell->SetLineColor(0xFFFFFF);
    cell->SetCellText(u"huis"_s);
    render(*form);
    // The bounding box of the text alone, taken before the caret ever shows.
    const QRect before = boundsOf(render(*form), Qt::black);

    cell->StartEnteringText();
    caretTimer(*cell)->Fire();
    const QImage image = render(*form);
    // White on white in XOR gives black: a two-pixel line just left of XCursor.
    const int x = cell->XCursor;
    const int y = cell->YCursor + 2;
    EXPECT_EQ(image.pixelColor(x - 1, y), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::black));
    // The caret stands past the text's right edge, give or take its two-pixel width.
    EXPECT_GT(x, before.right() - 2);

    caretTimer(*cell)->Fire();
    // Drawing in XOR again erases the caret, leaving exactly the text's black pixels.
    EXPECT_EQ(boundsOf(render(*form), Qt::black), before);
}

TEST(WordBankCellCaret, CaretOfAGapTextStandsAfterTheTypedPart)
{
    auto form = makeForm();
    auto *cell = new TWordBankCell(form.get());
    cell->setGeometry(0, 0, 300, 50);
    cell->SetTextAlign(taCenterLeft);
    cell->SetCellText(u"ik [loop] thuis"_s);
    cell->TextInput = u"lo"_s;
    render(*form);
    const QFontMetrics metrics(cell->font());
    // The caret follows the text before the gap plus what was typed, "ik lo", one pixel in from
    // the left.
    EXPECT_EQ(cell->XCursor, 1 + metrics.horizontalAdvance(u"ik lo"_s));
}

// ---------------------------------------------------------------- hover scripts on a real widget

class HoverScript : public ::testing::Test
{
protected:
    // Two script blocks, for entering and leaving, separated by an empty line. The form is shown
    // and exposed, and the mouse is parked outside the button so the first move onto it counts as
    // entering.
    void SetUp() override
    {
        form = makeForm();
        button = new TWordBankCell(form.get());
        button->setGeometry(20, 20, 100, 40);
        button->SetLineColor(0xFFBD35);
        button->SetScript({u"onmouseenter;"_s, u"ThisCell.LineColor:=$00C48400;"_s, u"end;"_s, QString(),
                           u"onmouseleave;"_s, u"ThisCell.LineColor:=$00FFBD35;"_s, u"end;"_s});
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QTest::mouseMove(form.get(), QPoint(300, 250));
    }

    std::unique_ptr<QWidget> form;
    TWordBankCell *button = nullptr;
};

TEST_F(HoverScript, FrameDarkensWhileTheMouseIsOver)
{
    int entered = 0;
    button->OnMouseEnter = [&](TWordBankCell *sender) {
        EXPECT_EQ(sender, button);
        ++entered;
    };
    QTest::mouseMove(form.get(), QPoint(60, 40));
    EXPECT_EQ(button->LineColor(), 0xC48400);
    EXPECT_EQ(entered, 1);
    // The frame's left edge shows the stored value with its low byte as red: 0xC48400 draws as red
    // 0x00, green 0x84, blue 0xC4.
    EXPECT_EQ(render(*form).pixelColor(20, 40), QColor(0x00, 0x84, 0xC4));

    QTest::mouseMove(form.get(), QPoint(300, 250));
    EXPECT_EQ(button->LineColor(), 0xFFBD35);
    EXPECT_EQ(render(*form).pixelColor(20, 40), QColor(0x35, 0xBD, 0xFF));
}

TEST_F(HoverScript, DisabledCellRunsOnlyTheLeaveScript)
{
    button->setEnabled(false);
    button->SetLineColor(0x000000);
    // A disabled cell skips the enter script but still runs the leave script, which sets the
    // lighter colour.
    QTest::mouseMove(form.get(), QPoint(60, 40));
    EXPECT_EQ(button->LineColor(), 0x000000);
    QTest::mouseMove(form.get(), QPoint(300, 250));
    EXPECT_EQ(button->LineColor(), 0xFFBD35);
}

TEST_F(HoverScript, ClickRaisesOnClickBeforeTheMouseUp)
{
    QStringList order;
    button->OnClick = [&](TWordBankCell *) { order << u"click"_s; };
    button->OnMouseUp = [&](TWordBankCell *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        order << u"up"_s;
    };
    // Within one click, OnClick is raised before OnMouseUp.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(order, QStringList({u"click"_s, u"up"_s}));
}

TEST_F(HoverScript, MouseUpOverAnInputCellStartsTextEntryThere)
{
    FakeTimers timers;
    // The other input cell is already entering text, so the click must move text entry away from
    // it.
    auto *other = new TWordBankCell(form.get());
    other->setGeometry(200, 20, 100, 40);
    other->SetTextInputCell(true);
    other->show();
    other->StartEnteringText();
    button->SetTextInputCell(true);
    button->TextInput = u"oud"_s;

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    // Releasing over an input cell starts entry there and clears its earlier input, while the
    // other cell stops entering.
    EXPECT_TRUE(button->IsEnteringText);
    EXPECT_TRUE(button->TextInput.isEmpty());
    EXPECT_FALSE(other->IsEnteringText);
}
