/*
 * Tests how TPrintPage draws a panel's child controls onto a page image. The fixture builds an
 * ImagePrinters of 400 x 1000 pixels and a 100 x 200 panel inside a titled window. It records,
 * through OnUpdatePrintStatus, the object name of each control as it prints. printAndGetPage
 * expects exactly one job of one page and returns that page image. Tests then check which names
 * were recorded and, with darkPixels, where ink landed after scaling.
 */
#include "foundation/print/printpage.h"

#include "foundation/cells/wordbankcell.h"
#include "platform/print/printers.h"
#include "platform/ui/bevel.h"
#include "platform/ui/stringgrid.h"
#include "tests/support/rowname.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::print::ImagePrinters;
using lx::printing::TPrintPage;

namespace {

// Dark pixels of the page inside the rectangle.
int darkPixels(const QImage &page, const QRect &area)
{
    // The rectangle is clipped to the page, so areas reaching past the edge are counted only where
    // they overlap the page.
    int count = 0;
    const QRect inside = area & page.rect();
    // QRect's bottom() and right() are inclusive, so the loops use <= to cover every row and
    // column.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qGray(page.pixel(x, y)) < 128;
    return count;
}

// Builds a boxed frame so that a printed control always leaves ink along its edge. The Tag
// property is the value the PrintTags filter is tested against.
QFrame *framed(QWidget *parent, const QString &name, const QRect &bounds, int tag)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(bounds);
    frame->setProperty("Tag", tag);
    return frame;
}

// A panel of 100 x 200 screen pixels on a page of 400 x 1000: ScaleX 4, ScaleY 5.
class PrintPageTest : public ::testing::Test
{
protected:
    PrintPageTest()
        : printers(QSize(400, 1000), 100)
    {
        window.setWindowTitle(u"Werkbladen"_s);
        panel = new QWidget(&window);
        panel->setGeometry(0, 0, 100, 200);
        page.Panel = panel;
        // The lambda captures this, so it is valid only while the fixture lives; printed keeps the
        // names in print order.
        page.OnUpdatePrintStatus = [this](QWidget *control) { printed << control->objectName(); };
    }

    // Returns a reference into printers' job list, which stays valid until the next print.
    const QImage &printAndGetPage()
    {
        page.Print();
        EXPECT_EQ(printers.jobs().size(), 1u);
        EXPECT_EQ(printers.jobs().back().pages.size(), 1u);
        return printers.jobs().back().pages.front();
    }

    ImagePrinters printers;
    QWidget window;
    QWidget *panel;
    TPrintPage page;
    QStringList printed;
};

// One row of the filter table: the page's PrintTags, the child's Tag, whether the child is hidden,
// and whether it is expected to print.
struct FilterCase
{
    int printTags;
    int tag;
    bool hidden;
    bool prints;
};

class PrintPageFilter : public PrintPageTest, public ::testing::WithParamInterface<FilterCase>
{};

TEST_P(PrintPageFilter, TagAndVisibilityDecide)
{
    const FilterCase &c = GetParam();
    // The child at screen (10, 10)-(30, 30) lands at (40, 50)-(120, 150) on paper, inside the
    // rectangle checked below.
    QFrame *child = framed(panel, u"kind"_s, QRect(10, 10, 20, 20), c.tag);
    child->setHidden(c.hidden);
    page.PrintTags = c.printTags;
    const QImage &image = printAndGetPage();
    EXPECT_EQ(printed.contains(u"kind"_s), c.prints);
    // Ink and the status callback must agree, so a control cannot be reported as printed without
    // being drawn, or drawn without being reported.
    EXPECT_EQ(darkPixels(image, QRect(30, 40, 100, 120)) > 0, c.prints);
}

// With PrintTags 0, tag 0 prints and tag -1 does not. With PrintTags 6, tags 6 and 7 print and tag
// 2 does not. A hidden child does not print even with a tag that would otherwise pass.
INSTANTIATE_TEST_SUITE_P(Cases, PrintPageFilter,
                         ::testing::Values(FilterCase{0, 0, false, true}, FilterCase{0, -1, false, false},
                                           FilterCase{6, 7, false, true}, FilterCase{6, 2, false, false},
                                           FilterCase{6, 6, false, true}, FilterCase{0, 5, true, false}),
    lx::test::NamedBy([](const FilterCase &c) {
        return u"tags %1 tag %2%3"_s.arg(c.printTags).arg(c.tag).arg(c.hidden ? u" hidden"_s : QString());
    }));

TEST_F(PrintPageTest, ScalesWidthAndHeightApart)
{
    // Full-block glyphs give solid ink from one edge of the label to the other.
    auto *label = new QLabel(u"██████████"_s, panel);
    label->setObjectName(u"regel"_s);
    label->setGeometry(0, 100, 100, 20);
    QFont font = label->font();
    font.setPixelSize(10);
    label->setFont(font);
    const QImage &image = printAndGetPage();
    // Page 400 / panel 100 gives 4, and page 1000 / panel 200 gives 5.
    EXPECT_DOUBLE_EQ(page.ScaleX, 4.0);
    EXPECT_DOUBLE_EQ(page.ScaleY, 5.0);
    // UnitX and UnitY hold the same factors as whole numbers.
    EXPECT_EQ(page.UnitX, 4);
    EXPECT_EQ(page.UnitY, 5);
    // The line keeps its vertical share of the page: screen rows 100 to 120 are page rows 500
    // to 600 (the glyphs may reach a little above their line).
    EXPECT_GT(darkPixels(image, QRect(0, 500, 400, 100)), 0);
    EXPECT_EQ(darkPixels(image, QRect(0, 0, 400, 480)), 0);
    EXPECT_EQ(darkPixels(image, QRect(0, 600, 400, 400)), 0);
    // and the text runs across the full width of the page.
    EXPECT_GT(darkPixels(image, QRect(300, 500, 100, 100)), 0);
}

TEST_F(PrintPageTest, NothingWithoutAPanel)
{
    // Without a panel, Print must return before any job is even requested.
    page.Panel = nullptr;
    page.Print();
    EXPECT_EQ(printers.jobsAsked(), 0);
}

TEST_F(PrintPageTest, JobCarriesTheWindowTitle)
{
    printAndGetPage();
    EXPECT_EQ(printers.jobs().front().title, u"Werkbladen"_s);
}

TEST_F(PrintPageTest, CheckedBoxGetsATick)
{
    // The unchecked box is at screen row 0 and the checked box at row 100, which is paper row 500.
    auto *unchecked = new QCheckBox(QString(), panel);
    unchecked->setGeometry(0, 0, 20, 20);
    auto *checked = new QCheckBox(QString(), panel);
    checked->setGeometry(0, 100, 20, 20);
    checked->setChecked(true);
    const QImage &image = printAndGetPage();
    // Boxes of 48 x 60 device pixels, centred on their rows; compare inside the frame.
    const int emptyBox = darkPixels(image, QRect(8, 28, 32, 44));
    const int tickedBox = darkPixels(image, QRect(8, 528, 32, 44));
    EXPECT_EQ(emptyBox, 0);
    // Requiring more than 100 dark pixels inside the frame tells a tick apart from stray edge
    // pixels.
    EXPECT_GT(tickedBox, 100);
}

TEST_F(PrintPageTest, OnlyTheCurrentNotebookPagePrints)
{
    // Both stacked pages hold a framed child at the same spot; only the page at the current index,
    // index 1, may print.
    auto *book = new QStackedWidget(panel);
    book->setGeometry(0, 0, 100, 200);
    auto *first = new QWidget;
    auto *second = new QWidget;
    book->addWidget(first);
    book->addWidget(second);
    framed(first, u"eerste"_s, QRect(5, 5, 10, 10), 0);
    framed(second, u"tweede"_s, QRect(5, 5, 10, 10), 0);
    book->setCurrentIndex(1);
    printAndGetPage();
    EXPECT_FALSE(printed.contains(u"eerste"_s));
    EXPECT_TRUE(printed.contains(u"tweede"_s));
}

TEST_F(PrintPageTest, NestedControlsPrintAtTheirBoundsInTheirOwnParent)
{
    auto *group = new QGroupBox(u"Toelichting"_s, panel);
    group->setGeometry(50, 100, 50, 100);
    framed(group, u"binnen"_s, QRect(10, 40, 20, 20), 0);
    // A plain frame at screen (0, 150) holds the second nested child, to check coordinates two
    // levels down.
    auto *inner = new QFrame(panel);
    inner->setGeometry(0, 150, 50, 50);
    framed(inner, u"genest"_s, QRect(5, 5, 10, 10), 0);
    const QImage &image = printAndGetPage();
    EXPECT_TRUE(printed.contains(u"binnen"_s));
    EXPECT_TRUE(printed.contains(u"genest"_s));
    // (10, 40)-(30, 60) within the group box is (40, 200)-(120, 300) on paper, not inside the
    // group box at (240, 700).
    EXPECT_GT(darkPixels(image, QRect(36, 196, 8, 108)), 0);
    EXPECT_EQ(darkPixels(image, QRect(236, 696, 8, 108)), 0);
    // (5, 5)-(15, 15) within the nested panel is (20, 25)-(60, 75), not (20, 775).
    EXPECT_GT(darkPixels(image, QRect(16, 21, 8, 58)), 0);
    EXPECT_EQ(darkPixels(image, QRect(16, 771, 8, 58)), 0);
}

TEST_F(PrintPageTest, PictureInANestedPanelIsPlacedInThePanelsParent)
{
    auto *inner = new QFrame(panel);
    inner->setGeometry(21, 41, 50, 50);
    auto *picture = new QLabel(inner);
    QPixmap black(4, 4);
    black.fill(Qt::black);
    picture->setPixmap(black);
    picture->setScaledContents(true);
    picture->setGeometry(10, 10, 10, 10);
    const QImage &image = printAndGetPage();
    // (10, 10) moved by (20, 40): (30, 50)-(40, 60) on the screen, (120, 250)-(160, 300) on paper.
    EXPECT_GT(darkPixels(image, QRect(124, 254, 32, 42)), 32 * 42 * 9 / 10);
    EXPECT_EQ(darkPixels(image, QRect(40, 50, 40, 50)), 0);
}

// The shapes' names in the order of TBevelShape, for the rows' names.
constexpr const char *kShapes[] = {"Box", "Frame", "TopLine", "BottomLine", "LeftLine", "RightLine", "Spacer"};

struct BevelCase
{
    lx::ui::TBevel::TBevelShape shape;
    QRect inked;  // on paper, where the line must be
    QRect blank;  // on paper, where nothing may be
};

class PrintPageBevel : public PrintPageTest, public ::testing::WithParamInterface<BevelCase>
{};

// A bevel at (10, 20)-(90, 60) on the screen covers (40, 100)-(360, 300) on paper.
TEST_P(PrintPageBevel, LinesLieOnTheEdgeTheyName)
{
    const BevelCase &c = GetParam();
    auto *bevel = new lx::ui::TBevel(panel, c.shape);
    bevel->setGeometry(10, 20, 80, 40);
    const QImage &image = printAndGetPage();
    // The spacer case has no inked area, so only its blank area is checked.
    if (!c.inked.isEmpty()) {
        EXPECT_GT(darkPixels(image, c.inked), 0);
    }
    EXPECT_EQ(darkPixels(image, c.blank), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrintPageBevel,
    ::testing::Values(BevelCase{lx::ui::TBevel::bsTopLine, QRect(100, 98, 200, 4), QRect(0, 110, 400, 890)},
                      BevelCase{lx::ui::TBevel::bsBottomLine, QRect(100, 298, 200, 4), QRect(0, 0, 400, 290)},
                      BevelCase{lx::ui::TBevel::bsLeftLine, QRect(38, 150, 4, 100), QRect(50, 0, 350, 1000)},
                      BevelCase{lx::ui::TBevel::bsRightLine, QRect(358, 150, 4, 100), QRect(0, 0, 350, 1000)},
                      BevelCase{lx::ui::TBevel::bsBox, QRect(100, 98, 200, 4), QRect(50, 110, 300, 180)},
                      BevelCase{lx::ui::TBevel::bsSpacer, QRect(), QRect(0, 0, 400, 1000)}),
    lx::test::NamedBy([](const BevelCase &c) { return kShapes[c.shape]; }));

TEST_F(PrintPageTest, FixedGridCellsGetTheFixedColour)
{
    // The grid is 2 x 2 with 50 x 20 cells, so each cell is 200 x 100 on paper and the whole grid
    // covers (0, 0)-(400, 200).
    auto *grid = new lx::ui::TStringGrid(panel);
    grid->SetBorder(false);
    grid->setGeometry(0, 0, 100, 40);
    grid->SetGrid(2, 2, 50, 20);
    grid->SetFixedCols(1);
    grid->SetFixedColor(Qt::black);
    const QImage &image = printAndGetPage();
    // Column 0 (fixed) fills (0, 0)-(200, 200); column 1, row 1 stays white.
    EXPECT_GT(darkPixels(image, QRect(10, 10, 180, 180)), 180 * 180 * 9 / 10);
    // The cell in column 1, row 1 spans (200, 100)-(400, 200); a 15-pixel inset keeps any cell
    // edges out of the check.
    EXPECT_EQ(darkPixels(image, QRect(215, 115, 170, 70)), 0);
}

TEST_F(PrintPageTest, GridFramesCellsOnlyWithABorder)
{
    // The first table keeps its default frame and the second has NoFrame. They cover paper rows
    // 0-250 and 500-750, and only the first may leave ink.
    auto *bordered = new QTableWidget(2, 2, panel);
    bordered->setGeometry(0, 0, 100, 50);
    bordered->horizontalHeader()->hide();
    bordered->verticalHeader()->hide();
    auto *plain = new QTableWidget(2, 2, panel);
    plain->setGeometry(0, 100, 100, 50);
    plain->horizontalHeader()->hide();
    plain->verticalHeader()->hide();
    plain->setFrameShape(QFrame::NoFrame);
    const QImage &image = printAndGetPage();
    EXPECT_GT(darkPixels(image, QRect(0, 0, 400, 250)), 0);
    EXPECT_EQ(darkPixels(image, QRect(0, 500, 400, 250)), 0);
}

TEST_F(PrintPageTest, WordBankCellPrintsItsPictureButNoFrame)
{
    // The cell is set to a line width of 3, but the check on rows 0-45 above its paper top at 50
    // requires that no frame line is drawn.
    auto *cell = new lx::cells::TWordBankCell(panel);
    cell->setGeometry(10, 10, 50, 50);
    cell->SetTextVisible(false);
    cell->SetLineWidth(3);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::black);
    cell->SetPicture(picture);
    cell->SetImageVisible(true);
    cell->setGeometry(10, 10, 50, 50);
    const QImage &image = printAndGetPage();
    // The picture fills the cell's scaled bounds (40, 50)-(240, 300).
    EXPECT_GT(darkPixels(image, QRect(60, 70, 160, 200)), 160 * 200 * 9 / 10);
    EXPECT_EQ(darkPixels(image, QRect(0, 0, 400, 45)), 0);
}

} // namespace
