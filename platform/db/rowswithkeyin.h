#pragma once

#include "platform/db/tablemodel.h"

#include <QHash>
#include <QSortFilterProxyModel>
#include <QString>

namespace lx::db {

// Lists only the rows of a table model whose key field (an integer) is a key of another table,
// opened on an index of that key. It is asked while the grid paints too: a failed look-up keeps the
// answer given before, is told as the grids' own failure, and nothing is asked again until the
// rows are read again or Refresh() is called.
class TRowsWithKeyIn : public QSortFilterProxyModel
{
public:
    TRowsWithKeyIn(TTableModel *rows, const QString &keyField, TTable &keys, QObject *parent);

    TTableModel *rows() const { return m_rows; }
    // Lists the rows again, after the other table's rows changed.
    void Refresh();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    TTableModel *m_rows;
    QString m_keyField;
    TTable &m_keys;
    mutable QHash<int, bool> m_listed;
    mutable bool m_away = false;
};

} // namespace lx::db
