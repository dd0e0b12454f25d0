/*
 * Paints a bevel as two one-pixel lines: the palette's Dark shadow with its Light colour beside
 * it. Box and frame paint the same two offset rectangles, each line shape paints one edge, and a
 * spacer paints nothing. SetShape repaints at once.
 */
#include "platform/ui/bevel.h"

#include <QPainter>

namespace lx::ui {

TBevel::TBevel(QWidget *parent, TBevelShape shape)
    : QWidget(parent)
    , m_shape(shape)
{}

void TBevel::SetShape(TBevelShape shape)
{
    m_shape = shape;
    update();
}

// Lowered look: a shadow line with a light line just inside it.
void TBevel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const int right = width() - 1;
    const int bottom = height() - 1;
    switch (m_shape) {
    case bsBox:
    case bsFrame:
        painter.setPen(shadow);
        // A stroked rectangle covers one pixel more than its size, so at width 10 (right 9) the
        // shadow spans columns 0 to 8 and the light spans 1 to 9.
        painter.drawRect(0, 0, right - 1, bottom - 1);
        painter.setPen(light);
        painter.drawRect(1, 1, right - 1, bottom - 1);
        break;
    case bsTopLine:
        painter.setPen(shadow);
        painter.drawLine(0, 0, right, 0);
        painter.setPen(light);
        painter.drawLine(0, 1, right, 1);
        break;
    case bsBottomLine:
        painter.setPen(shadow);
        // On the bottom and right edges the shadow lies one pixel inside and the light on the
        // outer pixel; on the top and left edges it is the other way round.
        painter.drawLine(0, bottom - 1, right, bottom - 1);
        painter.setPen(light);
        painter.drawLine(0, bottom, right, bottom);
        break;
    case bsLeftLine:
        painter.setPen(shadow);
        painter.drawLine(0, 0, 0, bottom);
        painter.setPen(light);
        painter.drawLine(1, 0, 1, bottom);
        break;
    case bsRightLine:
        painter.setPen(shadow);
        painter.drawLine(right - 1, 0, right - 1, bottom);
        painter.setPen(light);
        painter.drawLine(right, 0, right, bottom);
        break;
    case bsSpacer:
        break;
    }
}

} // namespace lx::ui
