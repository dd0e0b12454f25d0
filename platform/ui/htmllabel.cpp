/*
 * Shows HTML through a QTextDocument owned by the label and laid out at the widget's width.
 * Painting, anchorAt and anchorRect all read that document in widget coordinates. The size hints
 * lay out a throwaway copy, so asking for a size never changes the shown layout. relayout() has to
 * run after setHtml, a resize and a font change, because the document does not follow the widget's
 * width or font by itself. Press, release and move handle the links: a left press arms a click,
 * the matching release queues the signals, and a move switches the cursor.
 */
#include "platform/ui/htmllabel.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace lx::ui {

THTMLabel::THTMLabel(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, mouseMoveEvent only arrives while a button is held, and the hover cursor
    // over links would never change.
    setMouseTracking(true);
    // A zero margin puts the text at the widget's origin, so event positions can go to anchorAt
    // and the painter unchanged.
    m_document.setDocumentMargin(0);
    m_document.setDefaultFont(font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void THTMLabel::setHtml(const QString &html)
{
    m_html = html;
    m_document.setHtml(html);
    relayout();
    updateGeometry();
    update();
}

void THTMLabel::relayout()
{
    m_document.setDefaultFont(font());
    // A width of 0 (not yet shown) becomes -1, which turns wrapping off instead of wrapping at
    // every character.
    m_document.setTextWidth(width() > 0 ? width() : -1);
}

QString THTMLabel::anchorAt(const QPoint &pos) const
{
    return m_document.documentLayout()->anchorAt(pos);
}

QStringList THTMLabel::anchors() const
{
    QStringList hrefs;
    // Hrefs come in order of first appearance and duplicates are dropped; contains() is linear, so
    // the cost grows with the square of the link count.
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (!href.isEmpty() && !hrefs.contains(href))
                hrefs << href;
        }
    }
    return hrefs;
}

QRect THTMLabel::anchorRect(const QString &href) const
{
    m_document.size(); // lays the text out
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            // QTextLayout counts positions from the start of its block, not of the document.
            const int start = fragment.position() - block.position();
            const QTextLine line = layout->lineForTextPosition(start);
            if (!line.isValid())
                continue;
            // Only the fragment's first line is measured. For example, a fragment starting at 10
            // with length 20 on a line ending at 25 gives a rectangle over 10..25.
            const int end = qMin(start + fragment.length(), line.textStart() + line.textLength());
            const qreal x1 = line.cursorToX(start);
            const qreal x2 = line.cursorToX(end);
            // The block's layout position is its offset in the document; lines are relative to it.
            const QPointF origin = layout->position();
            return QRectF(origin.x() + x1, origin.y() + line.y(), x2 - x1, line.height()).toAlignedRect();
        }
    }
    // Reached when no fragment carries the href or none of its fragments has a laid-out line.
    return {};
}

QSize THTMLabel::sizeHint() const
{
    QTextDocument probe;
    probe.setDocumentMargin(0);
    probe.setDefaultFont(font());
    probe.setHtml(m_html);
    // The probe assumes 300 pixels before the widget has a width.
    probe.setTextWidth(width() > 0 ? width() : 300);
    return probe.size().toSize();
}

QSize THTMLabel::minimumSizeHint() const
{
    return {50, fontMetrics().height()};
}

int THTMLabel::heightForWidth(int width) const
{
    QTextDocument probe;
    probe.setDocumentMargin(0);
    probe.setDefaultFont(font());
    probe.setHtml(m_html);
    probe.setTextWidth(width);
    // Rounded up so a fractional last line is not clipped.
    return qCeil(probe.size().height());
}

void THTMLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Text is drawn in the foreground role's colour, so a label whose role or palette changes
    // draws its text to match.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    m_document.documentLayout()->draw(&painter, context);
}

void THTMLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void THTMLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        relayout();
        updateGeometry();
    }
}

void THTMLabel::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the click; any other press disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void THTMLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // The click counts only when a left press and left release both happened and the release is
    // still inside the label, so dragging off the label cancels it.
    if (!wasPressed || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The href is taken now, while the event's position is valid; the queued call only carries the
    // string.
    const QString href = anchorAt(event->position().toPoint());
    // Reported once the release is over: a form opened from a link runs its own loop, and inside
    // the label's release the mouse would not reach it.
    QMetaObject::invokeMethod(
        this,
        [this, href] {
            // clicked() always comes first; anchorClicked follows only when the release was on a
            // link.
            emit clicked();
            if (!href.isEmpty())
                emit anchorClicked(href);
        },
        Qt::QueuedConnection);
}

void THTMLabel::setHandCursor(bool everywhere)
{
    m_handEverywhere = everywhere;
    // With the flag off, the next mouse move picks the cursor from the link under it again.
    if (everywhere)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void THTMLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_handEverywhere) {
        if (!anchorAt(event->position().toPoint()).isEmpty())
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

} // namespace lx::ui
