/*
 * Filters a table model's rows to those whose integer key field is a key of another table, and
 * caches each key's answer in m_listed. After the first failed look-up (m_away), later rows get
 * their cached answer until Refresh(), or a reset or change of the source rows, clears m_away.
 */
#include "platform/db/rowswithkeyin.h"

namespace lx::db {

TRowsWithKeyIn::TRowsWithKeyIn(TTableModel *rows, const QString &keyField, TTable &keys, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_rows(rows)
    , m_keyField(keyField)
    , m_keys(keys)
{
    // Before the filter's own handlers: the rows read again are looked up again.
    const auto readAgain = [this] { m_away = false; };
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, readAgain);
    connect(rows, &QAbstractItemModel::dataChanged, this, readAgain);
    setSourceModel(rows);
}

void TRowsWithKeyIn::Refresh()
{
    m_away = false;
    invalidateFilter();
}

bool TRowsWithKeyIn::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const int column = m_rows->columnOfField(m_keyField);
    const int key = m_rows->data(m_rows->index(sourceRow, column), Qt::EditRole).toInt();
    if (!m_away
        && !TTableModel::ReadForView([&] { m_listed[key] = m_keys.Active() && m_keys.FindKey({key}); }))
        m_away = true;
    // A key with no stored answer counts as not listed.
    return m_listed.value(key, false);
}

} // namespace lx::db
