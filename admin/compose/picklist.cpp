/*
 * Builds the word-list picker on top of the folder-picker base. A read-only folder table, kept in
 * its order index, drives a detail table of lists that holds only the rows with the current
 * folder's WordListMapNo. Two grids and a read-only text pane show the tables. The base gets the
 * two key field names and the message it shows when no valid list is chosen. ItemChanged overrides
 * the base's hook and puts the current list's Lines field in the pane.
 */
#include "admin/compose/picklist.h"

#include "admin/widgets/contentgrid.h"
#include "admin/widgets/datagrid.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/ui/hourglass.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

TPickListForm::TPickListForm(QWidget *parent)
    : TFolderPickerForm(parent, u"WordListMapNo"_s, u"WordListNo"_s, u"U heeft geen geldige woordenlijst gekozen."_s)
{
    setObjectName(u"PickListForm"_s);
    setWindowTitle(u"Kiezen woordenlijst"_s);
    {
        // The hourglass covers only the opening of both tables and ends with this block, before
        // any widget is built.
        lx::ui::Hourglass hourglass;
        tbMaps = std::make_unique<TTable>(Aliases::Product, u"LMAPS"_s);
        tbMaps->SetReadOnly(true);
        tbMaps->SetIndexName(u"ind_OrderNo"_s);
        tbMaps->Open();
        tbItems = ReadOnlyTable(Aliases::Product, u"LISTS"_s, u"WordListMapNo;OrderNo"_s);
        // The detail follows tbMaps: it shows only the lists whose WordListMapNo equals the
        // current folder's, sorted by OrderNo within that folder.
        tbItems->SetMasterSource(tbMaps.get());
        tbItems->SetMasterFields(u"WordListMapNo"_s);
        tbItems->Open();
    }
    auto *layout = new QGridLayout(this);
    auto *mapsLabel = new QLabel(u"&Woordenlijstmappen:"_s, this);
    BuildMapsGrid(mapsLabel);
    auto *listsLabel = new QLabel(u"Woorden&lijsten:"_s, this);
    grLists = BuildItemsGrid(u"grLists"_s, listsLabel, THeadingDelegate::Kind::WordLists);

    memoLines = new QPlainTextEdit(this);
    memoLines->setObjectName(u"memoLines"_s);
    memoLines->setReadOnly(true);

    // Labels go in row 0 and their grids in row 1 of columns 0 and 1. The text pane fills row 1 of
    // column 2 without a label, and the buttons span all three columns in row 2.
    layout->addWidget(mapsLabel, 0, 0);
    layout->addWidget(grMaps, 1, 0);
    layout->addWidget(listsLabel, 0, 1);
    layout->addWidget(grLists, 1, 1);
    layout->addWidget(memoLines, 1, 2);

    layout->addLayout(PickerButtons(this), 2, 0, 1, 3);
    resize(760, 460);
    // Fills the pane for the list that is current once both tables are open.
    ItemChanged();
}

TPickListForm::~TPickListForm() = default;

void TPickListForm::ItemChanged()
{
    // A folder with no lists leaves the detail empty, so the pane is cleared instead of reading a
    // field of a missing row.
    memoLines->setPlainText(tbItems->IsEmpty() ? QString() : tbItems->FieldByName(u"Lines"_s).AsString());
}

} // namespace lx::admin
