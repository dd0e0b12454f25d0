/*
 * Builds read-only grids over one table's rows, plus a filtered list of the pupils that have a
 * settings row. FieldGrid chains DataGrid (a headerless ContentGrid), ShowOnlyField and
 * FollowRows. FollowRows keeps view and cursor together as FollowCursor does, but stores nothing,
 * and it lets an optional canLeave check refuse a move. TPupilsWithSettings works through
 * mapToSource and mapFromSource, turning filtered rows into rows of the pupils' model and back.
 */
#include "admin/widgets/datagrid.h"

#include "platform/db/table.h"
#include "platform/db/tablemodel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace lx::admin {

std::unique_ptr<lx::db::TTable> ReadOnlyTable(const QString &alias, const QString &name, const QString &indexFields)
{
    auto table = std::make_unique<lx::db::TTable>(alias, name);
    table->SetReadOnly(true);
    table->SetIndexFieldNames(indexFields);
    return table;
}

QTableView *DataGrid(const QString &name, QWidget *parent)
{
    QTableView *view = ContentGrid(name, parent);
    view->horizontalHeader()->hide();
    return view;
}

void ShowOnlyField(QTableView *view, lx::db::TTableModel *model, const QString &field)
{
    ShowColumns(view, model, {field});
}

QTableView *FieldGrid(const QString &name, lx::db::TTableModel *model, const QString &field, QWidget *parent,
                      std::function<bool()> canLeave)
{
    QTableView *view = DataGrid(name, parent);
    view->setModel(model);
    ShowOnlyField(view, model, field);
    FollowRows(view, model, std::move(canLeave));
    return view;
}

void FollowRows(QTableView *view, lx::db::TTableModel *model, std::function<bool()> canLeave)
{
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [view, model, canLeave = std::move(canLeave)](const QModelIndex &current,
                                                                   const QModelIndex &previous) {
                         if (!current.isValid() || model->currentRow() == current.row())
                             return;
                         if (canLeave && !canLeave()) {
                             // The blocker keeps the move back from re-entering this handler; the
                             // view returns to the previous row, or to the cursor's row when there
                             // was none.
                             QSignalBlocker block(view->selectionModel());
                             view->selectRow(previous.isValid() ? previous.row() : model->currentRow());
                             return;
                         }
                         model->setCurrentRow(current.row());
                     });
    // The view is moved with its selection signals blocked, so mirroring the cursor does not set
    // the cursor again. Row -1, no current row, is skipped.
    const auto sync = [view, model] {
        const int row = model->currentRow();
        if (row >= 0 && view->currentIndex().row() != row) {
            QSignalBlocker block(view->selectionModel());
            view->selectRow(row);
        }
    };
    QObject::connect(model, &lx::db::TTableModel::currentRowChanged, view, sync);
    QObject::connect(model, &QAbstractItemModel::modelReset, view, sync);
}

TPupilsWithSettings::TPupilsWithSettings(lx::db::TTableModel *pupils, lx::db::TTable &settings, QObject *parent)
    : TRowsWithKeyIn(pupils, u"PupilNo"_s, settings, parent)
{
}

void TPupilsWithSettings::FollowIn(QTableView *view)
{
    view->setModel(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!current.isValid())
                    return;
                // The clicked row is that of the filter; mapToSource gives the pupil's row in the
                // pupils' model, where the cursor lives.
                const int row = mapToSource(current).row();
                if (rows()->currentRow() != row)
                    rows()->setCurrentRow(row);
            });
    connect(rows(), &QAbstractItemModel::modelReset, view, [this, view] { SelectCurrent(view); });
    connect(rows(), &lx::db::TTableModel::currentRowChanged, view, [this, view] { SelectCurrent(view); });
    // Run once at the start, so the grid opens on the current pupil or moves the cursor to a
    // listed one.
    SelectCurrent(view);
}

void TPupilsWithSettings::SelectCurrent(QTableView *view)
{
    // With no listed pupil there is nothing to select, and the cursor stays where it is.
    if (rowCount() == 0)
        return;
    const QModelIndex current = mapFromSource(rows()->index(rows()->currentRow(), 0));
    // An invalid mapping means the cursor's pupil has no settings row. The cursor then goes to the
    // first listed pupil: if only pupil rows 2 and 5 are listed and the cursor is on 3, it moves
    // to 2.
    if (!current.isValid()) {
        rows()->setCurrentRow(mapToSource(index(0, 0)).row());
        return;
    }
    if (view->currentIndex().row() != current.row()) {
        QSignalBlocker block(view->selectionModel());
        view->selectRow(current.row());
    }
}

} // namespace lx::admin
