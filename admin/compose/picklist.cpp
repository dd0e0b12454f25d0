#include "admin/compose/picklist.h"

#include "admin/widgets/contentgrid.h"
#include "admin/widgets/headingdelegate.h"
#include "foundation/levels/levellist.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

TPickListForm::TPickListForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"PickListForm"_s);
    setWindowTitle(u"Kiezen woordenlijst"_s);
    {
        lx::ui::Hourglass hourglass;
        tbMaps = std::make_unique<TTable>(Aliases::Product, u"LMAPS"_s);
        tbMaps->SetReadOnly(true);
        tbMaps->SetIndexName(u"ind_OrderNo"_s);
        tbMaps->Open();
        tbLists = std::make_unique<TTable>(Aliases::Product, u"LISTS"_s);
        tbLists->SetReadOnly(true);
        tbLists->SetIndexFieldNames(u"WordListMapNo;OrderNo"_s);
        tbLists->SetMasterSource(tbMaps.get());
        tbLists->SetMasterFields(u"WordListMapNo"_s);
        tbLists->Open();
    }
    auto *layout = new QGridLayout(this);
    auto *mapsLabel = new QLabel(u"&Woordenlijstmappen:"_s, this);
    grMaps = ContentGrid(u"grMaps"_s, this);
    auto *mapModel = new lx::db::TTableModel(tbMaps.get(), this);
    grMaps->setModel(mapModel);
    ShowColumns(grMaps, mapModel, {u"Name"_s});
    grMaps->horizontalHeader()->hide();
    FollowCursor(grMaps, mapModel);
    mapsLabel->setBuddy(grMaps);

    auto *listsLabel = new QLabel(u"Woorden&lijsten:"_s, this);
    grLists = ContentGrid(u"grLists"_s, this);
    auto *listModel = new lx::db::TTableModel(tbLists.get(), this);
    grLists->setModel(listModel);
    ShowColumns(grLists, listModel, {u"Name"_s});
    grLists->horizontalHeader()->hide();
    grLists->setItemDelegate(new THeadingDelegate(THeadingDelegate::Kind::WordLists,
                                                  listModel->columnOfField(u"Tag"_s), -1, grLists));
    FollowCursor(grLists, listModel);
    listsLabel->setBuddy(grLists);
    connect(tbLists.get(), &TTable::scrolled, this, &TPickListForm::ListChanged);
    connect(tbLists.get(), &TTable::rowsChanged, this, &TPickListForm::ListChanged);

    memoLines = new QPlainTextEdit(this);
    memoLines->setObjectName(u"memoLines"_s);
    memoLines->setReadOnly(true);

    layout->addWidget(mapsLabel, 0, 0);
    layout->addWidget(grMaps, 1, 0);
    layout->addWidget(listsLabel, 0, 1);
    layout->addWidget(grLists, 1, 1);
    layout->addWidget(memoLines, 1, 2);

    layout->addLayout(PickerButtons(this), 2, 0, 1, 3);
    resize(760, 460);
    ListChanged();
}

TPickListForm::~TPickListForm() = default;

void TPickListForm::SetWordListMapNo(int wordListMapNo)
{
    tbMaps->Locate(u"WordListMapNo"_s, wordListMapNo);
}

int TPickListForm::WordListMapNo() const
{
    return tbMaps->IsEmpty() ? 0 : tbMaps->FieldByName(u"WordListMapNo"_s).AsInteger();
}

void TPickListForm::SetWordListNo(int wordListNo)
{
    tbLists->Locate(u"WordListNo"_s, wordListNo);
}

int TPickListForm::WordListNo() const
{
    return tbLists->IsEmpty() ? 0 : tbLists->FieldByName(u"WordListNo"_s).AsInteger();
}

void TPickListForm::ListChanged()
{
    memoLines->setPlainText(tbLists->IsEmpty() ? QString() : tbLists->FieldByName(u"Lines"_s).AsString());
}

bool TPickListForm::MoveToItem()
{
    if (tbLists->IsEmpty())
        return true;
    while (tbLists->FieldByName(u"Tag"_s).AsInteger() != lx::levels::ltItem) {
        tbLists->Next();
        if (tbLists->Eof())
            return false;
    }
    return true;
}

void TPickListForm::done(int result)
{
    // Cancelling chooses nothing, so it closes also on a trailing heading.
    if (result == QDialog::Accepted && !MoveToItem()) {
        lx::ui::warning(u"U heeft geen geldige woordenlijst gekozen."_s, this);
        return;
    }
    QDialog::done(result);
}

} // namespace lx::admin
