#pragma once

#include "admin/widgets/contentgrid.h"
#include "platform/db/rowswithkeyin.h"

#include <QString>

#include <functional>
#include <memory>

class QTableView;

namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::admin {

// A table opened only for reading, in the order of these index fields (not opened yet).
std::unique_ptr<lx::db::TTable> ReadOnlyTable(const QString &alias, const QString &name, const QString &indexFields);

// A content grid (FollowCursor keeps it with its cursor) without column headers.
QTableView *DataGrid(const QString &name, QWidget *parent);
// Hides every column but the field's.
void ShowOnlyField(QTableView *view, lx::db::TTableModel *model, const QString &field);
// A DataGrid over the model that shows only the field and follows the cursor as FollowRows does.
QTableView *FieldGrid(const QString &name, lx::db::TTableModel *model, const QString &field, QWidget *parent,
                      std::function<bool()> canLeave = {});
// Keeps a read-only grid and its cursor's current row together. canLeave, when given, runs before
// a click moves the cursor; when it refuses, the grid goes back to the row it came from.
void FollowRows(QTableView *view, lx::db::TTableModel *model, std::function<bool()> canLeave = {});

// Lists only the pupils that have a settings row: settings is a PSettings table opened on its
// "PupilNo" index.
class TPupilsWithSettings : public lx::db::TRowsWithKeyIn
{
public:
    TPupilsWithSettings(lx::db::TTableModel *pupils, lx::db::TTable &settings, QObject *parent);

    // Its grid follows the pupils' cursor through the filter: a click moves the cursor, and a
    // cursor on a pupil who is not listed moves to the first listed one.
    void FollowIn(QTableView *view);

private:
    void SelectCurrent(QTableView *view);
};

} // namespace lx::admin
