/*
 * Draws each line of the results log by letting StickFiles::ParseResultLine split the item's text
 * into a tag and the text to show, then picking font, indent and mark from that tag. paint fills
 * the background by selection state and draws the text top-left in the row. sizeHint keeps the
 * base width but fixes every row's height.
 */
#include "foundation/homework/resultsdelegate.h"

#include "foundation/homework/stickfiles.h"

#include <QPainter>

namespace {

constexpr int Indent = 15;
// Every row gets this height whatever its font, so bold and underlined lines take the same room as
// plain ones.
constexpr int ItemHeight = 16;

// The "wrong" mark: 10 x 12 pixels, a red cross on white.
void drawWrongMark(QPainter &painter, QPoint corner)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 0, 0), 2));
    // With the corner that paint passes (row corner plus 2,2), the cross spans about x 3 to 11 in
    // the row, which is clear of the text that starts at Indent.
    const QRect box(corner.x() + 1, corner.y() + 2, 8, 8);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    painter.restore();
}

} // namespace

void TResultsLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // The save here and the restore at the end keep this item's pen and font from carrying over to
    // the next item drawn.
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    const StickFiles::TResultLine line = StickFiles::ParseResultLine(index.data().toString());
    QFont font = option.font;
    int left = Indent;
    switch (line.Tag) {
    case StickFiles::TResultTag::Wrong:
        drawWrongMark(*painter, option.rect.topLeft() + QPoint(2, 2));
        break;
    case StickFiles::TResultTag::Heading:
        font.setBold(true);
        font.setUnderline(true);
        // Only a heading starts at the left edge; every other tag keeps the 15-pixel indent that
        // leaves room for the cross.
        left = 0;
        break;
    case StickFiles::TResultTag::Asked:
        font.setBold(true);
        break;
    case StickFiles::TResultTag::Note:
    case StickFiles::TResultTag::Plain:
        break;
    }
    painter->setFont(font);
    painter->drawText(option.rect.adjusted(left, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, line.Text);
    painter->restore();
}

QSize TResultsLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), ItemHeight);
}
