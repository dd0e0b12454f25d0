/*
 * Paints reward pictures and scene backgrounds with QPainter on new ARGB images, either
 * transparent or filled. The coloured and grey variants of each reward share one drawing, and
 * rewardColour swaps in a light grey. MouseScene draws its holes from the rectangles of
 * MouseHoles, so the painted arches and the form's hot spots share the same geometry. BoardScene
 * returns Background with its default size and no rules.
 */
#include "exercises/support/rewardpictures.h"

#include "exercises/support/pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace lx::pictures {

namespace {

QImage canvas(int width, int height, QColor fill = Qt::transparent)
{
    // A premultiplied ARGB image filled transparent keeps everything outside the drawing
    // see-through.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QColor rewardColour(bool coloured, QColor colour)
{
    // The grey stands in for every reward not yet earned, whatever its colour.
    return coloured ? colour : QColor(0xC8, 0xC8, 0xC8);
}

} // namespace

QImage Pot(bool coloured)
{
    QImage image = canvas(60, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = rewardColour(coloured, QColor(0xD0, 0x70, 0x30));
    // The outline is the fill colour darkened by a factor of 150.
    p.setPen(QPen(colour.darker(150), 2));
    p.setBrush(colour);
    QPainterPath pot;
    pot.moveTo(12, 20);
    pot.lineTo(48, 20);
    pot.lineTo(42, 54);
    pot.lineTo(18, 54);
    pot.closeSubpath();
    p.drawPath(pot);
    p.drawRect(8, 14, 44, 8);
    return image;
}

QImage Cup(bool coloured)
{
    QImage image = canvas(60, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = rewardColour(coloured, QColor(0xF0, 0xC0, 0x20));
    p.setPen(QPen(colour.darker(150), 2));
    p.setBrush(colour);
    // Angles are in sixteenths of a degree. Starting at 180 degrees and sweeping 180 draws the
    // lower half of an ellipse centred at y 16, a bowl from y 16 to 38 whose bottom meets the
    // stem.
    p.drawChord(QRect(12, -6, 36, 44), 180 * 16, 180 * 16);
    p.drawRect(27, 38, 6, 10);
    p.drawRect(18, 48, 24, 6);
    p.setBrush(Qt::NoBrush);
    // Two half-ellipses make the handles: from 90 to 270 degrees opens to the left, from -90 to 90
    // opens to the right.
    p.drawArc(QRect(4, 18, 12, 14), 90 * 16, 180 * 16);
    p.drawArc(QRect(44, 18, 12, 14), -90 * 16, 180 * 16);
    return image;
}

QImage Sun(bool coloured)
{
    QImage image = canvas(60, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = rewardColour(coloured, QColor(0xFF, 0xC8, 0x20));
    p.setPen(QPen(colour.darker(130), 3));
    for (int ray = 0; ray < 8; ++ray) {
        p.save();
        p.translate(30, 30);
        // Eight rays, 45 degrees apart, each running from radius 17 to 27 around the centre,
        // outside the disc of radius 14.
        p.rotate(ray * 45);
        p.drawLine(0, 17, 0, 27);
        p.restore();
    }
    p.setBrush(colour);
    p.drawEllipse(QPoint(30, 30), 14, 14);
    return image;
}

QImage Eraser()
{
    QImage image = canvas(120, 60, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x50, 0x30, 0x10), 2));
    p.setBrush(QColor(0xA0, 0x6A, 0x30));
    p.drawRoundedRect(QRect(10, 10, 100, 22), 6, 6);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawRect(QRect(14, 32, 92, 16));
    return image;
}

QImage CardPicture(int card)
{
    QImage image = canvas(90, 90);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The hue steps 30 degrees per card, so cards 1 to 11 differ and card 12 wraps to hue 0.
    const QColor colour = QColor::fromHsv((card * 30) % 360, 120, 240);
    p.setPen(QPen(colour.darker(160), 3));
    p.setBrush(colour);
    p.drawRoundedRect(QRect(8, 8, 74, 60), 12, 12);
    p.setBrush(colour.darker(120));
    p.drawEllipse(QRect(30, 20, 30, 30));
    return image;
}

QImage ListeningScene()
{
    QImage image = canvas(1024, 768, QColor(0xCF, 0xEB, 0xFF));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0xD8, 0xB0));
    p.drawRect(0, 560, 1024, 208);
    // Three rows of market stalls behind the cards.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // A 4 by 3 grid of stalls, 180 pixels apart across and 170 down. Each awning overhangs
            // its stall by 6 pixels on both sides.
            const QRect stall(90 + col * 180, 60 + row * 170, 150, 120);
            // The hue steps 28 degrees per stall: the last stall, 11, gets 308.
            p.setBrush(QColor::fromHsv((row * 4 + col) * 28 % 360, 60, 250));
            p.drawRect(stall);
            p.setBrush(QColor(0xD0, 0x40, 0x40));
            p.drawRect(stall.left() - 6, stall.top() - 14, stall.width() + 12, 18);
        }
    }
    return image;
}

QImage MouseScene()
{
    QImage image = canvas(1024, 768, QColor(0xE8, 0xD0, 0xA8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Skirting board and three holes: the hot spots of the form lie over them. Each hole is an
    // arch as high as its hot spot, so that the heading written in its middle stands on the dark.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9A, 0x6A, 0x3A));
    p.drawRect(0, 470, 1024, 30);
    p.setBrush(QColor(0x30, 0x20, 0x10));
    for (const QRect &hole : MouseHoles()) {
        // Stretching the bottom by the hole's height minus 4 makes the ellipse twice as tall, so
        // its upper half fills the hole. For hole {525, 143, 129, 113} the arch runs from y 145
        // down to 255, the hole's bottom row.
        const QRect arch = hole.adjusted(2, 2, -2, hole.height() - 4);
        p.drawChord(arch, 0, 180 * 16);
    }
    return image;
}

QList<QRect> MouseHoles()
{
    // Apart from each other, so that every heading stands whole on its own hole.
    return {{525, 143, 129, 113}, {219, 99, 127, 122}, {372, 196, 127, 113}};
}

QImage BoardScene()
{
    // Uses the default 1024 x 768 board without ruled lines.
    return Background();
}

} // namespace lx::pictures
