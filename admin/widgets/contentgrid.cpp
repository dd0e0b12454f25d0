/*
 * Builds the table views of the content windows and ties each one to the cursor of a
 * lx::db::TTableModel, with TContentForm as the shared base of windows that edit one ordered table
 * in place. ContentGrid makes a single-row-selecting view, ShowColumns picks its columns, and
 * FollowCursor keeps the view's current row and the model's cursor in step in both directions,
 * storing a pending row before the cursor moves. TGuardedDelegate opens an editor in one column
 * only, tracks the open editor and holds an exception from writing the cell, so CommitCellEdit can
 * rethrow it once the editor is closed. Each TContentForm button runs inside lx::ui::runGuarded,
 * first taking over the open edit and storing the row, then acting on tbRows, which must be set
 * before BuildGrid runs.
 */
#include "admin/widgets/contentgrid.h"

#include "admin/compose/contenttables.h"
#include "foundation/helpers/xdos.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/desktop/launch.h"
#include "platform/ui/application.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

QTableView *ContentGrid(const QString &name, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

void ShowColumns(QTableView *view, lx::db::TTableModel *model, const QStringList &fields)
{
    // Every column is hidden first, so only the listed fields show. Each listed one is then
    // unhidden and its header section moved to visual position i; visualIndex is asked anew each
    // time because earlier moves shift positions. For {"Name", "OrderNo"}, Name ends at position 0
    // and OrderNo at 1.
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnHidden(c, true);
    for (int i = 0; i < fields.size(); ++i) {
        const int column = model->columnOfField(fields.at(i));
        view->setColumnHidden(column, false);
        view->horizontalHeader()->moveSection(view->horizontalHeader()->visualIndex(column), i);
    }
}

QHBoxLayout *PickerButtons(QDialog *dialog)
{
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(u"OK"_s, dialog);
    ok->setObjectName(u"btOK"_s);
    ok->setDefault(true);
    auto *help = new QPushButton(u"Help"_s, dialog);
    help->setObjectName(u"btHelp"_s);
    auto *cancel = new QPushButton(u"&Annuleren"_s, dialog);
    cancel->setObjectName(u"btCancel"_s);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, dialog,
                     [] { XDos::StartHelpProgram(); });
    // The stretch comes first, so the three buttons sit at the right edge in the order OK, Help,
    // Cancel.
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    buttons->addWidget(cancel);
    return buttons;
}

namespace {

// Selects the row in the column a grid types into, so that a key typed next opens its editor;
// grids that take no typing get the row's first shown column.
void selectRow(QTableView *view, int row)
{
    auto *delegate = qobject_cast<TGuardedDelegate *>(view->itemDelegate());
    // No TGuardedDelegate, or one with column -1, means the grid takes no typing, so the plain
    // whole-row selection is used.
    const int column = delegate ? delegate->EditableColumn() : -1;
    if (column < 0) {
        view->selectRow(row);
        return;
    }
    // The current index lands on the cell of the editable column, while ClearAndSelect with Rows
    // still highlights the whole row.
    view->selectionModel()->setCurrentIndex(view->model()->index(row, column),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

void FollowCursor(QTableView *view, lx::db::TTableModel *model)
{
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [view, model](const QModelIndex &current) {
                         // An invalid index, or a row the cursor already has, is ignored; the
                         // latter is also what arrives when the model's own move was mirrored into
                         // the view.
                         if (!current.isValid() || model->currentRow() == current.row())
                             return;
                         TTable &table = *model->table();
                         // The row being added shows last; it stays current until it is stored.
                         if (table.State() == lx::db::TDataSetState::Insert && current.row() == model->rowCount() - 1)
                             return;
                         // A row being added or edited is stored before another becomes current; a
                         // refused row stays current, and the grid shows it so.
                         const bool moved = lx::ui::runGuarded([&] {
                             PostPending(table);
                             model->setCurrentRow(current.row());
                             return true;
                         });
                         if (!moved) {
                             // The correction is queued to the event loop, so the view's own
                             // change of current row completes first. The view then goes back to
                             // the added row, which shows last, or to the cursor's row.
                             QTimer::singleShot(0, view, [view, model] {
                                 const bool adding = model->table()->State() == lx::db::TDataSetState::Insert;
                                 selectRow(view, adding ? model->rowCount() - 1 : model->currentRow());
                             });
                         }
                     });
    // The cursor-to-view direction; row -1 means the cursor has no current row and leaves the view
    // as it is.
    QObject::connect(model, &lx::db::TTableModel::currentRowChanged, view, [view](int row) {
        if (row >= 0 && view->currentIndex().row() != row)
            selectRow(view, row);
    });
    // The row being edited stays selected, and the row being added, which shows last.
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [view, model] {
        const bool adding = model->table()->State() == lx::db::TDataSetState::Insert;
        const int row = adding ? model->rowCount() - 1 : model->currentRow();
        if (row >= 0)
            selectRow(view, row);
    });
}

QWidget *TGuardedDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // With column -1 every column edits; otherwise any other column gets nullptr, and the view
    // opens no editor there.
    if (m_editableColumn >= 0 && index.column() != m_editableColumn)
        return nullptr;
    // Remembered so that CommitCellEdit can find the open editor; m_editor is a QPointer, so it
    // becomes null once that widget is deleted.
    m_editor = QStyledItemDelegate::createEditor(parent, option, index);
    return m_editor;
}

void TGuardedDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Only the tracked editor clears the pointer; a different editor being destroyed leaves it as
    // it is.
    if (m_editor == editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void TGuardedDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The model's refusal of the value is caught here, so the exception does not leave through the
    // view's event handling.
    try {
        QStyledItemDelegate::setModelData(editor, model, index);
    } catch (...) {
        // Told once the view has closed the editor: by the caller of CommitCellEdit, or else from
        // the event loop (a box opened here would run events while the editor is half closed).
        m_failure = std::current_exception();
        // If CommitCellEdit takes the failure first, this queued call finds nullptr and shows
        // nothing, so each refusal is told once.
        QMetaObject::invokeMethod(
            const_cast<TGuardedDelegate *>(this),
            [this] {
                if (const std::exception_ptr failure = TakeFailure())
                    lx::ui::showException(failure);
            },
            Qt::QueuedConnection);
    }
}

std::exception_ptr TGuardedDelegate::TakeFailure() const
{
    // exchange leaves nullptr behind, so a second call returns no failure.
    return std::exchange(m_failure, nullptr);
}

void CommitCellEdit(QTableView *view)
{
    auto *delegate = qobject_cast<TGuardedDelegate *>(view->itemDelegate());
    QWidget *editor = delegate ? delegate->OpenEditor() : nullptr;
    // A closed editor is hidden at once and deleted later.
    if (!editor || editor->isHidden())
        return;
    // commitData and closeEditor are protected slots of QAbstractItemView, reached here by name;
    // the view lives in this thread, so both run at once. commitData goes through setModelData,
    // which records any refusal.
    QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    // Rethrown only after closeEditor, so the caller's error handling runs with the editor already
    // closed.
    if (const std::exception_ptr failure = delegate->TakeFailure())
        std::rethrow_exception(failure);
}

bool IsEditing(const TTable &table)
{
    return table.State() == lx::db::TDataSetState::Edit || table.State() == lx::db::TDataSetState::Insert;
}

void PostPending(TTable &table)
{
    if (IsEditing(table))
        table.Post();
}

TContentForm::TContentForm(QWidget *parent)
    : QDialog(parent)
{}

TContentForm::~TContentForm()
{
    // tbRows is null when the window never opened a table. Disconnecting first keeps the table's
    // signals from reaching the form while it is destroyed. A row still being edited or added is
    // cancelled, not stored.
    if (tbRows && tbRows->Active()) {
        tbRows->disconnect(this);
        if (IsEditing(*tbRows))
            tbRows->Cancel();
    }
}

void TContentForm::CheckName(TTable &table)
{
    // trimmed() makes a name of only spaces count as empty.
    if (table.FieldByName(u"Name"_s).AsString().trimmed().isEmpty())
        throw lx::ui::UserError(u"Veld Naam moet een waarde hebben."_s);
}

bool TContentForm::EditCurrentRow()
{
    // A row already in Edit or Insert is left as it is, so its typed values are kept.
    if (IsEditing(*tbRows))
        return true;
    if (tbRows->IsEmpty())
        return false;
    tbRows->Edit();
    return true;
}

void TContentForm::BuildGrid(const QString &name, TGuardedDelegate *delegate)
{
    grid = ContentGrid(name, this);
    // Needs tbRows set; the model reads rows through the table's cursor.
    m_model = new lx::db::TTableModel(tbRows.get(), this);
    grid->setModel(m_model);
    if (!delegate)
        delegate = new TGuardedDelegate(grid);
    // Only the Name column takes typing, which is also where selectRow puts the current cell.
    delegate->setEditableColumn(m_model->columnOfField(u"Name"_s));
    grid->setItemDelegate(delegate);
    m_model->SetKeepsRowInEdit(true);
    // F2 or any typed key opens the name's editor; a double click does not here, unlike the folder
    // items' grid.
    grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    FollowCursor(grid, m_model);
}

QHBoxLayout *TContentForm::BuildButtons(const QList<QWidget *> &extra)
{
    auto *row = new QHBoxLayout;
    const auto button = [this](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // Not auto-default, so Enter typed while one of these buttons has focus does not press it.
        b->setAutoDefault(false);
        return b;
    };
    const auto arrow = [this](Qt::ArrowType type, const QString &name, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(type);
        b->setToolTip(hint);
        return b;
    };
    for (QWidget *w : extra)
        row->addWidget(w);
    btNew = button(u"&Nieuw"_s, u"btNew"_s);
    btDelete = button(u"&Verwijder"_s, u"btDelete"_s);
    btUp = arrow(Qt::UpArrow, u"btUp"_s, u"Naar een hogere positie"_s);
    btDown = arrow(Qt::DownArrow, u"btDown"_s, u"Naar een lagere positie"_s);
    btHelp = button(u"Help"_s, u"btHelp"_s);
    btClose = button(u"&Afsluiten"_s, u"btClose"_s);
    for (QWidget *w : std::initializer_list<QWidget *>{btNew, btDelete, btUp, btDown})
        row->addWidget(w);
    row->addStretch();
    row->addWidget(btHelp);
    row->addWidget(btClose);
    connect(btNew, &QPushButton::clicked, this, &TContentForm::NewRow);
    connect(btDelete, &QPushButton::clicked, this, &TContentForm::DeleteClicked);
    connect(btUp, &QToolButton::clicked, this, &TContentForm::MoveUp);
    connect(btDown, &QToolButton::clicked, this, &TContentForm::MoveDown);
    connect(btHelp, &QPushButton::clicked, this, [] { XDos::StartHelpProgram(); });
    // Closing only rejects the dialog.
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void TContentForm::PostRows()
{
    CommitCellEdit(grid);
    PostPending(*tbRows);
}

bool TContentForm::StoreForClosing()
{
    return lx::ui::runGuarded([this] {
        CommitCellEdit(grid);
        // A row added but left without a name is dropped instead of stored, so closing right after
        // "&Nieuw" leaves no empty row. Any other pending row is stored, and a refusal makes the
        // result false.
        if (tbRows->State() == lx::db::TDataSetState::Insert
            && tbRows->FieldByName(u"Name"_s).AsString().trimmed().isEmpty())
            tbRows->Cancel();
        PostPending(*tbRows);
        return true;
    });
}

void TContentForm::NewRow()
{
    lx::ui::runGuarded([this] {
        // The pending row is stored first; if it is refused, the throw ends the lambda and no row
        // is appended.
        PostRows();
        grid->setFocus();
        tbRows->Append();
        // The appended row shows last, at rowCount() - 1; its Name cell becomes current and opens
        // its editor for typing.
        const QModelIndex cell = m_model->index(m_model->rowCount() - 1, m_model->columnOfField(u"Name"_s));
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        return true;
    });
}

void TContentForm::MoveUp()
{
    lx::ui::runGuarded([this] {
        PostRows();
        // content::MoveUp's result is handed back as the result of runGuarded.
        return content::MoveUp(*tbRows);
    });
}

void TContentForm::MoveDown()
{
    lx::ui::runGuarded([this] {
        PostRows();
        return content::MoveDown(*tbRows);
    });
}

void TContentForm::DeleteClicked()
{
    lx::ui::runGuarded([this] {
        CommitCellEdit(grid);
        // A row still being added is only cancelled; DeleteRow is not called for it.
        if (tbRows->State() == lx::db::TDataSetState::Insert) {
            tbRows->Cancel();
            return true;
        }
        // Nothing to delete in an empty table; false is returned and the subclass is not asked.
        if (tbRows->IsEmpty())
            return false;
        DeleteRow();
        return true;
    });
}

} // namespace lx::admin
