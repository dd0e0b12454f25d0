/*
 * Serves as the base of windows that edit one folder's items in place. OpenItems must run before
 * BuildItemsGrid: it opens the item table limited to the folder, with hooks that fill new rows and
 * check the folder before posting. BuildItemsGrid puts a model, a heading delegate and the insert
 * menu on that table. InsertRow stores any pending row first, then inserts at the cursor.
 */
#include "admin/widgets/folderitemsform.h"

#include "admin/compose/contenttables.h"
#include "foundation/levels/levellist.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/ui/application.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

TFolderItemsForm::TFolderItemsForm(QWidget *parent, int folderNo, const QString &newItemName)
    : TContentForm(parent)
    , m_folderNo(folderNo)
    , m_newItemName(newItemName)
{
}

TFolderItemsForm::~TFolderItemsForm() = default;

namespace {

bool folderExists(TTable &items, const QString &folderTable, const QString &folderField, int folderNo)
{
    // A separate read-only table on the same database and session, searched on folderField; true
    // when a row with folderNo exists.
    TTable folders(items.DatabaseName(), folderTable);
    folders.SetSession(items.Session());
    folders.SetReadOnly(true);
    folders.SetIndexFieldNames(folderField);
    folders.Open();
    return folders.FindKey({folderNo});
}

} // namespace

void TFolderItemsForm::OpenItems(const QString &tableName, const QString &folderTable, const QString &folderField,
                                 const QString &keyField, std::function<void(TTable &)> beforePost)
{
    tbRows = std::make_unique<TTable>(Aliases::Product, tableName);
    // Rows sort by folder and then by OrderNo, so the range on the folder field set later yields
    // this folder's rows in list order.
    tbRows->SetIndexFieldNames(folderField + u";OrderNo"_s);
    // Each new row gets its number through keyField, belongs to this folder and is tagged as an
    // item, before the user types its name.
    tbRows->OnNewRecord = [this, folderField, keyField](TTable &t) {
        content::NumberNewRow(t, keyField);
        t.FieldByName(folderField).SetAsInteger(m_folderNo);
        t.FieldByName(u"Tag"_s).SetAsInteger(lx::levels::ltItem);
    };
    // A new row is never stored in a folder another teacher has deleted meanwhile.
    tbRows->BeforePost = [this, folderTable, folderField, beforePost = std::move(beforePost)](TTable &t) {
        // Only new rows are checked. Cancel comes before the throw, so the refused row does not
        // stay pending.
        if (t.State() == lx::db::TDataSetState::Insert && !folderExists(t, folderTable, folderField, m_folderNo)) {
            t.Cancel();
            throw lx::ui::UserError(u"Een andere gebruiker heeft deze map intussen verwijderd. De nieuwe rij is niet "
                                    u"opgeslagen."_s);
        }
        // beforePost is optional and runs only after the folder check passed.
        if (beforePost)
            beforePost(t);
    };
    tbRows->Open();
    content::CaptionForMessages(*tbRows);
    tbRows->SetRange({m_folderNo}, {m_folderNo});
}

void TFolderItemsForm::BuildItemsGrid(THeadingDelegate::Kind kind, const QString &itemText)
{
    m_model = new lx::db::TTableModel(tbRows.get(), this);
    grid = ContentGrid(u"DBGrid1"_s, this);
    grid->setModel(m_model);
    m_model->SetKeepsRowInEdit(true);
    // ShowHeadedItems hands back the grid's delegate, whose Name column is set as the one that
    // takes typing.
    ShowHeadedItems(grid, m_model, kind)->setEditableColumn(m_model->columnOfField(u"Name"_s));
    // Unlike BuildGrid, a double click also opens the name's editor here.
    grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                          | QAbstractItemView::DoubleClicked);
    // A word list shows its name alone; an exercise its page too, under the columns' captions.
    if (kind == THeadingDelegate::Kind::WordLists)
        grid->horizontalHeader()->hide();
    FollowCursor(grid, m_model);

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(u"gridMenu"_s);
    // Each entry passes its content::InsertKind as an int, the type InsertRow takes.
    gridMenu->addAction(u"Invoegen &hoofdkop"_s, this, [this] { InsertRow(int(content::InsertKind::MainHeading)); });
    gridMenu->addAction(u"Invoegen &subkop"_s, this, [this] { InsertRow(int(content::InsertKind::SubHeading)); });
    gridMenu->addAction(itemText, this, [this] { InsertRow(int(content::InsertKind::Item)); });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { gridMenu->popup(grid->viewport()->mapToGlobal(at)); });
}

void TFolderItemsForm::InsertRow(int kind)
{
    // Storing first means a refused pending row stops the insert. Focus goes back to the grid
    // afterwards, so the next key reaches it.
    lx::ui::runGuarded([&] {
        PostRows();
        content::InsertAtPosition(*tbRows, content::InsertKind(kind), m_newItemName);
        grid->setFocus();
        return true;
    });
}

} // namespace lx::admin
