#pragma once

#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>

#include <exception>
#include <memory>

class QHBoxLayout;
class QPushButton;
class QTableView;
class QToolButton;

namespace lx::db {
class TTable;
class TTableModel;
}

// The grids and the editing windows of the content tables (folders, exercises, word lists).
namespace lx::admin {

// A row-selecting grid without its own editing; the caller shows the columns it wants.
QTableView *ContentGrid(const QString &name, QWidget *parent);
// Shows only these fields' columns, in this order.
void ShowColumns(QTableView *view, lx::db::TTableModel *model, const QStringList &fields);
// The pickers' buttons, right-aligned: "OK" (default, accepts), "Help" (starts the help program)
// and "&Annuleren" (rejects).
QHBoxLayout *PickerButtons(QDialog *dialog);
// Keeps a grid's selection and its cursor's current row together.
void FollowCursor(QTableView *view, lx::db::TTableModel *model);

// Takes over the text of an open cell editor into the row (left in editing, not stored); throws
// the edit's refusal.
void CommitCellEdit(QTableView *view);

// The delegate of a grid whose names are typed in place. A cell edit goes through the grid's
// model (lx::db::TTableModel::setData, with its refusal of a value changed elsewhere since shown);
// the row stays in editing and is stored when another row becomes current or a button stores it.
// A refused edit is told once the editor is closed: CommitCellEdit throws it, or else the
// application's error box shows it. Only the editable column (all when -1) opens an editor.
class TGuardedDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TGuardedDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
    void setEditableColumn(int column) { m_editableColumn = column; }
    int EditableColumn() const { return m_editableColumn; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    // The cell editor while one is open.
    QWidget *OpenEditor() const { return m_editor; }
    // The refusal of the last cell edit, not yet told; nullptr when there is none.
    std::exception_ptr TakeFailure() const;

private:
    int m_editableColumn = -1;
    mutable QPointer<QWidget> m_editor;
    mutable std::exception_ptr m_failure;
};

bool IsEditing(const lx::db::TTable &table);
// Stores a row being edited or added.
void PostPending(lx::db::TTable &table);

// What the folders windows and the lists windows share: one table in list order shown in a
// grid whose names are edited in place, with "&Nieuw", "&Verwijder", the two move buttons,
// "Help" and "&Afsluiten".
class TContentForm : public QDialog
{
    Q_OBJECT
public:
    ~TContentForm() override;

    QTableView *grid = nullptr;
    QPushButton *btNew = nullptr;
    QPushButton *btDelete = nullptr;
    QToolButton *btUp = nullptr;
    QToolButton *btDown = nullptr;
    QPushButton *btHelp = nullptr;
    QPushButton *btClose = nullptr;

    lx::db::TTable &Rows() const { return *tbRows; }

    // "&Nieuw": stores any pending edit, focuses the grid and appends a row with the name's
    // cell editor open.
    void NewRow();
    // Takes over an open cell edit and stores the row being edited or added.
    void PostRows();
    // Puts the current row into editing, as a memo beside the grid does on its first key; a row
    // already being edited or added stays so. False when the list has no row.
    bool EditCurrentRow();
    void MoveUp();
    void MoveDown();

protected:
    explicit TContentForm(QWidget *parent);
    // Builds the grid on the open table, names editable; delegate may be nullptr.
    void BuildGrid(const QString &name, TGuardedDelegate *delegate);
    // The row of buttons that every such window has, with extra buttons first.
    QHBoxLayout *BuildButtons(const QList<QWidget *> &extra);
    // "&Verwijder" of a row: cancels a row being added; otherwise the subclass's delete.
    void DeleteClicked();
    virtual void DeleteRow() = 0;
    // Before the window closes: takes over an open cell edit, drops a new row that never got a
    // name and stores the rest. False when the row is refused (its message is shown; the window
    // stays).
    bool StoreForClosing();
    // A required name, as the editing windows check it before a row is stored.
    static void CheckName(lx::db::TTable &table);

    std::unique_ptr<lx::db::TTable> tbRows;
    lx::db::TTableModel *m_model = nullptr;
};

} // namespace lx::admin
