/*
 * Draws with QPainter every picture the exercise forms show: the classroom background, the girl,
 * small marks, reward stars, the balloon and the buttons. Background and board rectangles derive
 * from the picture size, or come from ModuleBoard as fixed form coordinates for module numbers 3,
 * 5 and 7. The Background(const Board &) overload always paints a 1024 x 768 wall under such a
 * board.
 */
#include "exercises/support/pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace lx::pictures {

namespace {

QImage canvas(int width, int height, QColor fill = Qt::transparent)
{
    // Premultiplied ARGB keeps the alpha channel, so the transparent default fill lets a picture
    // lie over whatever is behind it.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void smooth(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
}

} // namespace

namespace {

QRect boardRect(int width, int height)
{
    // For 1024 x 768 the board is QRect(128, 64, 768, 384): an eighth in from the left, a twelfth
    // down, three quarters wide and half high.
    return QRect(width / 8, height / 12, width * 3 / 4, height / 2);
}

// Wall stripes and a wooden floor.
QImage wall(int width, int height)
{
    // Light stripes 32 pixels wide repeat every 64 pixels over the top three quarters; the bottom
    // quarter is the floor, with plank lines every 24 pixels, at 600, 624 … 744 for a height of
    // 768.
    QImage image = canvas(width, height, QColor(0xFF, 0xF4, 0xD6));
    QPainter p(&image);
    smooth(p);
    p.setPen(Qt::NoPen);
    for (int x = 0; x < width; x += 64) {
        p.setBrush(QColor(0xFF, 0xEC, 0xC0));
        p.drawRect(x, 0, 32, height * 3 / 4);
    }
    p.setBrush(QColor(0xC8, 0x9B, 0x6A));
    p.drawRect(0, height * 3 / 4, width, height / 4);
    p.setPen(QPen(QColor(0xA8, 0x7B, 0x4A), 2));
    for (int y = height * 3 / 4 + 24; y < height; y += 24)
        p.drawLine(0, y, width, y);
    return image;
}

// The school board: green with a wooden frame and a chalk tray, a paper sheet on it where the
// words stand.
void drawBoard(QImage &image, const Board &board)
{
    QPainter p(&image);
    smooth(p);
    const QRect &frame = board.board;
    // The 14-pixel frame pen is centred on the board edge, so half of it falls outside the
    // rectangle.
    p.setPen(QPen(QColor(0x8B, 0x5A, 0x2B), 14));
    p.setBrush(QColor(0x2F, 0x6B, 0x4F));
    p.drawRoundedRect(frame, 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));
    // The chalk tray hangs 6 pixels below the frame, inset 40 pixels on each side, with a white
    // chalk stick 80 pixels in.
    p.drawRect(frame.left() + 40, frame.bottom() + 6, frame.width() - 80, 12);
    p.setBrush(Qt::white);
    p.drawRoundedRect(frame.left() + 80, frame.bottom() + 1, 36, 8, 3, 3);
    p.setBrush(QColor(0xFF, 0xFF, 0xF8));
    p.setPen(QPen(QColor(0xCC, 0xCC, 0xBB), 1));
    const QRect &paper = board.paper;
    p.drawRect(paper);
    // Rules only where the module's rows are known: a rule through the words is worse than none.
    p.setPen(QPen(QColor(0xB0, 0xD0, 0xF0), 1));
    // A pitch of 0 or less draws no rules; otherwise rules start at rules.first and are drawn only
    // more than 4 pixels inside the paper's top and bottom.
    if (board.rules.pitch > 0) {
        for (int y = board.rules.first; y < paper.bottom() - 4; y += board.rules.pitch) {
            if (y > paper.top() + 4)
                p.drawLine(paper.left() + 4, y, paper.right() - 4, y);
        }
    }
}

} // namespace

QRect BoardPaper(int width, int height)
{
    // The paper is the board inset 40 pixels left and right and 30 top and bottom: for 1024 x 768
    // that is QRect(168, 94, 688, 324).
    return boardRect(width, height).adjusted(40, 30, -40, -30);
}

QImage Background(int width, int height, PaperRules rules)
{
    QImage image = wall(width, height);
    drawBoard(image, Board{boardRect(width, height), BoardPaper(width, height), rules});
    return image;
}

Board ModuleBoard(int module)
{
    switch (module) {
    case 3:  // ten sentences from x 145, tops 88 to 461; pencils and marks from x 82
        // The paper is the board inset 16 pixels on every side: 58 → 74, 64 → 80, 772 → 756 and
        // 521 → 505.
        return Board{QRect(QPoint(58, 64), QPoint(772, 521)), QRect(QPoint(74, 80), QPoint(756, 505)), {}};
    case 5:  // rows 30 pixels high every 32 pixels from y 88
        // The first rule at 116 lies 28 pixels below the top of the first row at 88, and the pitch
        // of 32 matches the row spacing.
        return Board{boardRect(1024, 768), BoardPaper(), PaperRules{88 + 28, 32}};
    case 7:  // two columns of eight lines at x 186 and 541, tops 184 to 464; pencils from x 130
        return Board{QRect(QPoint(104, 162), QPoint(816, 520)), QRect(QPoint(120, 176), QPoint(800, 504)),
                     PaperRules{184 + 28, 40}};
    default:
        return Board{boardRect(1024, 768), BoardPaper(), {}};
    }
}

QImage Background(const Board &board)
{
    QImage image = wall(1024, 768);
    drawBoard(image, board);
    return image;
}

QImage Girl(bool facingLeft)
{
    // The girl sits on opaque white. facingLeft translates by the width and scales x by -1, so
    // every later coordinate is drawn mirrored.
    QImage image = canvas(160, 260, QColor(0xFF, 0xFF, 0xFF));
    QPainter p(&image);
    smooth(p);
    if (facingLeft) {
        p.translate(160, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(QColor(0x55, 0x33, 0x22), 2));
    // Legs, dress, arms.
    p.setBrush(QColor(0xF2, 0xC2, 0x9B));
    p.drawRect(60, 200, 12, 50);
    p.drawRect(88, 200, 12, 50);
    p.setBrush(QColor(0xE0, 0x40, 0x60));
    QPainterPath dress;
    dress.moveTo(80, 100);
    dress.lineTo(125, 210);
    dress.lineTo(35, 210);
    dress.closeSubpath();
    p.drawPath(dress);
    p.setBrush(QColor(0xF2, 0xC2, 0x9B));
    p.drawRoundedRect(38, 115, 12, 60, 6, 6);
    p.drawRoundedRect(110, 115, 12, 60, 6, 6);
    // Head with hair and pony tails.
    p.setBrush(QColor(0xA0, 0x60, 0x20));
    // The pony tails are drawn before the head, which covers their inner halves. The hair chord
    // then covers the head's top.
    p.drawEllipse(QPoint(42, 60), 14, 22);
    p.drawEllipse(QPoint(118, 60), 14, 22);
    p.setBrush(QColor(0xF6, 0xD0, 0xAE));
    p.drawEllipse(QPoint(80, 60), 38, 42);
    p.setBrush(QColor(0xA0, 0x60, 0x20));
    // Qt angles are in sixteenths of a degree: 0 to 180 degrees gives the upper half of the
    // ellipse as hair.
    p.drawChord(QRect(42, 18, 76, 60), 0, 180 * 16);
    p.setBrush(QColor(0x33, 0x22, 0x11));
    p.drawEllipse(QPoint(66, 64), 4, 5);
    p.drawEllipse(QPoint(94, 64), 4, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xB0, 0x30, 0x30), 3, Qt::SolidLine, Qt::RoundCap));
    // The arc starts at 200 degrees and runs 140 degrees through the bottom of its rectangle,
    // giving a smile.
    p.drawArc(QRect(66, 66, 28, 22), 200 * 16, 140 * 16);
    // Shoes.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x80));
    p.drawEllipse(QRect(54, 244, 24, 12));
    p.drawEllipse(QRect(84, 244, 24, 12));
    return image;
}

QImage Tick()
{
    QImage image = canvas(18, 18);
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(QColor(0x10, 0xA0, 0x30), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygon({QPoint(3, 9), QPoint(7, 14), QPoint(15, 3)}));
    return image;
}

QImage Cross()
{
    QImage image = canvas(18, 18);
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(4, 4, 14, 14);
    p.drawLine(14, 4, 4, 14);
    return image;
}

QImage Pencil()
{
    QImage image = canvas(24, 24);
    QPainter p(&image);
    smooth(p);
    p.translate(12, 12);
    p.rotate(-45);
    p.setPen(QPen(QColor(0x60, 0x40, 0x10), 1));
    p.setBrush(QColor(0xFF, 0xC8, 0x20));
    p.drawRect(-8, -3, 14, 6);
    p.setBrush(QColor(0xFF, 0x90, 0xA0));
    p.drawRect(-11, -3, 3, 6);
    p.setBrush(QColor(0xF0, 0xD8, 0xB0));
    p.drawPolygon(QPolygon({QPoint(6, -3), QPoint(11, 0), QPoint(6, 3)}));
    return image;
}

namespace {

QImage curl(QColor colour)
{
    QImage image = canvas(40, 40);
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(colour);
    // A five-pointed star with a curl of ribbon under it.
    QPolygonF star;
    // Ten points alternate between radius 17 and 7 around (20, 19), starting straight up at -π/2
    // and stepping 36 degrees, which gives five tips.
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? 17 : 7;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        star << QPointF(20 + r * std::cos(a), 19 + r * std::sin(a));
    }
    p.drawPolygon(star);
    return image;
}

} // namespace

QImage RewardColoured()
{
    // The coloured and grey rewards differ only in fill, with the outline derived from it by
    // darker(140).
    return curl(QColor(0xFF, 0xC0, 0x10));
}

QImage RewardGrey()
{
    return curl(QColor(0xC8, 0xC8, 0xC8));
}

QImage ContinueArrow()
{
    QImage image = canvas(24, 16);
    QPainter p(&image);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x60, 0xD0));
    // The shaft runs from y 5 to 11, and the head widens from x 13 to the tip at (23, 8).
    p.drawPolygon(QPolygon({QPoint(0, 5), QPoint(13, 5), QPoint(13, 0), QPoint(23, 8),
                            QPoint(13, 15), QPoint(13, 11), QPoint(0, 11)}));
    return image;
}

QImage ExitButton()
{
    QImage image = canvas(24, 24);
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(QColor(0x20, 0x60, 0xD0), 2));
    p.setBrush(QColor(0xE8, 0xF0, 0xFF));
    p.drawEllipse(QRect(1, 1, 22, 22));
    p.setPen(QPen(QColor(0x20, 0x60, 0xD0), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPolyline(QPolygon({QPoint(9, 6), QPoint(15, 12), QPoint(9, 18)}));
    return image;
}

QImage Balloon(int width, int height)
{
    // Antialiasing is left off, so each edge pixel is either the green fill or the outline colour.
    QImage image = canvas(width, height, QColor(0x00, 0xFF, 0x00));
    QPainter p(&image);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
    p.setBrush(Qt::white);
    QPainterPath path;
    // The body leaves 30 pixels at the bottom for the tail, a triangle from the body's lower edge
    // between x 40 and 80 down to (24, height − 4).
    path.addRoundedRect(QRectF(4, 4, width - 8, height - 30), 24, 24);
    QPainterPath tail;
    tail.moveTo(40, height - 30);
    tail.lineTo(24, height - 4);
    tail.lineTo(80, height - 30);
    tail.closeSubpath();
    // Uniting body and tail draws one outline, with no line between them.
    p.drawPath(path.united(tail));
    return image;
}

QImage NoticeIcon()
{
    QImage image = canvas(48, 46);
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(QColor(0x90, 0x60, 0x00), 2));
    p.setBrush(QColor(0xFF, 0xD0, 0x30));
    // A yellow warning triangle with an exclamation mark made of a round-capped stroke and a dot.
    p.drawPolygon(QPolygon({QPoint(24, 2), QPoint(46, 44), QPoint(2, 44)}));
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(24, 16, 24, 30);
    p.drawPoint(24, 38);
    return image;
}

} // namespace lx::pictures
