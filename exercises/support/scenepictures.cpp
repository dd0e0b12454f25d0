/*
 * Paints the clicking and sorting scenes and the flag and nut rewards. landscape gives both scenes
 * the same sky, grass and sun; only the horizon height differs. squirrel is drawn around an anchor
 * point, mirrored when it faces left. flagOrNut holds the drawing for both rewards, and Flag and
 * Nut only choose their colour or the shared grey. Every picture starts from canvas, a
 * premultiplied ARGB image filled transparent by default.
 */
#include "exercises/support/scenepictures.h"

#include <QPainter>
#include <QPainterPath>

namespace lx::pictures {

namespace {

QImage canvas(int width, int height, QColor fill = Qt::transparent)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    QPainter(&image).setRenderHint(QPainter::Antialiasing);
    return image;
}

// Sky above, grass below.
void landscape(QPainter &p, int width, int height, int horizon)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCF, 0xEB, 0xFF));
    p.drawRect(0, 0, width, horizon);
    p.setBrush(QColor(0x9C, 0xD6, 0x7A));
    p.drawRect(0, horizon, width, height - horizon);
    p.setBrush(QColor(0xFF, 0xE0, 0x60));
    // The sun sits 90 pixels left of the right edge and 70 below the top, with radius 40.
    p.drawEllipse(QPoint(width - 90, 70), 40, 40);
}

void squirrel(QPainter &p, QPoint at, bool facingLeft)
{
    p.save();
    p.translate(at);
    if (facingLeft)
        p.scale(-1, 1);
    p.setPen(QPen(QColor(0x6B, 0x3A, 0x12), 2));
    p.setBrush(QColor(0xC0, 0x6A, 0x2A));
    QPainterPath tail;
    // The tail is drawn first, at negative x, so the body and head paint over its root.
    tail.moveTo(-30, 40);
    tail.cubicTo(-90, 20, -80, -70, -30, -60);
    tail.cubicTo(-55, -30, -50, 10, -20, 30);
    p.drawPath(tail);
    p.drawEllipse(QRect(-30, -10, 60, 70));   // body
    p.drawEllipse(QRect(10, -45, 44, 40));    // head
    p.drawEllipse(QRect(18, -58, 12, 18));    // ear
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(40, -28), 3, 3);
    p.restore();
}

QImage flagOrNut(bool flag, QColor colour)
{
    QImage image = canvas(60, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(150), 2));
    if (flag) {
        p.drawLine(14, 6, 14, 56);
        p.setBrush(colour);
        // The pennant hangs from the pole just right of x 14 and points to x 50.
        p.drawPolygon(QPolygon({QPoint(15, 8), QPoint(50, 18), QPoint(15, 30)}));
    } else {
        p.setBrush(colour);
        p.drawEllipse(QRect(14, 20, 32, 34));
        p.setBrush(colour.darker(130));
        // The cap is the upper half of a wider ellipse laid over the top of the nut.
        p.drawChord(QRect(10, 10, 40, 24), 0, 180 * 16);
    }
    return image;
}

} // namespace

QImage Flag(bool coloured)
{
    return flagOrNut(true, coloured ? QColor(0xE8, 0x30, 0x30) : QColor(0xC8, 0xC8, 0xC8));
}

QImage Nut(bool coloured)
{
    return flagOrNut(false, coloured ? QColor(0xB8, 0x78, 0x30) : QColor(0xC8, 0xC8, 0xC8));
}

QImage Speaker()
{
    QImage image = canvas(20, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawPolygon(QPolygon({QPoint(2, 7), QPoint(6, 7), QPoint(11, 3), QPoint(11, 17), QPoint(6, 13), QPoint(2, 13)}));
    p.setBrush(Qt::NoBrush);
    // Two arcs from -60 to 60 degrees, one wider than the other, draw the sound waves right of the
    // cone.
    p.drawArc(QRect(10, 5, 6, 10), -60 * 16, 120 * 16);
    p.drawArc(QRect(10, 2, 10, 16), -60 * 16, 120 * 16);
    return image;
}

QImage ClickingScene()
{
    QImage image = canvas(1024, 768);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    landscape(p, 1024, 768, 260);
    // Ten wooden signs, one under each syllable card.
    const QList<QRect> signs = {{66, 105, 111, 114}, {249, 103, 121, 112}, {424, 95, 133, 117},
                                {594, 121, 119, 113}, {90, 266, 137, 117}, {277, 253, 240, 145},
                                {115, 431, 131, 95},  {573, 266, 132, 130}, {324, 439, 131, 95},
                                {560, 434, 131, 95}};
    for (const QRect &sign : signs) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8B, 0x5A, 0x2B));
        // The post runs down from the sign's centre for half its height plus 20 pixels, so it
        // shows below the board.
        p.drawRect(sign.center().x() - 5, sign.center().y(), 10, sign.height() / 2 + 20);
        p.setPen(QPen(QColor(0x8B, 0x5A, 0x2B), 4));
        p.setBrush(QColor(0xF5, 0xDE, 0xB3));
        // The board is inset 4 pixels at the sides and 14 at top and bottom.
        p.drawRoundedRect(sign.adjusted(4, 14, -4, -14), 10, 10);
    }
    return image;
}

QImage SortingScene()
{
    QImage image = canvas(1024, 768);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The horizon is lower here than the 260 of the clicking scene, which leaves room for the
    // tree.
    landscape(p, 1024, 768, 420);
    // A tree whose branches carry the two squirrels.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));
    p.drawRect(360, 160, 60, 300);
    p.setBrush(QColor(0x4C, 0xA0, 0x40));
    p.drawEllipse(QRect(150, 20, 480, 260));
    squirrel(p, QPoint(265, 330), false);
    // The second squirrel sits higher on the tree, mirrored to face the first.
    squirrel(p, QPoint(478, 195), true);
    return image;
}

} // namespace lx::pictures
