#pragma once

#include "admin/widgets/contentgrid.h"

#include <QSortFilterProxyModel>
#include <QString>

class QTableView;

namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::admin {

// A content grid (FollowCursor keeps it with its cursor) without column headers.
QTableView *DataGrid(const QString &name, QWidget *parent);
// Hides every column but the field's.
void ShowOnlyField(QTableView *view, lx::db::TTableModel *model, const QString &field);

// Lists only the pupils that have a settings row: settings is a PSettings table opened on its
// "PupilNo" index.
class TPupilsWithSettings : public QSortFilterProxyModel
{
public:
    TPupilsWithSettings(lx::db::TTableModel *pupils, lx::db::TTable &settings, QObject *parent);

    // Its grid follows the pupils' cursor through the filter: a click moves the cursor, and a
    // cursor on a pupil who is not listed moves to the first listed one.
    void FollowIn(QTableView *view);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void SelectCurrent(QTableView *view);

    lx::db::TTableModel *m_pupils;
    lx::db::TTable &m_settings;
};

} // namespace lx::admin
