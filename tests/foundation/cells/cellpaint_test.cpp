/*
 * Renders forms holding TWordBankCell cells into images with render and locates colours with
 * boundsOf. The cases check where text and pictures land for each alignment and margin, how
 * frames, transparency and line styles paint, the progress strip's width, colour and ticks,
 * PaintTo's scaling into any painter, and one form with several cells pixel by pixel. Colour
 * setters take BGR-ordered values: 0x0000FF paints red, 0x00FFFF yellow and 0x000080 maroon. Most
 * cases use a white cell with a white frame, so only the feature under test leaves coloured
 * pixels.
 */
#include "celltestsupport.h"

#include "foundation/cells/wordbankcell.h"
#include "tests/support/rowname.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::cells;
using namespace lx::cells::test;

namespace {

// Form background for frame tests, distinct from the cell's white and the default black frame.
const QColor teal(0, 128, 128);

// An opaque picture of one colour, so boundsOf can find it by that colour.
QImage solidPicture(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A cell of the given size at the form's origin, white with a frame of the same white, so only
// what a test adds shows up.
TWordBankCell *plainCell(QWidget &form, int w, int h)
{
    auto *cell = new TWordBankCell(&form);
    cell->setGeometry(0, 0, w, h);
    cell->SetLineColor(0xFFFFFF);
    return cell;
}

} // namespace

// ---------------------------------------------------------------- text placement

// The alignments' names in the order of TTextAlign and TImageAlign, for the rows' names.
constexpr const char *kPlaces[] = {"TopLeft",    "TopCenter",    "TopRight",    "CenterLeft", "CenterCenter",
                                   "CenterRight", "BottomLeft", "BottomCenter", "BottomRight"};

// One alignment with its margins and two functions giving the expected left and top of the text
// from the cell size, the text size and the margin.
struct TextRow
{
    TTextAlign align;
    int hm;
    int vm;
    int (*x)(int w, int tw, int hm);
    int (*y)(int h, int th, int vm);
};

class TextPlacement : public ::testing::TestWithParam<TextRow>
{};

TEST_P(TextPlacement, FollowsTheAlignmentAndMargins)
{
    const TextRow row = GetParam();
    auto form = makeForm(200, 100, Qt::white);
    TWordBankCell *cell = plainCell(*form, 200, 100);
    const QFont font = crispFont();
    cell->setFont(font);
    cell->SetTextAlign(row.align);
    cell->SetCellTextHMarge(row.hm);
    cell->SetCellTextVMarge(row.vm);
    cell->SetCellText(u"Nog eens"_s);
    const QImage image = render(*form);

    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(u"Nog eens"_s);
    const int th = metrics.height();
    const int x = row.x(200, tw, row.hm);
    const int y = row.y(100, th, row.vm);
    // YCursor equals the text's top and XCursor its right end, x + tw.
    EXPECT_EQ(cell->YCursor, y);
    EXPECT_EQ(cell->XCursor, x + tw);
    // The ink lies within the text's box.
    const QRect ink = boundsOf(image, Qt::black);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), x);
    // The first ink may start up to 3 pixels after the text box's left edge.
    EXPECT_LE(ink.left(), x + 3);
    EXPECT_GE(ink.top(), y);
    EXPECT_LE(ink.bottom(), y + th);
}

// Horizontal margins are added for left and centred text and subtracted for right-aligned text;
// vertical margins are added for top and centred text and subtracted for bottom text. Left and top
// text sit one pixel in, right and bottom text one pixel short of the edge: a text 60 wide with
// taTopRight and margin 4 starts at 200 - 60 - 1 - 4 = 135.
INSTANTIATE_TEST_SUITE_P(Rows, TextPlacement, ::testing::Values(
    TextRow{taTopCenter, 0, 0, [](int w, int tw, int hm) { return w / 2 - tw / 2 + hm; },
            [](int, int, int vm) { return vm + 1; }},
    TextRow{taTopRight, 4, 3, [](int w, int tw, int hm) { return w - tw - 1 - hm; },
            [](int, int, int vm) { return vm + 1; }},
    TextRow{taCenterLeft, 5, 0, [](int, int, int hm) { return hm + 1; },
            [](int h, int th, int vm) { return h / 2 - th / 2 + vm; }},
    TextRow{taCenterCenter, 0, 0, [](int w, int tw, int hm) { return w / 2 - tw / 2 + hm; },
            [](int h, int th, int vm) { return h / 2 - th / 2 + vm; }},
    TextRow{taCenterRight, 0, 7, [](int w, int tw, int hm) { return w - tw - 1 - hm; },
            [](int h, int th, int vm) { return h / 2 - th / 2 + vm; }},
    TextRow{taBottomLeft, 2, 2, [](int, int, int hm) { return hm + 1; },
            [](int h, int th, int vm) { return h - th - 1 - vm; }},
    TextRow{taBottomCenter, -6, 0, [](int w, int tw, int hm) { return w / 2 - tw / 2 + hm; },
            [](int h, int th, int vm) { return h - th - 1 - vm; }},
    TextRow{taBottomRight, 0, 0, [](int w, int tw, int hm) { return w - tw - 1 - hm; },
            [](int h, int th, int vm) { return h - th - 1 - vm; }}),
    lx::test::NamedBy([](const TextRow &r) {
        // Indexes kPlaces by the enum's value, so the array must keep the enums' order.
        return u"%1 margins %2 %3"_s.arg(QString::fromUtf8(kPlaces[r.align])).arg(r.hm).arg(r.vm);
    }));

// Top-left text with margins 3 and 2 starts at 4,3, one past each margin, stays left of x 75 in
// the 80-wide cell, and ink taller than one line shows it wrapped.
TEST(TextPlacement, TopLeftWrapsInsideTheCell)
{
    auto form = makeForm(200, 100, Qt::white);
    TWordBankCell *cell = plainCell(*form, 80, 100);
    cell->setFont(crispFont());
    cell->SetCellTextHMarge(3);
    cell->SetCellTextVMarge(2);
    cell->SetCellText(u"een lange zin die niet op een regel past"_s);
    const QRect ink = boundsOf(render(*form), Qt::black);
    EXPECT_GE(ink.left(), 4);
    EXPECT_GE(ink.top(), 3);
    EXPECT_LE(ink.right(), 80 - 2 - 3);
    EXPECT_GT(ink.height(), QFontMetrics(cell->font()).height());
    EXPECT_EQ(cell->YCursor, 3);
}

TEST(TextPlacement, HiddenTextAndGreyDisabledText)
{
    auto form = makeForm(200, 100, Qt::white);
    TWordBankCell *cell = plainCell(*form, 200, 100);
    cell->setFont(crispFont());
    cell->SetTextAlign(taCenterCenter);
    cell->SetCellText(u"Stop"_s);
    // 0x0000FF in BGR order is red.
    cell->SetFontColor(0x0000FF);
    EXPECT_FALSE(boundsOf(render(*form), Qt::red).isEmpty());

    // Disabling alone keeps the font colour; only SetColorFontDisabled turns it to grey
    // 128,128,128.
    cell->setEnabled(false);
    EXPECT_FALSE(boundsOf(render(*form), Qt::red).isEmpty());
    cell->SetColorFontDisabled(true);
    EXPECT_TRUE(boundsOf(render(*form), Qt::red).isEmpty());
    EXPECT_FALSE(boundsOf(render(*form), QColor(128, 128, 128)).isEmpty());

    cell->SetTextVisible(false);
    EXPECT_TRUE(boundsOf(render(*form), QColor(128, 128, 128)).isEmpty());
}

// ---------------------------------------------------------------- picture placement

struct PictureRow
{
    // Alignment, frame width, horizontal and vertical image margins, and the expected top-left of
    // the 20 by 20 picture in a 100 by 50 cell.
    TImageAlign align;
    int lineWidth;
    int ih;
    int iv;
    QPoint at;
};

class PicturePlacement : public ::testing::TestWithParam<PictureRow>
{};

TEST_P(PicturePlacement, FollowsTheAlignmentFrameAndMargins)
{
    const PictureRow row = GetParam();
    auto form = makeForm(200, 100, Qt::white);
    TWordBankCell *cell = plainCell(*form, 100, 50);
    cell->SetLineWidth(row.lineWidth);
    cell->SetTransparentPicture(false);
    cell->SetPicture(solidPicture(20, 20, Qt::red));
    cell->SetImageAlign(row.align);
    cell->SetImageHMarge(row.ih);
    cell->SetImageVMarge(row.iv);
    EXPECT_EQ(boundsOf(render(*form), Qt::red), QRect(row.at, QSize(20, 20)));
}

// Centred rows give (100 - 20) / 2 = 40 and (50 - 20) / 2 = 15 plus the margin; near edges give
// frame width plus margin, as 1 + 2 = 3 and 1 + 3 = 4; far edges subtract both, as 100 - 20 - 1 -
// 2 = 77 and 50 - 20 - 2 - 1 = 27.
INSTANTIATE_TEST_SUITE_P(Rows, PicturePlacement, ::testing::Values(
    PictureRow{iaCenterCenter, 1, 0, 0, {40, 15}},
    PictureRow{iaTopLeft, 1, 2, 3, {3, 4}},
    PictureRow{iaTopCenter, 2, 5, 0, {45, 2}},
    PictureRow{iaTopRight, 1, 2, 3, {77, 4}},
    PictureRow{iaCenterLeft, 3, 0, 4, {3, 19}},
    PictureRow{iaCenterRight, 1, 0, -2, {79, 13}},
    PictureRow{iaBottomLeft, 1, 0, 0, {1, 29}},
    PictureRow{iaBottomCenter, 1, 0, 5, {40, 24}},
    PictureRow{iaBottomRight, 2, 1, 1, {77, 27}}),
    lx::test::NamedBy([](const PictureRow &r) { return kPlaces[r.align]; }));

// A frame 3 wide leaves 100 - 6 by 50 - 6 = 94 by 44 from 3,3 for the stretched picture.
TEST(PicturePlacement, StretchedPictureFillsTheInsideOfTheFrame)
{
    auto form = makeForm(200, 100, Qt::white);
    TWordBankCell *cell = plainCell(*form, 100, 50);
    cell->SetLineWidth(3);
    cell->SetTransparentPicture(false);
    cell->SetStretchPicture(true);
    cell->SetPicture(solidPicture(10, 10, Qt::red));
    EXPECT_EQ(boundsOf(render(*form), Qt::red), QRect(3, 3, 94, 44));

    // A dotted frame counts as one pixel wide, so the picture grows to 98 by 48 from 1,1.
    cell->SetLineStyle(psDot);
    EXPECT_EQ(boundsOf(render(*form), Qt::red), QRect(1, 1, 98, 48));
}

TEST(PicturePlacement, BottomLeftPixelColourIsTransparent)
{
    auto form = makeForm(200, 100, Qt::white);
    TWordBankCell *cell = plainCell(*form, 100, 50);
    // A magenta picture with a blue 10 by 10 square from 5,5; the bottom-left pixel is magenta.
    QImage picture = solidPicture(20, 20, Qt::magenta);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    cell->SetPicture(picture);
    QImage image = render(*form);
    // Transparency is on by default here, so the magenta vanishes and the square sits at the
    // centred picture's 40,15 plus 5,5.
    EXPECT_TRUE(boundsOf(image, Qt::magenta).isEmpty());
    EXPECT_EQ(boundsOf(image, Qt::blue), QRect(45, 20, 10, 10));

    cell->SetTransparentPicture(false);
    EXPECT_EQ(boundsOf(render(*form), Qt::magenta), QRect(40, 15, 20, 20));

    cell->SetImageVisible(false);
    EXPECT_TRUE(boundsOf(render(*form), Qt::magenta).isEmpty());
}

// ---------------------------------------------------------------- frames

TEST(CellFrame, SolidFrameLiesInsideTheCell)
{
    auto form = makeForm(200, 100, teal);
    auto *cell = new TWordBankCell(form.get());
    cell->setGeometry(10, 10, 60, 40);
    cell->SetLineWidth(3);
    cell->SetLineColor(0x000080); // clMaroon
    cell->SetBackColor(0x00FFFF); // clYellow
    const QImage image = render(*form);
    const QColor maroon(128, 0, 0);
    // The 3-pixel maroon frame covers the whole 60 by 40 cell; the yellow inside starts 3 in and
    // is 6 smaller each way.
    EXPECT_EQ(boundsOf(image, maroon), QRect(10, 10, 60, 40));
    EXPECT_EQ(boundsOf(image, Qt::yellow), QRect(13, 13, 54, 34));
    // x 12 and 67 are the innermost frame columns on each side; x 9 lies outside the cell.
    EXPECT_EQ(image.pixelColor(12, 30), maroon);
    EXPECT_EQ(image.pixelColor(67, 30), maroon);
    EXPECT_EQ(image.pixelColor(9, 30), teal);
}

TEST(CellFrame, TransparentBackgroundShowsTheForm)
{
    auto form = makeForm(200, 100, teal);
    auto *cell = new TWordBankCell(form.get());
    cell->setGeometry(10, 10, 60, 40);
    cell->SetTransparentBackColor(true);
    const QImage image = render(*form);
    // The middle shows the form while the default black frame is still drawn at x 10.
    EXPECT_EQ(image.pixelColor(40, 30), teal);
    EXPECT_EQ(image.pixelColor(10, 30), QColor(Qt::black));
}

TEST(CellFrame, StyledFrameIsOnePixelWithItsPattern)
{
    auto form = makeForm(200, 100, teal);
    auto *cell = new TWordBankCell(form.get());
    cell->setGeometry(0, 0, 60, 40);
    // Line width 4 is set, but with a dotted style only row 0 gets frame pixels and some stay
    // white, hence between 10 and 50 black.
    cell->SetLineWidth(4);
    cell->SetLineStyle(psDot);
    const QImage image = render(*form);
    int black = 0;
    for (int x = 0; x < 60; ++x)
        black += image.pixelColor(x, 0) == QColor(Qt::black);
    EXPECT_GT(black, 10);
    EXPECT_LT(black, 50);
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(30, 2), QColor(Qt::white));
}

TEST(CellFrame, ClearPenLeavesNoFrameAndTheLastRowAndColumnOpen)
{
    auto form = makeForm(200, 100, teal);
    auto *cell = new TWordBankCell(form.get());
    cell->setGeometry(0, 0, 60, 40);
    cell->SetLineStyle(psClear);
    const QImage image = render(*form);
    // With no frame the white fill covers x 0..58 and y 0..38, so the last column and row show the
    // form.
    EXPECT_EQ(boundsOf(image, Qt::white), QRect(0, 0, 59, 39));
    EXPECT_TRUE(boundsOf(image, Qt::black).isEmpty());
}

TEST(CellFrame, InsideFrameStyleIsASunkenEdge)
{
    auto form = makeForm(200, 100, teal);
    auto *cell = new TWordBankCell(form.get());
    cell->setGeometry(0, 0, 60, 40);
    cell->SetBackColor(0x00FFFF);
    cell->SetLineStyle(psInsideFrame);
    const QImage image = render(*form);
    const QColor grey(128, 128, 128);
    // The left and top edges are grey and the right and bottom white, around the yellow inside.
    EXPECT_EQ(image.pixelColor(0, 20), grey);
    EXPECT_EQ(image.pixelColor(30, 0), grey);
    EXPECT_EQ(image.pixelColor(59, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(30, 39), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::yellow));
}

TEST(CellFrame, EditFocusDrawsOnlyADottedRectangle)
{
    auto form = makeForm(200, 100, teal);
    auto *cell = new TWordBankCell(form.get());
    cell->setGeometry(0, 0, 60, 40);
    cell->SetLineWidth(3);
    cell->SetTransparentBackColor(true);
    cell->SetHasEditFocus(true);
    const QImage image = render(*form);
    // The 3-wide frame is not drawn: x 1 shows the form through the transparent background, and
    // only the dotted rectangle leaves black in column 0.
    EXPECT_EQ(image.pixelColor(1, 20), teal);
    EXPECT_EQ(image.pixelColor(30, 20), teal);
    int black = 0;
    for (int y = 0; y < 40; ++y)
        black += image.pixelColor(0, y) == QColor(Qt::black);
    EXPECT_GT(black, 5);
    EXPECT_LT(black, 40);
}

TEST(CellFrame, LeftTabOpensItsRightEdge)
{
    auto form = makeForm(200, 100, teal);
    auto *cell = new TWordBankCell(form.get());
    cell->setGeometry(0, 0, 60, 40);
    cell->SetLineWidth(2);
    cell->SetLeftTab(true);
    const QImage image = render(*form);
    // Both right columns of the 2-wide frame are white, while the top edge still reaches x 59 and
    // the left edge stays black.
    EXPECT_EQ(image.pixelColor(59, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(58, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(59, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(0, 20), QColor(Qt::black));
}

// ---------------------------------------------------------------- progress strip

struct ProgressRow
{
    // The bar's rightmost x on the cell's bottom row, or -1 when there is none; red marks a
    // position above the maximum.
    int position;
    int max;
    int lastBarPixel; // -1: no strip
    bool red;
};

class ProgressStrip : public ::testing::TestWithParam<ProgressRow>
{};

TEST_P(ProgressStrip, BarWidthAndColour)
{
    const ProgressRow row = GetParam();
    auto form = makeForm(200, 100, teal);
    TWordBankCell *cell = plainCell(*form, 100, 30);
    cell->SetProgressBar(true);
    cell->SetProgressBarColor(0x00FF00);
    cell->SetProgressBarMax(row.max);
    cell->SetProgressBarPosition(row.position);
    const QImage image = render(*form);
    const QColor colour = row.red ? QColor(Qt::red) : QColor(Qt::green);
    // The bottom row carries no ticks.
    const QRect bar = boundsOf(image.copy(0, 29, 200, 1), colour);
    if (row.lastBarPixel < 0) {
        EXPECT_TRUE(bar.isEmpty());
    } else {
        // The bar starts at x 1 and covers rows 25 to 29, leaving row 24 white.
        EXPECT_EQ(bar.left(), 1);
        EXPECT_EQ(bar.right(), row.lastBarPixel);
        EXPECT_EQ(image.pixelColor(1, 25), colour);
        EXPECT_EQ(image.pixelColor(1, 24), QColor(Qt::white));
    }
}

// The bar's width is position / max of the 100 pixels, rounded, and its last pixel is that width
// less one: 5 of 10 gives 50 and so 49. A position of 0 or below draws no bar.
INSTANTIATE_TEST_SUITE_P(Rows, ProgressStrip, ::testing::Values(
    ProgressRow{5, 10, 49, false},
    ProgressRow{1, 3, 32, false},   // 33,33 rounds to 33
    ProgressRow{1, 8, 11, false},   // 12,5 rounds to the even 12
    ProgressRow{3, 8, 37, false},   // 37,5 rounds to the even 38
    ProgressRow{10, 10, 99, false},
    ProgressRow{12, 10, 99, true},  // beyond the maximum: full and red
    ProgressRow{0, 10, -1, false},
    ProgressRow{-3, 10, -1, false},
    ProgressRow{1, 0, 99, true},    // a maximum of 0 draws no ticks and does not fail
    ProgressRow{0, 0, -1, false}),
    lx::test::NamedBy([](const ProgressRow &r) { return u"%1 of %2"_s.arg(r.position).arg(r.max); }));

// A maximum of 4 puts grey ticks every 100 / 4 = 25 pixels, one pixel wide on rows 25 to 28.
TEST(ProgressStrip, GreyTicksMarkEveryInterval)
{
    auto form = makeForm(200, 100, teal);
    TWordBankCell *cell = plainCell(*form, 100, 30);
    cell->SetProgressBar(true);
    cell->SetProgressBarMax(4);
    const QImage image = render(*form);
    const QColor grey(128, 128, 128);
    for (int x : {25, 50, 75}) {
        EXPECT_EQ(image.pixelColor(x, 25), grey) << x;
        EXPECT_EQ(image.pixelColor(x, 28), grey) << x;
        EXPECT_EQ(image.pixelColor(x, 29), QColor(Qt::white)) << x;
        EXPECT_EQ(image.pixelColor(x, 24), QColor(Qt::white)) << x;
    }
    EXPECT_EQ(image.pixelColor(26, 26), QColor(Qt::white));
}

// ---------------------------------------------------------------- the panel printer's entry

TEST(CellPaintTo, DrawsTheCellScaledIntoAnyPainter)
{
    // A cell with no parent, painted only through PaintTo.
    TWordBankCell cell;
    cell.resize(50, 20);
    cell.SetBackColor(0x00FFFF);
    QImage target(200, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        // The 50 by 20 cell is scaled twice each way into 100 by 40 at 100,50, so its one-pixel
        // frame becomes two pixels and the yellow spans 102,52 to 197,87, 96 by 36.
        cell.PaintTo(painter, QRect(100, 50, 100, 40));
    }
    EXPECT_EQ(boundsOf(target, Qt::yellow), QRect(102, 52, 96, 36));
    EXPECT_EQ(target.pixelColor(100, 70), QColor(Qt::black));
    EXPECT_EQ(target.pixelColor(99, 70), QColor(Qt::white));
}

// ---------------------------------------------------------------- a small form, pixel by pixel

TEST(CellRender, FormWithButtonRoundedFramePictureAndProgress)
{
    // Four cells on one shown form: a button whose script changes its frame colour on mouse enter
    // and leave, a rounded cell, a picture cell and a progress strip.
    auto form = makeForm(300, 200, teal);

    auto *button = new TWordBankCell(form.get());
    button->setGeometry(10, 10, 120, 40);
    button->SetLineWidth(2);
    button->SetLineColor(0xFFBD35);
    // The script's colours are BGR too: $00C48400 gives red 00, green 84, blue C4.
    button->SetScript({u"onmouseenter;"_s, u"ThisCell.LineColor:=$00C48400;"_s, u"end;"_s,
                       u"onmouseleave;"_s, u"ThisCell.LineColor:=$00FFBD35;"_s, u"end;"_s});

    auto *rounded = new TWordBankCell(form.get());
    rounded->setGeometry(150, 10, 100, 60);
    rounded->SetRoundedCorners(true);
    rounded->SetRoundCornerWidth(30);
    rounded->SetRoundCornerHeight(30);
    rounded->SetLineColor(0x800000); // clNavy
    rounded->SetBackColor(0x00FFFF);

    auto *picture = new TWordBankCell(form.get());
    picture->setGeometry(10, 80, 60, 60);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    for (int y = 4; y < 16; ++y)
        for (int x = 4; x < 16; ++x)
            image.setPixelColor(x, y, Qt::blue);
    picture->SetPicture(image);

    auto *progress = new TWordBankCell(form.get());
    progress->setGeometry(150, 100, 100, 30);
    progress->SetProgressBar(true);
    progress->SetProgressBarColor(0x00FF00);
    progress->SetProgressBarPosition(5);

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The first move puts the mouse at the form's corner, outside every cell; the second enters
    // the button, so its enter handler sets the hover colour.
    QTest::mouseMove(form.get(), QPoint(290, 190));
    QTest::mouseMove(form.get(), QPoint(70, 30));
    const QImage shot = render(*form);

    const QColor hover(0x00, 0x84, 0xC4);
    const QColor navy(0, 0, 128);
    const QColor grey(128, 128, 128);

    // Button: the hover colour in its two-pixel frame, white inside, the form outside.
    EXPECT_EQ(shot.pixelColor(10, 30), hover);
    EXPECT_EQ(shot.pixelColor(11, 30), hover);
    EXPECT_EQ(shot.pixelColor(12, 30), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(70, 10), hover);
    EXPECT_EQ(shot.pixelColor(129, 49), hover);
    EXPECT_EQ(shot.pixelColor(9, 30), teal);

    // Rounded frame: the corners show the form, the straight edges the frame.
    EXPECT_EQ(shot.pixelColor(150, 10), teal);
    // Corners rounded 30 by 30 leave the form visible a few pixels in from each corner.
    EXPECT_EQ(shot.pixelColor(152, 12), teal);
    EXPECT_EQ(shot.pixelColor(249, 69), teal);
    EXPECT_EQ(shot.pixelColor(200, 10), navy);
    EXPECT_EQ(shot.pixelColor(150, 40), navy);
    EXPECT_EQ(shot.pixelColor(200, 40), QColor(Qt::yellow));

    // Transparent picture: centred, its bottom-left colour gone, the cell's white behind it.
    EXPECT_TRUE(boundsOf(shot, Qt::magenta).isEmpty());
    // The 20 by 20 picture is centred in the 60 by 60 cell at 10,80, so at 30,100, and its blue
    // square from 4,4 lands at 34,104.
    EXPECT_EQ(boundsOf(shot, Qt::blue), QRect(34, 104, 12, 12));
    EXPECT_EQ(shot.pixelColor(31, 101), QColor(Qt::white));

    // Progress strip: half of 100 pixels in lime along the bottom, grey ticks every 10.
    EXPECT_EQ(boundsOf(shot.copy(150, 129, 100, 1), Qt::green), QRect(1, 0, 49, 1));
    EXPECT_EQ(shot.pixelColor(151, 125), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(160, 125), grey);
    EXPECT_EQ(shot.pixelColor(160, 128), grey);
    // At x 160 the tick covers rows 125 to 128 while the bar's bottom row stays green.
    EXPECT_EQ(shot.pixelColor(160, 129), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(201, 126), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(200, 124), QColor(Qt::white));
}
