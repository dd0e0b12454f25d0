/*
 * Backs a dialog that picks a folder row from tbMaps and an item row from tbItems, both set by a
 * subclass before it builds the grids. Each grid gets a table model owned by the form, and the
 * items grid also calls ItemChanged when tbItems scrolls or its rows change. On OK, done moves the
 * items cursor off a heading onto the next item. If no item follows, it keeps the dialog open with
 * a warning; otherwise CanTake decides.
 */
#include "admin/widgets/folderpicker.h"

#include "admin/widgets/contentgrid.h"
#include "foundation/levels/levellist.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/ui/messagebox.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

TFolderPickerForm::TFolderPickerForm(QWidget *parent, const QString &mapKey, const QString &itemKey,
                                     const QString &noItemMessage)
    : QDialog(parent)
    , m_mapKey(mapKey)
    , m_itemKey(itemKey)
    , m_noItemMessage(noItemMessage)
{
}

TFolderPickerForm::~TFolderPickerForm() = default;

void TFolderPickerForm::BuildMapsGrid(QLabel *label)
{
    grMaps = ContentGrid(u"grMaps"_s, this);
    auto *model = new lx::db::TTableModel(tbMaps.get(), this);
    grMaps->setModel(model);
    ShowColumns(grMaps, model, {u"Name"_s});
    grMaps->horizontalHeader()->hide();
    FollowCursor(grMaps, model);
    label->setBuddy(grMaps);
}

QTableView *TFolderPickerForm::BuildItemsGrid(const QString &name, QLabel *label, THeadingDelegate::Kind kind)
{
    QTableView *grid = ContentGrid(name, this);
    auto *model = new lx::db::TTableModel(tbItems.get(), this);
    grid->setModel(model);
    ShowHeadedItems(grid, model, kind);
    // A word list shows its name alone; an exercise its page too, under the columns' captions.
    if (kind == THeadingDelegate::Kind::WordLists)
        grid->horizontalHeader()->hide();
    FollowCursor(grid, model);
    label->setBuddy(grid);
    // Each call adds these two connections again, so every further call of this method adds one
    // more ItemChanged run per signal.
    connect(tbItems.get(), &TTable::scrolled, this, &TFolderPickerForm::ItemChanged);
    connect(tbItems.get(), &TTable::rowsChanged, this, &TFolderPickerForm::ItemChanged);
    return grid;
}

void TFolderPickerForm::LocateMap(int mapNo)
{
    tbMaps->Locate(m_mapKey, mapNo);
}

int TFolderPickerForm::MapNo() const
{
    return tbMaps->IsEmpty() ? 0 : tbMaps->FieldByName(m_mapKey).AsInteger();
}

void TFolderPickerForm::LocateItem(int itemNo)
{
    tbItems->Locate(m_itemKey, itemNo);
}

int TFolderPickerForm::ItemNo() const
{
    return tbItems->IsEmpty() ? 0 : tbItems->FieldByName(m_itemKey).AsInteger();
}

bool TFolderPickerForm::MoveToItem()
{
    if (tbItems->IsEmpty())
        return true;
    // Example: with rows main heading, sub heading, item and the cursor on the main heading, Next
    // runs twice and the item becomes current; with only headings below, Eof returns false and the
    // cursor stays at the end.
    while (tbItems->FieldByName(u"Tag"_s).AsInteger() != lx::levels::ltItem) {
        tbItems->Next();
        if (tbItems->Eof())
            return false;
    }
    return true;
}

void TFolderPickerForm::done(int result)
{
    // Cancelling chooses nothing, so it closes also on a trailing heading.
    if (result == QDialog::Accepted) {
        if (!MoveToItem()) {
            lx::ui::warning(m_noItemMessage, this);
            return;
        }
        // An empty folder skips CanTake and closes accepted, with ItemNo then giving 0.
        if (!tbItems->IsEmpty() && !CanTake())
            return;
    }
    QDialog::done(result);
}

} // namespace lx::admin
