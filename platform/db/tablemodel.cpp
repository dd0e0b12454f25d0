#include "platform/db/tablemodel.h"

namespace lx::db {
namespace {
constexpr int WindowRows = 100;
}

TTableModel::TTableModel(TTable *table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{
    connect(table, &TTable::rowsChanged, this, &TTableModel::reload);
    connect(table, &TTable::stateChanged, this, &TTableModel::reload);
    connect(table, &TTable::scrolled, this, &TTableModel::onScrolled);
    connect(table, &TTable::fieldChanged, this, [this](int field) {
        const int column = int(std::find(m_columns.begin(), m_columns.end(), field) - m_columns.begin());
        const int row = currentRow() - 1;
        if (column < int(m_columns.size()) && row >= 0)
            emit dataChanged(index(row, column), index(row, column));
    });
    reload();
}

void TTableModel::reload()
{
    beginResetModel();
    m_columns.clear();
    if (m_table && m_table->Active()) {
        for (int i = 0; i < m_table->FieldCount(); ++i) {
            if (m_table->Fields(i).Visible())
                m_columns.push_back(i);
        }
    }
    m_rowCount = -1;
    m_window.clear();
    endResetModel();
}

void TTableModel::onScrolled()
{
    emit currentRowChanged(currentRow());
}

int TTableModel::fieldIndexOfColumn(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[column] : -1;
}

int TTableModel::columnOfField(const QString &fieldName) const
{
    if (!m_table)
        return -1;
    TField *field = m_table->FindField(fieldName);
    if (!field)
        return -1;
    auto it = std::find(m_columns.begin(), m_columns.end(), field->Index());
    return it == m_columns.end() ? -1 : int(it - m_columns.begin());
}

int TTableModel::currentRow()
{
    if (!m_table || !m_table->Active())
        return -1;
    return m_table->RecNo() - 1;
}

void TTableModel::setCurrentRow(int row)
{
    if (m_table && m_table->Active() && row >= 0)
        m_table->SetRecNo(row + 1);
}

int TTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_table || !m_table->Active())
        return 0;
    if (m_rowCount < 0)
        m_rowCount = m_table->RecordCount();
    // A row being added shows at the end until it is posted.
    return m_rowCount + (m_table->State() == TDataSetState::Insert ? 1 : 0);
}

int TTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

const QVariantList *TTableModel::rowAt(int row) const
{
    if (row < m_windowStart || row >= m_windowStart + int(m_window.size())) {
        m_windowStart = std::max(0, row - WindowRows / 2);
        m_window = m_table->ReadRows(m_windowStart, WindowRows);
    }
    const int at = row - m_windowStart;
    return at >= 0 && at < int(m_window.size()) ? &m_window[at] : nullptr;
}

QVariant TTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_table || !m_table->Active() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int field = fieldIndexOfColumn(index.column());
    if (field < 0)
        return {};
    TTable &t = *m_table;
    // The row being edited shows its unposted values.
    if (t.State() == TDataSetState::Insert && index.row() == m_rowCount)
        return role == Qt::EditRole ? t.Fields(field).Value() : QVariant(t.Fields(field).AsString());
    if (t.State() == TDataSetState::Edit && index.row() == const_cast<TTableModel *>(this)->currentRow())
        return role == Qt::EditRole ? t.Fields(field).Value() : QVariant(t.Fields(field).AsString());
    const QVariantList *values = rowAt(index.row());
    if (!values || field >= values->size())
        return {};
    const QVariant &v = values->at(field);
    if (role == Qt::EditRole)
        return v;
    switch (t.Fields(field).DataType()) {
    case TFieldType::Boolean: return v.isValid() ? QVariant(v.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nee")) : QVariant();
    case TFieldType::Blob:
    case TFieldType::Graphic: return v.isValid() ? QVariant(QStringLiteral("(gegevens)")) : QVariant();
    default: return v;
    }
}

QVariant TTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_table || !m_table->Active())
        return QAbstractTableModel::headerData(section, orientation, role);
    const int field = fieldIndexOfColumn(section);
    if (field < 0 || m_table->Fields(field).DisplayLabel().isEmpty())
        return {};
    return m_table->Fields(field).DisplayLabel();
}

Qt::ItemFlags TTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_table && m_table->Active() && !m_table->ReadOnly()) {
        const int field = fieldIndexOfColumn(index.column());
        if (field >= 0 && !m_table->Fields(field).Calculated() && m_table->Fields(field).DataType() != TFieldType::AutoInc)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool TTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TTable &t = *m_table;
    if (t.State() != TDataSetState::Insert) {
        setCurrentRow(index.row());
        t.Edit();
    }
    t.Fields(fieldIndexOfColumn(index.column())).SetValue(value);
    t.Post();
    return true;
}

} // namespace lx::db
