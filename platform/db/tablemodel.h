#pragma once

#include "platform/db/table.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

namespace lx::db {

// A Qt item model over a cursor, for grids and edits: one row per row of the cursor (within its
// range, filter and link), one column per visible field. It keeps no copy of the table: it reads
// a window of rows around what the view shows and drops it when the table changes. Editing a
// cell edits and posts the cursor's row; errors of the post reach the caller of setData as the
// engine's exception. currentRow() follows the cursor; setCurrentRow() moves it.
class TTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TTableModel(TTable *table, QObject *parent = nullptr);

    TTable *table() const { return m_table; }
    int fieldIndexOfColumn(int column) const; // the field behind a column
    int columnOfField(const QString &fieldName) const; // -1 when not shown

    int currentRow();
    void setCurrentRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);

private:
    void reload();
    void onScrolled();
    const QVariantList *rowAt(int row) const;

    QPointer<TTable> m_table;
    std::vector<int> m_columns; // field index per column
    mutable int m_rowCount = -1;
    mutable int m_windowStart = 0;
    mutable std::vector<QVariantList> m_window;
};

} // namespace lx::db
