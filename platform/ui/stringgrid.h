#pragma once

#include <QColor>
#include <QString>
#include <QTableWidget>

namespace lx::ui {

// A grid of text cells without headers or scroll bars, addressed as (column, row). The first
// FixedCols columns and FixedRows rows are fixed cells: they show (and print) on FixedColor.
class TStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TStringGrid(QWidget *parent = nullptr);

    // Columns and rows of one size each.
    void SetGrid(int columns, int rows, int columnWidth, int rowHeight);
    // A single border frames the grid (and on paper every cell); without it no frames.
    void SetBorder(bool single);

    QString Cells(int column, int row) const;
    void SetCells(int column, int row, const QString &text);
    // Empties every cell, keeping the size.
    void ClearCells();

    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    void SetFixedCols(int count);
    void SetFixedRows(int count);
    const QColor &FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor &color);
    bool IsFixedCell(int column, int row) const { return column < m_fixedCols || row < m_fixedRows; }

private:
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    QColor m_fixedColor;
};

} // namespace lx::ui
