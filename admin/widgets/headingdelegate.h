#pragma once

#include "admin/widgets/contentgrid.h"

class QTableView;

namespace lx::db {
class TTableModel;
}

namespace lx::admin {

// Draws the rows of the content grids by their heading tag: an item in the normal font, a sub
// heading in bold, a main heading in bold and underlined. Exercise grids have a page column in
// which an item shows "Page." right-aligned and a heading nothing; word-list grids indent items
// by 15 pixels. The tag is read from the model's tag column (the view may hide it).
class THeadingDelegate : public TGuardedDelegate
{
    Q_OBJECT
public:
    enum class Kind { Exercises, WordLists };
    THeadingDelegate(Kind kind, int tagColumn, int pageColumn, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text a cell shows and the font it is drawn in, for the tests and for printing.
    QString displayText(const QModelIndex &index) const;
    QFont cellFont(const QModelIndex &index, const QFont &base) const;

private:
    int tagOf(const QModelIndex &index) const;

    Kind m_kind;
    int m_tagColumn;
    int m_pageColumn;
};

// Shows a grid's items below their headings: the name and, for exercises, the page before it
// (44 pixels wide). The delegate it installs belongs to the grid.
THeadingDelegate *ShowHeadedItems(QTableView *view, lx::db::TTableModel *model, THeadingDelegate::Kind kind);

} // namespace lx::admin
