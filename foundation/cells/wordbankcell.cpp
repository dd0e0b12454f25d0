/*
 * Implements the drawn cell widget. Property setters store a value and then schedule a paint;
 * picture and frame setters also clear the cached pixmap or refit a stretched cell through
 * FitToPicture. Painting, on screen through paintEvent and onto any painter through PaintTo, goes
 * through Draw in a fixed layer order: background and frame, progress strip, picture, text, caret.
 * DrawText records XCursor and YCursor, which DrawCaret reads in the same pass. The platform mouse
 * events pass positions in cell coordinates to the assigned callbacks and to the left-button drag
 * handlers, and entering or leaving runs the matching script block through ExecScript.
 */
#include "foundation/cells/wordbankcell.h"

#include "foundation/cells/celltimer.h"
#include "foundation/helpers/xdos.h"
#include "platform/text/numbers.h"
#include "platform/ui/application.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace lx::cells {

namespace {

// Fixed colours for the inset frame, the overflowing progress strip and the scale marks; qc turns
// each TColor into a QColor before drawing.
constexpr TColor clGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
// Caret blink half-period in milliseconds: CaretTick flips the caret's visibility each time it
// elapses, so one on-and-off cycle takes 1000 ms.
constexpr int CaretInterval = 500;

QColor qc(TColor color)
{
    return lx::ui::toQColor(color);
}

// psSolid and psInsideFrame both map to a solid line and psClear maps to no pen; the return after
// the switch covers a value outside the enumeration.
Qt::PenStyle qtPenStyle(TPenStyle style)
{
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    case psSolid:
    case psInsideFrame: return Qt::SolidLine;
    }
    return Qt::SolidLine;
}

// One-pixel pen that draws exactly the pixels it is given.
QPen pixelPen(const QColor &color, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, 1, style, Qt::FlatCap, Qt::MiterJoin);
    // A cosmetic pen keeps its one-pixel width under the scaling PaintTo applies, and the flat cap
    // keeps line ends from reaching past their end points.
    pen.setCosmetic(true);
    return pen;
}

} // namespace

// Mouse tracking is on so that mouseMoveEvent also arrives without a pressed button and can put
// the pointing-hand cursor back.
TWordBankCell::TWordBankCell(QWidget *parent)
    : QWidget(parent)
{
    setGeometry(50, 50, 75, 50);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

// Both timers are stopped before their unique_ptrs destroy them, and a track line still standing
// on the form's drawing surface is removed so none is left behind.
TWordBankCell::~TWordBankCell()
{
    if (FTimer)
        FTimer->Stop();
    if (FTimer2)
        FTimer2->Stop();
    if (FTrackLineDrawn)
        UndrawTrackLine();
}

// ---------------------------------------------------------------- text and visibility

void TWordBankCell::SetCellText(const QString &text)
{
    // Only the first non-empty text ever set becomes FOrgCellText; later calls never replace it,
    // and DrawText uses it to place the caret.
    const QString value = text.trimmed();
    if (FOrgCellText.isEmpty())
        FOrgCellText = value;
    // Only the first bracketed part is cut out, brackets included: for "a [b] c", open is 2 and
    // close is 4, so "a " + " c" gives "a  c". An opening bracket with no closing one after it
    // leaves the text whole.
    const qsizetype open = value.indexOf(u'[');
    const qsizetype close = open >= 0 ? value.indexOf(u']', open + 1) : -1;
    if (open >= 0 && close > open)
        FCellText = value.left(open) + value.mid(close + 1);
    else
        FCellText = value;
    update();
}

void TWordBankCell::SetCellVisible(bool visible)
{
    // FCellVisible keeps the requested state apart from isVisible(), which in Qt also depends on
    // the parent being shown.
    FCellVisible = visible;
    setVisible(visible);
}

void TWordBankCell::SetTextVisible(bool visible)
{
    FTextVisible = visible;
    update();
}

void TWordBankCell::SetTextAlign(TTextAlign align)
{
    FTextAlign = align;
    // repaint() paints at once, whereas update() in the other setters only queues a paint that Qt
    // merges until the event loop runs.
    repaint();
}

void TWordBankCell::SetCellTextHMarge(int marge)
{
    FCellTextHMarge = marge;
    update();
}

void TWordBankCell::SetCellTextVMarge(int marge)
{
    FCellTextVMarge = marge;
    update();
}

void TWordBankCell::SetColorFontDisabled(bool grey)
{
    FColorFontDisabled = grey;
    update();
}

void TWordBankCell::SetFontColor(TColor color)
{
    FFontColor = color;
    update();
}

void TWordBankCell::SetItems(const QStringList &items)
{
    // An empty list is ignored, so the previous items stay.
    if (items.isEmpty())
        return;
    FItems = items;
}

// ---------------------------------------------------------------- picture

void TWordBankCell::SetPicture(const QImage &picture)
{
    // A new picture makes the cached pixmap stale; FitToPicture may then resize a stretched cell
    // to the new picture.
    FPicture = picture;
    FPaintableValid = false;
    FitToPicture();
    update();
}

void TWordBankCell::SetImageFileName(const QString &fileName)
{
    FImageFileName = fileName;
    // An empty name or a path that is no file only records the name and keeps the current picture.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    QImage image;
    if (!XDos::AssignGraphicFile(fileName, image))
        throw lx::ui::UserError(u"Het plaatje \"%1\" kan niet worden gelezen."_s.arg(fileName));
    SetPicture(image);
    // SetPicture has already queued an update; repaint() paints immediately as well.
    repaint();
}

void TWordBankCell::SetImageVisible(bool visible)
{
    FImageVisible = visible;
    update();
}

void TWordBankCell::SetImageAlign(TImageAlign align)
{
    FImageAlign = align;
    repaint();
}

void TWordBankCell::SetImageHMarge(int marge)
{
    FImageHMarge = marge;
    update();
}

void TWordBankCell::SetImageVMarge(int marge)
{
    FImageVMarge = marge;
    update();
}

void TWordBankCell::SetStretchPicture(bool stretch)
{
    FStretchPicture = stretch;
    update();
}

void TWordBankCell::SetStretchCell(bool stretch)
{
    FStretchCell = stretch;
    FitToPicture();
    update();
}

void TWordBankCell::SetTransparentPicture(bool transparent)
{
    FTransparentPicture = transparent;
    // Transparency changes the cached pixmap, so it is rebuilt on the next paint.
    FPaintableValid = false;
    update();
}

void TWordBankCell::SetIgnoreXYWH(bool ignore)
{
    FIgnoreXYWH = ignore;
    // Clearing the flag refits a stretched cell at once; setting it leaves the size as it is.
    FitToPicture();
}

// A stretched cell takes its picture's size plus the frame; a cell exactly two pixels larger
// than its picture is left as it is.
void TWordBankCell::FitToPicture()
{
    if (!FStretchCell || FPicture.isNull() || FIgnoreXYWH)
        return;
    const int pw = FPicture.width();
    const int ph = FPicture.height();
    if (width() == pw + 2 && height() == ph + 2)
        return;
    // A solid frame takes 2 × FLineWidth pixels and every other style takes 2: a 40×30 picture
    // with a 3-pixel solid frame gives a 46×36 cell. The resizeEvent this causes calls
    // FitToPicture again, which then asks for the same size.
    const int frame = FLineStyle == psSolid ? 2 * FLineWidth : 2;
    resize(pw + frame, ph + frame);
}

// The picture as it is drawn: its bottom-left pixel's colour made transparent when asked.
const QPixmap &TWordBankCell::PaintablePicture()
{
    // The pixmap is cached until SetPicture or SetTransparentPicture clears FPaintableValid.
    if (!FPaintableValid) {
        if (FTransparentPicture && !FPicture.isNull()) {
            QImage image = FPicture.convertToFormat(QImage::Format_ARGB32);
            // Every pixel of exactly the bottom-left pixel's ARGB value becomes fully transparent
            // (0), including pixels of that colour inside the subject.
            const QRgb key = image.pixel(0, image.height() - 1);
            for (int row = 0; row < image.height(); ++row) {
                // The scanline is written directly because Format_ARGB32 stores one QRgb per
                // pixel.
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
                for (int col = 0; col < image.width(); ++col)
                    if (line[col] == key)
                        line[col] = 0;
            }
            FPaintablePicture = QPixmap::fromImage(image);
        } else {
            FPaintablePicture = QPixmap::fromImage(FPicture);
        }
        FPaintableValid = true;
    }
    return FPaintablePicture;
}

// ---------------------------------------------------------------- frame, colours, strip

void TWordBankCell::SetBackColor(TColor color)
{
    FBackColor = color;
    update();
}

void TWordBankCell::SetTransparentBackColor(bool transparent)
{
    FTransparentBackColor = transparent;
    update();
}

void TWordBankCell::SetLineColor(TColor color)
{
    FLineColor = color;
    update();
}

void TWordBankCell::SetLineStyle(TPenStyle style)
{
    // Line style and line width change the frame size FitToPicture adds, so a stretched cell is
    // refitted.
    FLineStyle = style;
    FitToPicture();
    update();
}

void TWordBankCell::SetLineWidth(int width)
{
    FLineWidth = width;
    FitToPicture();
    update();
}

void TWordBankCell::SetRoundedCorners(bool rounded)
{
    FRoundedCorners = rounded;
    update();
}

void TWordBankCell::SetRoundCornerWidth(int width)
{
    FRoundCornerWidth = width;
    update();
}

void TWordBankCell::SetRoundCornerHeight(int height)
{
    FRoundCornerHeight = height;
    update();
}

void TWordBankCell::SetLeftTab(bool leftTab)
{
    FLeftTab = leftTab;
    update();
}

void TWordBankCell::SetHasEditFocus(bool focus)
{
    FHasEditFocus = focus;
    update();
}

void TWordBankCell::SetProgressBar(bool bar)
{
    FProgressBar = bar;
    update();
}

void TWordBankCell::SetProgressBarColor(TColor color)
{
    FProgressBarColor = color;
    update();
}

void TWordBankCell::SetProgressBarPosition(int position)
{
    FProgressBarPosition = position;
    update();
}

void TWordBankCell::SetProgressBarMax(int max)
{
    FProgressBarMax = max;
    update();
}

// ---------------------------------------------------------------- lookups

QList<TWordBankCell *> TWordBankCell::SiblingCells() const
{
    // The list holds the direct TWordBankCell children of the parent in the parent's child order,
    // this cell included; it is empty when there is no parent.
    QList<TWordBankCell *> cells;
    if (const QWidget *owner = parentWidget()) {
        for (QObject *child : owner->children())
            if (auto *cell = qobject_cast<TWordBankCell *>(child))
                cells.append(cell);
    }
    return cells;
}

TWordBankCell *TWordBankCell::FindCellByID(const QString &findID, QWidget *theParent) const
{
    // The search covers theParent's direct children when one is given, else this cell's siblings.
    // IDs compare without regard to case and the first match in child order wins, so a duplicate
    // ID hides the later cells.
    const QWidget *owner = theParent ? theParent : parentWidget();
    if (!owner)
        return nullptr;
    for (QObject *child : owner->children()) {
        auto *cell = qobject_cast<TWordBankCell *>(child);
        if (cell && cell->FCellID.compare(findID, Qt::CaseInsensitive) == 0)
            return cell;
    }
    return nullptr;
}

TWordBankCell *TWordBankCell::FindCellByTag(int findTag) const
{
    // Returns the first sibling with the tag, possibly this cell itself; tags compare exactly.
    for (TWordBankCell *cell : SiblingCells())
        if (cell->FTag == findTag)
            return cell;
    return nullptr;
}

TWordBankCell *TWordBankCell::GetFirstInputCell() const
{
    // A sibling qualifies only when it is an input cell and is entering text right now.
    for (TWordBankCell *cell : SiblingCells())
        if (cell->FTextInputCell && cell->IsEnteringText)
            return cell;
    return nullptr;
}

// ---------------------------------------------------------------- caret

void TWordBankCell::StartEnteringText()
{
    // A disabled cell starts no caret.
    if (!isEnabled())
        return;
    // The timer is made on first use and destroyed by EndEnteringText, so each entry session gets
    // a fresh one; a second call during a session only restarts it.
    if (!FTimer2) {
        FTimer2 = MakeCellTimer();
        FTimer2->SetInterval(CaretInterval);
        FTimer2->OnTimer = [this] { CaretTick(); };
    }
    FTimer2->Start();
    IsEnteringText = true;
}

void TWordBankCell::EndEnteringText()
{
    if (FTimer2)
        FTimer2->Stop();
    IsEnteringText = false;
    // IsCursorVisible is cleared before update() so the final paint shows no caret, and the timer
    // is stopped before it is destroyed.
    IsCursorVisible = false;
    update();
    FTimer2.reset();
}

void TWordBankCell::CaretTick()
{
    // Each tick toggles the caret; Draw paints it only while IsEnteringText is also set.
    IsCursorVisible = !IsCursorVisible;
    update();
}

// ---------------------------------------------------------------- painting

void TWordBankCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // On screen the caret is included; PaintTo draws without it.
    Draw(painter, true);
}

void TWordBankCell::PaintTo(QPainter &painter, const QRect &target)
{
    // A zero width or height would divide by zero in the scale below.
    if (width() <= 0 || height() <= 0)
        return;
    painter.save();
    painter.translate(target.topLeft());
    // The cell's own width × height is scaled onto target: a 100×50 cell drawn into a 200×100
    // rectangle is drawn at factor 2 both ways. save and restore leave the caller's painter state
    // as it was.
    painter.scale(double(target.width()) / width(), double(target.height()) / height());
    // The clip is set in cell coordinates and intersected with the caller's clip, so nothing is
    // drawn outside target.
    painter.setClipRect(rect(), Qt::IntersectClip);
    Draw(painter, false);
    painter.restore();
}

void TWordBankCell::Draw(QPainter &painter, bool withCaret)
{
    // Antialiasing is off so that frames and fills land on whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Each later layer paints over the earlier ones, so text stays above the picture and the caret
    // stays above everything.
    DrawBackgroundAndFrame(painter);
    if (FProgressBar)
        DrawProgressBar(painter);
    if (!FPicture.isNull() && FImageVisible)
        DrawPicture(painter);
    DrawText(painter);
    if (withCaret && IsEnteringText && IsCursorVisible)
        DrawCaret(painter);
}

void TWordBankCell::DrawBackgroundAndFrame(QPainter &painter)
{
    const int w = width();
    const int h = height();
    // With a transparent background only the frame, picture and text are painted, and the parent
    // shows through.
    const bool fill = !FTransparentBackColor;

    // Edit focus overrides the configured frame with a dotted one-pixel rectangle in the line
    // colour; the early return also skips the left-tab patch.
    if (FHasEditFocus) {
        if (fill)
            painter.fillRect(0, 0, w, h, qc(FBackColor));
        painter.setPen(pixelPen(qc(FLineColor), Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, w - 1, h - 1);
        return;
    }

    // The inset frame is grey along the top and left and white along the right and bottom, at
    // least one pixel wide; it ignores FLineColor and the rounded-corner settings.
    if (FLineStyle == psInsideFrame) {
        if (fill)
            painter.fillRect(0, 0, w, h, qc(FBackColor));
        QPen pen(qc(clGray), std::max(FLineWidth, 1), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawPolyline(QPolygon({QPoint(0, h - 1), QPoint(0, 0), QPoint(w - 1, 0)}));
        pen.setColor(qc(clWhite));
        painter.setPen(pen);
        painter.drawPolyline(QPolygon({QPoint(w - 1, 0), QPoint(w - 1, h - 1), QPoint(0, h - 1)}));
        return;
    }

    // A width of 0 or less still draws a one-pixel frame.
    const int lw = std::max(FLineWidth, 1);
    if (FLineStyle == psSolid) {
        // The frame lies inside the cell, lw pixels thick.
        if (FRoundedCorners) {
            QPainterPath outer;
            // The corner sizes are diameters, halved into the radii addRoundedRect takes. The
            // inner radii shrink by the frame width but never below 0: a corner width of 20 with
            // lw 3 gives an outer radius of 10 and an inner radius of 7.
            outer.addRoundedRect(QRectF(0, 0, w, h), FRoundCornerWidth / 2.0, FRoundCornerHeight / 2.0);
            QPainterPath inner;
            inner.addRoundedRect(QRectF(lw, lw, w - 2 * lw, h - 2 * lw),
                                 std::max(0.0, FRoundCornerWidth / 2.0 - lw),
                                 std::max(0.0, FRoundCornerHeight / 2.0 - lw));
            if (fill)
                painter.fillPath(inner, qc(FBackColor));
            // The frame is the ring between the two paths, so with a transparent background the
            // inside stays untouched.
            painter.fillPath(outer.subtracted(inner), qc(FLineColor));
        } else {
            if (fill)
                painter.fillRect(0, 0, w, h, qc(FBackColor));
            const QColor line = qc(FLineColor);
            // Four strips, each lw wide, run along the edges and overlap in the corners.
            painter.fillRect(0, 0, w, lw, line);
            painter.fillRect(0, h - lw, w, lw, line);
            painter.fillRect(0, 0, lw, h, line);
            painter.fillRect(w - lw, 0, lw, h, line);
        }
    } else {
        // Styled frames are one pixel wide along the cell's edge; a clear pen leaves the last
        // row and column unfilled, as a rectangle without pen does.
        const int inset = FLineStyle == psClear ? 1 : 0;
        // The path runs to w-1 by h-1 so that the one-pixel pen stays inside the widget; with
        // psClear the pen is NoPen and only the fill shows.
        if (FRoundedCorners) {
            QPainterPath path;
            path.addRoundedRect(QRectF(0, 0, w - 1, h - 1), FRoundCornerWidth / 2.0, FRoundCornerHeight / 2.0);
            if (fill)
                painter.fillPath(path, qc(FBackColor));
            painter.setBrush(Qt::NoBrush);
            painter.setPen(pixelPen(qc(FLineColor), qtPenStyle(FLineStyle)));
            painter.drawPath(path);
        } else {
            if (fill)
                painter.fillRect(0, 0, w - inset, h - inset, qc(FBackColor));
            if (FLineStyle != psClear) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(pixelPen(qc(FLineColor), qtPenStyle(FLineStyle)));
                painter.drawRect(0, 0, w - 1, h - 1);
            }
        }
    }

    if (FLeftTab) {
        // The tab joins the page on its right: paint the right edge over in the background.
        const int edge = FLineStyle == psSolid ? lw : 1;
        // Rows 0 and h-1 are left as they are, so the outermost top and bottom frame lines still
        // reach the corner.
        painter.fillRect(w - edge, 1, edge, h - 2, qc(FBackColor));
    }
}

void TWordBankCell::DrawProgressBar(QPainter &painter)
{
    const int w = width();
    const int h = height();
    // A position past the maximum fills the whole width in the overflow colour instead of
    // FProgressBarColor.
    const bool over = FProgressBarPosition > FProgressBarMax;
    int barWidth = 0;
    if (over)
        barWidth = w;
    else if (FProgressBarMax > 0)
        barWidth = int(lx::roundHalfEven(double(FProgressBarPosition) / FProgressBarMax * w));
    // The bar starts one pixel in and is 5 pixels high along the bottom edge; a width of 0 or 1
    // draws nothing.
    if (barWidth > 1)
        painter.fillRect(QRect(1, h - 5, barWidth - 1, 5), qc(over ? clRed : FProgressBarColor));
    // A maximum of 0 or less has no intervals to mark.
    if (FProgressBarMax <= 0)
        return;
    // Marks are spaced by the rounded width per interval: with 75 pixels and a maximum of 10, the
    // step is 7.5, which rounds to 8, giving marks for k = 1 to 11 at 8, 16, up to 88; marks
    // beyond the width do not show.
    const int step = int(lx::roundHalfEven(double(w) / FProgressBarMax));
    for (int k = 1; k <= FProgressBarMax + 1; ++k)
        painter.fillRect(k * step, h - 5, 1, 4, qc(clGray));
}

void TWordBankCell::DrawPicture(QPainter &painter)
{
    const QPixmap &picture = PaintablePicture();
    if (FStretchPicture) {
        // A stretched picture fills the cell inside the frame, inset by FLineWidth for a solid
        // frame and by 1 pixel otherwise.
        const int b = FLineStyle == psSolid ? FLineWidth : 1;
        painter.drawPixmap(QRect(b, b, width() - 2 * b, height() - 2 * b), picture);
        return;
    }
    const int pw = picture.width();
    const int ph = picture.height();
    const int lw = FLineWidth;
    int x = 0;
    // The alignment splits into a column (value mod 3: left, centre, right) and a row (value div
    // 3: top, centre, bottom); iaBottomRight, which is 8, gives column 2 and row 2. Margins push
    // away from the aligned edge, and for centre they shift right or down. The frame offset here
    // is FLineWidth whatever the style.
    switch (FImageAlign % 3) {
    case 0: x = lw + FImageHMarge; break;
    case 1: x = width() / 2 - pw / 2 + FImageHMarge; break;
    default: x = width() - pw - lw - FImageHMarge; break;
    }
    int y = 0;
    switch (FImageAlign / 3) {
    case 0: y = lw + FImageVMarge; break;
    case 1: y = height() / 2 - ph / 2 + FImageVMarge; break;
    default: y = height() - ph - lw - FImageVMarge; break;
    }
    painter.drawPixmap(x, y, picture);
}

void TWordBankCell::DrawText(QPainter &painter)
{
    painter.setFont(font());
    // Text turns grey only when the option is on and the cell is disabled; changeEvent repaints
    // when the enabled state changes.
    const bool grey = FColorFontDisabled && !isEnabled();
    painter.setPen(qc(grey ? clGray : FFontColor));
    painter.setBrush(Qt::NoBrush);
    // Hidden text is drawn as an empty string, so the caret position below is still worked out.
    const QString text = FTextVisible ? FCellText : QString();
    const QFontMetrics metrics(font());
    const int hm = FCellTextHMarge;
    const int vm = FCellTextVMarge;
    int x = hm + 1;
    int y = vm + 1;
    if (FTextAlign == taTopLeft) {
        // The right edge takes the vertical margin: the stored layouts are made that way.
        const QRect box(QPoint(hm + 1, vm + 1), QPoint(width() - vm - 3 - 1, height() - 3 - 1));
        // Only the top-left alignment wraps words inside a box; the other alignments draw a single
        // line at a computed position.
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    } else {
        // The other eight alignments split the value the same way as the picture does.
        // taCenterCenter in a 75×50 cell, with text 40 wide and 16 high and no margins, gives x =
        // 37 − 20 = 17 and y = 25 − 8 = 17.
        const int tw = metrics.horizontalAdvance(text);
        const int th = metrics.height();
        switch (FTextAlign % 3) {
        case 0: x = hm + 1; break;
        case 1: x = width() / 2 - tw / 2 + hm; break;
        default: x = width() - tw - 1 - hm; break;
        }
        switch (FTextAlign / 3) {
        case 0: y = vm + 1; break;
        case 1: y = height() / 2 - th / 2 + vm; break;
        default: y = height() - th - 1 - vm; break;
        }
        // y is the top of the line; adding the ascent turns it into the baseline that drawText
        // expects.
        painter.drawText(x, y + metrics.ascent(), text);
    }
    // XCursor and YCursor are written on every paint and read by DrawCaret later in the same Draw.
    YCursor = y;
    // When the original text has a bracket, the caret follows the text before that bracket plus
    // the typed TextInput; otherwise it follows the whole shown text.
    const qsizetype bracket = FOrgCellText.indexOf(u'[');
    if (bracket >= 0)
        XCursor = x + metrics.horizontalAdvance(FOrgCellText.left(bracket) + TextInput);
    else
        XCursor = x + metrics.horizontalAdvance(text);
}

void TWordBankCell::DrawCaret(QPainter &painter)
{
    painter.save();
    // XOR composition inverts whatever lies under the caret so it stays visible on any background;
    // save and restore keep the mode to this call.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // The caret is as tall as the font's pixel size, 2 pixels wide, and starts one pixel left of
    // XCursor.
    const int height = std::abs(QFontInfo(font()).pixelSize());
    painter.fillRect(XCursor - 1, YCursor, 2, height, Qt::white);
    painter.restore();
}

// ---------------------------------------------------------------- platform events

void TWordBankCell::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // A disabled cell neither reports nor scripts the mouse entering, whereas leaving is reported
    // and scripted either way.
    if (!isEnabled())
        return;
    if (OnMouseEnter)
        OnMouseEnter(this);
    // The onmouseenter script block runs after the callback.
    ExecScript(u"onmouseenter"_s);
}

void TWordBankCell::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
    ExecScript(u"onmouseleave"_s);
}

void TWordBankCell::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // An enabled change repaints because DrawText greys the text of a disabled cell.
    if (event->type() == QEvent::EnabledChange)
        update();
}

// A stretched cell keeps its picture's size, whatever size it is given.
void TWordBankCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // FitToPicture returns at once unless the cell is stretched and has a picture.
    FitToPicture();
}

void TWordBankCell::mousePressEvent(QMouseEvent *event)
{
    // OnMouseDown is called for every button before the left-button drag handling.
    const QPoint pos = event->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
    if (event->button() == Qt::LeftButton)
        MouseDownLeft(pos.x(), pos.y());
}

void TWordBankCell::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), pos.x(), pos.y());
    // buttons() gives the buttons held during the move; with the left button up, the pointing-hand
    // cursor is put back.
    if (event->buttons() & Qt::LeftButton)
        MouseMoveLeft(pos.x(), pos.y());
    else
        setCursor(Qt::PointingHandCursor);
}

void TWordBankCell::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The platform control reports a click before the mouse-up, and only inside the cell.
    if (event->button() == Qt::LeftButton && rect().contains(pos) && OnClick)
        OnClick(this);
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y());
    // MouseUpAny runs for every button, after both callbacks.
    MouseUpAny();
}

void TWordBankCell::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (OnDblClick)
        OnDblClick(this);
    // A double click is also a press for the drag logic, as on the platform control.
    mousePressEvent(event);
}

TWordBankCell *TitleCell(QWidget *parent, const QString &text, int width, int height)
{
    // The parent owns the new cell through QWidget parenting; it is placed at the parent's
    // top-left corner.
    auto *cell = new TWordBankCell(parent);
    cell->setObjectName(QStringLiteral("wcTitle"));
    cell->setGeometry(0, 0, width, height);
    cell->SetCellText(text);
    cell->SetTextAlign(taCenterCenter);
    cell->SetBackColor(0x00808000);  // teal
    cell->SetFontColor(0x00FFFFFF);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    cell->setFont(font);
    return cell;
}

} // namespace lx::cells
