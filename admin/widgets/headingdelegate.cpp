/*
 * Paints each grid cell by its row's heading tag. The style draws background, selection and focus
 * with the text removed, and then the delegate draws the text itself in a font and position chosen
 * by tag and column. displayText and cellFont hold those choices, so paint and other callers
 * agree. ShowHeadedItems finds the tag and page columns by field name, shows the needed columns
 * and installs the delegate on the view.
 */
#include "admin/widgets/headingdelegate.h"

#include "foundation/levels/levellist.h"
#include "platform/db/tablemodel.h"

#include <QApplication>
#include <QPainter>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {
constexpr int PageSpare = 4;
constexpr int ItemIndent = 15;
} // namespace

THeadingDelegate::THeadingDelegate(Kind kind, int tagColumn, int pageColumn, QObject *parent)
    : TGuardedDelegate(parent), m_kind(kind), m_tagColumn(tagColumn), m_pageColumn(pageColumn)
{}

int THeadingDelegate::tagOf(const QModelIndex &index) const
{
    // siblingAtColumn lets a cell of any column read its row's tag, even with the tag column
    // hidden.
    return index.siblingAtColumn(m_tagColumn).data(Qt::EditRole).toInt();
}

QString THeadingDelegate::displayText(const QModelIndex &index) const
{
    const int tag = tagOf(index);
    if (m_kind == Kind::Exercises && index.column() == m_pageColumn) {
        // A new exercise gets its page number when the pages are numbered again on closing;
        // until then it has none to show.
        const int page = index.data(Qt::EditRole).toInt();
        // Example: an item with page 12 shows "12.", and with page 0 nothing; a heading shows
        // nothing whatever its page.
        return tag == lx::levels::ltItem && page > 0 ? QString::number(page) + u'.' : QString();
    }
    return index.data(Qt::DisplayRole).toString();
}

QFont THeadingDelegate::cellFont(const QModelIndex &index, const QFont &base) const
{
    QFont font = base;
    const int tag = tagOf(index);
    font.setBold(tag >= lx::levels::ltSubHeading);
    font.setUnderline(tag == lx::levels::ltMainHeading);
    return font;
}

void THeadingDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const int tag = tagOf(index);
    // For a 100-pixel cell at x 0 the text spans 2 to 97; a word-list item starts at 15, and a
    // page number ends right-aligned at 95.
    QRect text = option.rect.adjusted(2, 0, -2, 0);
    Qt::Alignment align = Qt::AlignVCenter | Qt::AlignLeft;
    if (m_kind == Kind::Exercises && index.column() == m_pageColumn) {
        text = option.rect.adjusted(0, 0, -PageSpare, 0);
        align = Qt::AlignVCenter | Qt::AlignRight;
    } else if (m_kind == Kind::WordLists && tag == lx::levels::ltItem) {
        text.setLeft(option.rect.left() + ItemIndent);
    }
    painter->save();
    // option.font is used, not opt.font, so a font the model gives for the cell has no effect
    // here.
    painter->setFont(cellFont(index, option.font));
    painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    painter->drawText(text, int(align), displayText(index));
    painter->restore();
}

THeadingDelegate *ShowHeadedItems(QTableView *view, lx::db::TTableModel *model, THeadingDelegate::Kind kind)
{
    const bool exercises = kind == THeadingDelegate::Kind::Exercises;
    const int page = exercises ? model->columnOfField(u"Page"_s) : -1;
    ShowColumns(view, model, exercises ? QStringList{u"Page"_s, u"Name"_s} : QStringList{u"Name"_s});
    if (exercises)
        view->setColumnWidth(page, 44);
    auto *delegate = new THeadingDelegate(kind, model->columnOfField(u"Tag"_s), page, view);
    view->setItemDelegate(delegate);
    return delegate;
}

} // namespace lx::admin
