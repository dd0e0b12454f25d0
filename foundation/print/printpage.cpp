/*
 * Prints a form panel by drawing its shown child controls onto one page, scaled so the panel fills
 * it. Print starts a job, sets ScaleX and ScaleY from the page and panel sizes and UnitX and UnitY
 * as their whole parts, points m_painter at the job's painter for the run and walks the panel's
 * children. PrintControl sends each child by its type to a drawing routine; group boxes, panels,
 * stacks and tab widgets go on into their own children. The Tag property against PrintTags chooses
 * which controls print, and each control's bounds come from its geometry within its parent,
 * scaled.
 */
#include "foundation/print/printpage.h"

#include "foundation/cells/wordbankcell.h"
#include "platform/print/printers.h"
#include "platform/ui/bevel.h"
#include "platform/ui/stringgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lx::printing {

namespace {

int tagOf(const QWidget *control)
{
    // A control without a Tag property reads as 0.
    return control->property("Tag").toInt();
}

int truncated(double value)
{
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(std::trunc(value));
}

// Rectangles as left, top, right and bottom edges, right and bottom exclusive.
QRect edges(int left, int top, int right, int bottom)
{
    // edges(10, 20, 30, 50) is a rectangle 20 wide and 30 high.
    return QRect(left, top, right - left, bottom - top);
}

int horizontalAlignment(Qt::Alignment alignment)
{
    // Right wins over centre; any other alignment prints left.
    if (alignment & Qt::AlignRight)
        return Qt::AlignRight;
    if (alignment & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// The control's font at its point size, also when the form gave it in pixels.
QFont pointFont(const QWidget *control)
{
    QFont font = control->font();
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / control->logicalDpiY());
    return font;
}

} // namespace

TPrintPage::TPrintPage(QObject *owner)
    : QObject(owner)
{}

bool TPrintPage::passesFilter(const QWidget *child) const
{
    // isHidden is the control's own hidden flag, not its parents'.
    if (child->isHidden())
        return false;
    const int tag = tagOf(child);
    // A negative tag never prints; PrintTags 0 prints every other tag; else every bit of PrintTags
    // must be set: PrintTags 3 prints tag 7 but not tag 5.
    return tag >= 0 && (PrintTags == 0 || (tag & PrintTags) == PrintTags);
}

void TPrintPage::printChildren(const QWidget *container)
{
    // Direct children in child order, which is the drawing order: a later child is drawn over an
    // earlier one.
    for (QObject *object : container->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && passesFilter(child))
            PrintControl(child);
    }
}

bool TPrintPage::Print()
{
    // A panel of no width or height would make the scales below divide by zero.
    if (!Panel || Panel->width() <= 0 || Panel->height() <= 0)
        return false;
    std::unique_ptr<lx::print::PrintJob> job = lx::print::printers().beginJob(Panel->window()->windowTitle());
    if (!job)
        return false;
    // Each axis is scaled on its own, so the panel's shape is not kept: a page 4800 wide over a
    // panel 800 wide gives ScaleX 6 and UnitX 6.
    ScaleX = double(job->pageSize().width()) / Panel->width();
    ScaleY = double(job->pageSize().height()) / Panel->height();
    UnitX = truncated(ScaleX);
    UnitY = truncated(ScaleY);
    // PainterReset clears m_painter however Print returns, an exception included, so no routine
    // keeps the job's painter after the job goes.
    struct PainterReset
    {
        QPainter *&painter;
        ~PainterReset() { painter = nullptr; }
    } reset{m_painter};
    m_painter = &job->painter();
    printChildren(Panel);
    // A failure above still ends the job: the job finishes when it goes.
    return job->finish();
}

// A control's bounds within its own parent, scaled; no offset of nested parents is added.
QRect TPrintPage::scaledBounds(const QWidget *control) const
{
    return scaledRect(control->geometry());
}

QRect TPrintPage::scaledRect(const QRect &bounds) const
{
    // Both edges are scaled, then subtracted, so touching controls still touch: x 10 and width 15
    // at ScaleX 2.5 give 25 to 62.
    return edges(truncated(bounds.x() * ScaleX), truncated(bounds.y() * ScaleY),
                 truncated((bounds.x() + bounds.width()) * ScaleX),
                 truncated((bounds.y() + bounds.height()) * ScaleY));
}

QFont TPrintPage::scaledFont(const QFont &font) const
{
    QFont scaled = font;
    double pixels = font.pixelSize();
    // A font given in points is turned into pixels at 96 per 72: 12 points give 16 pixels, at
    // ScaleY 6 that is 96.
    if (pixels <= 0)
        pixels = font.pointSizeF() * 96.0 / 72.0;
    // Never under one pixel.
    scaled.setPixelSize(std::max(1, truncated(pixels * ScaleY)));
    return scaled;
}

void TPrintPage::resetPen()
{
    // The pen is UnitY wide, so lines grow with the page; PrintControl calls this first, so every
    // control starts from this state.
    m_painter->setPen(QPen(Qt::black, UnitY, Qt::SolidLine));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->setBackgroundMode(Qt::TransparentMode);
    m_painter->setBackground(Qt::white);
}

void TPrintPage::PrintControl(QWidget *control)
{
    resetPen();
    // Called before the control is drawn.
    if (OnUpdatePrintStatus)
        OnUpdatePrintStatus(control);
    // Tested before QLabel, which a word bank cell would also pass, as printPanel's test shows.
    if (qobject_cast<lx::cells::TWordBankCell *>(control))
        printWordBankCell(control);
    else if (qobject_cast<QLabel *>(control))
        printLabel(control);
    else if (qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QTextEdit *>(control))
        printMultiLineEdit(control);
    else if (qobject_cast<QLineEdit *>(control))
        printLineEdit(control);
    else if (qobject_cast<QComboBox *>(control))
        printComboBox(control);
    else if (qobject_cast<QTableWidget *>(control))
        printGrid(control);
    else if (qobject_cast<QCheckBox *>(control))
        printCheckBox(control);
    else if (qobject_cast<QGroupBox *>(control))
        printGroupBox(control);
    else if (qobject_cast<lx::ui::TBevel *>(control))
        printBevel(control);
    else if (auto *stack = qobject_cast<QStackedWidget *>(control)) {
        if (stack->currentWidget())
            printChildren(stack->currentWidget());
    } else if (auto *tabs = qobject_cast<QTabWidget *>(control)) {
        if (tabs->currentWidget())
            printChildren(tabs->currentWidget());
    } else if (control->metaObject() == &QFrame::staticMetaObject) {
        const auto *frame = static_cast<QFrame *>(control);
        if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)
            printBevel(control);
        else
            printPanel(control);
    }
}

void TPrintPage::printLabel(QWidget *control)
{
    auto *label = static_cast<QLabel *>(control);
    const QRect bounds = scaledBounds(control);
    // A picture prints in place of the text, stretched over the bounds.
    const QPixmap picture = label->pixmap();
    if (!picture.isNull()) {
        m_painter->drawPixmap(bounds, picture);
        return;
    }
    QString text = label->text();
    // Rich text is reduced to plain text, since drawText prints plain text.
    if (label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    m_painter->setFont(scaledFont(label->font()));
    // Three pixels wider on the right, so the last letters are not wrapped off.
    const QRect rect = edges(bounds.left(), bounds.top(), bounds.left() + bounds.width() + 3,
                             bounds.top() + bounds.height());
    m_painter->drawText(rect, horizontalAlignment(label->alignment()) | Qt::AlignTop | Qt::TextWordWrap
                                  | Qt::TextExpandTabs,
                        text.left(255));
}

void TPrintPage::printMultiLineEdit(QWidget *control)
{
    QString text;
    bool wraps = true;
    int alignment = Qt::AlignLeft;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        text = plain->toPlainText();
        wraps = plain->lineWrapMode() != QPlainTextEdit::NoWrap;
    } else {
        auto *rich = static_cast<QTextEdit *>(control);
        text = rich->toPlainText();
        wraps = rich->lineWrapMode() != QTextEdit::NoWrap;
        alignment = horizontalAlignment(rich->alignment());
    }
    const QFont font = scaledFont(control->font());
    m_painter->setFont(font);
    QRect bounds = scaledBounds(control);
    int left = bounds.left();
    int top = bounds.top();
    int right = bounds.left() + bounds.width();
    int bottom = bounds.top() + bounds.height();
    // QPlainTextEdit and QTextEdit both derive from QFrame, so the cast holds for both.
    if (static_cast<QFrame *>(control)->frameShape() != QFrame::NoFrame) {
        m_painter->drawRect(bounds);
        // Text sits two units in from the side edges and three below the top.
        left += 2 * UnitX;
        right -= 2 * UnitX;
        top += 3 * UnitY;
        // The last line that would touch the frame is left out.
        bottom -= font.pixelSize();
    }
    m_painter->drawText(edges(left, top, right, bottom),
                        alignment | Qt::AlignTop | Qt::TextExpandTabs | (wraps ? Qt::TextWordWrap : 0),
                        text);
}

void TPrintPage::printLineEdit(QWidget *control)
{
    auto *edit = static_cast<QLineEdit *>(control);
    m_painter->setFont(scaledFont(edit->font()));
    QRect bounds = scaledBounds(control);
    if (edit->hasFrame())
        m_painter->drawRect(bounds);
    // The text is moved in after the frame is drawn, so the frame keeps the full bounds.
    bounds.setLeft(bounds.left() + 2 * UnitX);
    m_painter->drawText(bounds, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, edit->text());
}

void TPrintPage::printComboBox(QWidget *control)
{
    auto *combo = static_cast<QComboBox *>(control);
    m_painter->setFont(scaledFont(combo->font()));
    QRect bounds = scaledBounds(control);
    m_painter->drawRect(bounds);
    bounds.setLeft(bounds.left() + 2 * UnitX);
    m_painter->drawText(bounds, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, combo->currentText());
}

// The cells the grid shows now; a frame round the grid frames every cell on paper.
void TPrintPage::printGrid(QWidget *control)
{
    auto *grid = static_cast<QTableWidget *>(control);
    m_painter->setFont(scaledFont(grid->font()));
    // Grid lines stay one pixel, not UnitY.
    m_painter->setPen(QPen(Qt::black, 1));
    const bool bordered = grid->frameShape() != QFrame::NoFrame;
    const int lineWidth = grid->showGrid() ? 1 : 0;
    // The viewport rectangle is in viewport coordinates, as visualRect's cells are, so cells
    // scrolled out of view are skipped.
    const QRect viewport = grid->viewport()->rect();
    // The grid's position in its parent plus the viewport's in the grid puts cells in the parent's
    // coordinates, the space of every other control's geometry.
    const QPoint origin = grid->pos() + grid->viewport()->pos();
    const auto *stringGrid = qobject_cast<lx::ui::TStringGrid *>(grid);
    for (int column = 0; column < grid->columnCount(); ++column) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, column));
            if (cell.isEmpty() || !cell.intersects(viewport))
                continue;
            const int left = origin.x() + cell.left();
            const int top = origin.y() + cell.top();
            // The grid line is added, so neighbouring cells share an edge.
            const int right = left + cell.width() + lineWidth;
            const int bottom = top + cell.height() + lineWidth;
            const QRect scaled = edges(truncated(left * ScaleX), truncated(top * ScaleY),
                                       truncated(right * ScaleX), truncated(bottom * ScaleY));
            const bool fixed = stringGrid && stringGrid->IsFixedCell(column, row);
            if (fixed)
                m_painter->fillRect(scaled, stringGrid->FixedColor());
            if (bordered)
                m_painter->drawRect(edges(scaled.left(), scaled.top(), scaled.left() + scaled.width() + 1,
                                          scaled.top() + scaled.height() + 1));
            const QTableWidgetItem *item = grid->item(row, column);
            if (!item)
                continue;
            QRect textRect = scaled;
            textRect.setLeft(textRect.left() + 2 * UnitX);
            m_painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                item->text().left(255));
        }
    }
}

void TPrintPage::printCheckBox(QWidget *control)
{
    auto *box = static_cast<QCheckBox *>(control);
    // A font in points, not scaled by ScaleY: its printed size follows the printer's resolution.
    m_painter->setFont(pointFont(control));
    const QRect bounds = scaledBounds(control);
    // The box is 12 form pixels square, scaled.
    const int width = truncated(12 * ScaleX);
    const int height = truncated(12 * ScaleY);
    // Right to left puts the box at the right with the caption to its left.
    const bool boxLeft = box->layoutDirection() == Qt::LeftToRight;
    const int left = boxLeft ? bounds.left() : bounds.left() + bounds.width() - width;
    const int top = bounds.top() + (bounds.height() - height) / 2;
    const QRect square = edges(left, top, left + width, top + height);
    m_painter->drawRect(square);
    if (box->isChecked()) {
        m_painter->setPen(QPen(Qt::black, 2 * UnitY));
        // A box 72 wide at UnitX 6 gives tick points at left + 6, left + 30 and left + 66.
        const QPoint tick[] = {
            QPoint(left + UnitX, top + height / 2),
            QPoint(left + width / 2 - UnitX, top + height - 2 * UnitY),
            QPoint(left + width - UnitX, top + UnitY),
        };
        m_painter->drawPolyline(tick, 3);
        // Back to the normal pen after the thicker tick, so the caption and later controls use it.
        resetPen();
    }
    const QRect caption = boxLeft
                              ? edges(left + width + 2 * UnitX, bounds.top(), bounds.left() + bounds.width(),
                                      bounds.top() + bounds.height())
                              : edges(bounds.left(), bounds.top(), left - 2 * UnitX, bounds.top() + bounds.height());
    m_painter->drawText(caption, (boxLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextSingleLine,
                        box->text());
}

// A line bevel is the one edge of its bounds it names; a Qt line frame runs through its middle,
// where it shows on screen.
void TPrintPage::printBevel(QWidget *control)
{
    m_painter->setPen(QPen(Qt::black, 1));
    const QRect bounds = scaledBounds(control);
    const int left = bounds.left();
    const int top = bounds.top();
    const int right = bounds.left() + bounds.width();
    const int bottom = bounds.top() + bounds.height();
    if (const auto *bevel = qobject_cast<lx::ui::TBevel *>(control)) {
        switch (bevel->Shape()) {
        case lx::ui::TBevel::bsBox:
        case lx::ui::TBevel::bsFrame:
            m_painter->drawRect(bounds);
            break;
        case lx::ui::TBevel::bsTopLine:
            m_painter->drawLine(left, top, right, top);
            break;
        case lx::ui::TBevel::bsBottomLine:
            m_painter->drawLine(left, bottom, right, bottom);
            break;
        case lx::ui::TBevel::bsLeftLine:
            m_painter->drawLine(left, top, left, bottom);
            break;
        case lx::ui::TBevel::bsRightLine:
            m_painter->drawLine(right, top, right, bottom);
            break;
        // A spacer draws nothing.
        case lx::ui::TBevel::bsSpacer:
            break;
        }
        return;
    }
    // Only line frames reach this point from PrintControl.
    if (static_cast<QFrame *>(control)->frameShape() == QFrame::HLine) {
        const int y = top + bounds.height() / 2;
        m_painter->drawLine(left, y, right, y);
    } else {
        const int x = left + bounds.width() / 2;
        m_painter->drawLine(x, top, x, bottom);
    }
}

void TPrintPage::printGroupBox(QWidget *control)
{
    auto *group = static_cast<QGroupBox *>(control);
    const QFont font = pointFont(control);
    m_painter->setFont(font);
    const int fontHeight = QFontMetrics(font, m_painter->device()).height();
    const QRect bounds = scaledBounds(control);
    const int left = bounds.left() + UnitX;
    const int right = bounds.left() + bounds.width() - UnitX;
    const int bottom = bounds.top() + bounds.height() - UnitY;
    // The frame's top lies half a font height down, so the caption sits on the line.
    const int top = bounds.top() + UnitY + std::abs(fontHeight) / 2;
    const QString caption = group->title();
    if (caption.isEmpty()) {
        m_painter->drawRect(edges(left, top, right, bottom));
    } else {
        // The caption starts 8 form pixels in.
        const int captionX = bounds.left() + truncated(8 * ScaleX);
        m_painter->drawText(QPoint(captionX, bounds.top() + QFontMetrics(font, m_painter->device()).ascent()),
                            caption);
        const int captionWidth = QFontMetrics(font, m_painter->device()).horizontalAdvance(caption);
        // The polyline leaves a gap in the top line from 4 to the caption's width plus 10 scaled
        // pixels in, where the caption stands; the caption width is already in printer pixels.
        const QPoint frame[] = {
            QPoint(left + captionWidth + truncated(10 * ScaleX), top),
            QPoint(right, top),
            QPoint(right, bottom),
            QPoint(left, bottom),
            QPoint(left, top),
            QPoint(left + truncated(4 * ScaleX), top),
        };
        m_painter->drawPolyline(frame, 6);
    }
    // Children come after the frame, so they are drawn over it.
    printChildren(group);
}

void TPrintPage::printPanel(QWidget *control)
{
    m_painter->setPen(QPen(Qt::black, 1));
    const QRect bounds = scaledBounds(control);
    if (static_cast<QFrame *>(control)->frameShape() != QFrame::NoFrame) {
        const int left = bounds.left();
        const int top = bounds.top();
        const int right = bounds.left() + bounds.width();
        const int bottom = bounds.top() + bounds.height();
        // Two L-shaped halves, top-left and bottom-right, with the right and bottom lines one unit
        // in.
        const QPoint first[] = {QPoint(left, bottom - UnitY), QPoint(left, top), QPoint(right - UnitX, top)};
        const QPoint second[] = {QPoint(right - UnitX, top + UnitY), QPoint(right - UnitX, bottom - UnitY),
                                 QPoint(left + UnitX, bottom - UnitY)};
        m_painter->drawPolyline(first, 3);
        m_painter->drawPolyline(second, 3);
    }
    // Pictures in a panel are placed in the panel's parent (one pixel in from its edge); every
    // other child at its bounds within the panel.
    for (QObject *object : control->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || !passesFilter(child))
            continue;
        auto *label = qobject_cast<QLabel *>(child);
        if (label && !qobject_cast<lx::cells::TWordBankCell *>(child) && !label->pixmap().isNull()) {
            // A panel at (100, 50) and a picture at (5, 5) within it give (104, 54) before
            // scaling.
            m_painter->drawPixmap(scaledRect(child->geometry().translated(control->x() - 1, control->y() - 1)),
                                  label->pixmap());
        } else {
            PrintControl(child);
        }
    }
}

// Only the cell's picture and text go on paper: no frame, background or progress strip.
void TPrintPage::printWordBankCell(QWidget *control)
{
    auto *cell = static_cast<lx::cells::TWordBankCell *>(control);
    const QRect bounds = scaledBounds(control);
    if (cell->ImageVisible() && !cell->Picture().isNull())
        m_painter->drawImage(bounds, cell->Picture());
    if (cell->TextVisible()) {
        m_painter->setFont(scaledFont(cell->font()));
        const QRect rect = edges(bounds.left(), bounds.top(), bounds.left() + bounds.width() + 3,
                                 bounds.top() + bounds.height());
        // Only top-right prints right-aligned; every other value prints left.
        const int alignment = cell->TextAlign() == lx::cells::taTopRight ? Qt::AlignRight : Qt::AlignLeft;
        m_painter->drawText(rect, alignment | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs,
                            cell->CellText());
    }
}

} // namespace lx::printing
