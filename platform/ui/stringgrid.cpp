/*
 * Gives QTableWidget a cell API addressed as (column, row) and flips it to Qt's (row, column)
 * order on each access. Fixed cells are not stored anywhere: a delegate asks the grid per painted
 * cell whether it is fixed and fills its background first. The fixed-count and colour setters only
 * repaint the viewport, since nothing about the layout changes. The default fixed colour comes
 * from the named system colour through tcolor.
 */
#include "platform/ui/stringgrid.h"

#include "platform/ui/tcolor.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace lx::ui {

namespace {

// Fills the fixed cells with the grid's fixed colour before the text goes on.
class FixedCellDelegate : public QStyledItemDelegate
{
public:
    explicit FixedCellDelegate(TStringGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Filled before the base paint, so the text lands on top of the colour.
        if (m_grid->IsFixedCell(index.column(), index.row()))
            painter->fillRect(option.rect, m_grid->FixedColor());
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    TStringGrid *m_grid;
};

} // namespace

TStringGrid::TStringGrid(QWidget *parent)
    : QTableWidget(parent)
    , m_fixedColor(toQColor(*colorByName(QStringLiteral("clBtnFace"))))
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A minimum of 1 lets SetGrid set sizes smaller than the header's default minimum.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    setItemDelegate(new FixedCellDelegate(this));
}

void TStringGrid::SetGrid(int columns, int rows, int columnWidth, int rowHeight)
{
    setColumnCount(columns);
    setRowCount(rows);
    for (int column = 0; column < columns; ++column)
        setColumnWidth(column, columnWidth);
    for (int row = 0; row < rows; ++row)
        setRowHeight(row, rowHeight);
}

void TStringGrid::SetBorder(bool single)
{
    setFrameShape(single ? QFrame::Box : QFrame::NoFrame);
    // The width stays 1 with or without a frame.
    setLineWidth(1);
}

QString TStringGrid::Cells(int column, int row) const
{
    const QTableWidgetItem *cell = item(row, column);
    // An empty string for a cell that was never set, and for one out of range.
    return cell ? cell->text() : QString();
}

void TStringGrid::SetCells(int column, int row, const QString &text)
{
    // An existing item is reused; otherwise the table takes the new item.
    if (QTableWidgetItem *cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

void TStringGrid::ClearCells()
{
    // Deletes the items but keeps the column and row counts and their sizes.
    clearContents();
}

void TStringGrid::SetFixedCols(int count)
{
    m_fixedCols = count;
    viewport()->update();
}

void TStringGrid::SetFixedRows(int count)
{
    m_fixedRows = count;
    viewport()->update();
}

void TStringGrid::SetFixedColor(const QColor &color)
{
    m_fixedColor = color;
    viewport()->update();
}

} // namespace lx::ui
