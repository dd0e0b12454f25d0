/*
 * Prints a worksheet for any exercise chosen from any exercise folder, without a pupil name. The
 * folder table is the master of the exercise table, so the right grid lists the current folder's
 * exercises in order. ExerciseChanged enables the worksheet button only while the current exercise
 * row is an item. The first show restores the last folder and exercise from CFG, and this file
 * does not write them back.
 */
#include "admin/sheets/sheetbyteacheronlevel.h"

#include "admin/widgets/datagrid.h"
#include "admin/widgets/headingdelegate.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/levels/levellist.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "foundation/sheets/brsheets.h"
#include "foundation/sheets/showworksheet.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

// The folder table is opened before the exercise table, which uses it as master.
TSheetByTeacherOnLevelForm::TSheetByTeacherOnLevelForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"SheetByTeacherOnLevelForm"_s);
    setWindowTitle(u"Afdrukken werkblad"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(510, 406);
    {
        lx::ui::Hourglass hourglass;
        tbExerciseMaps = ReadOnlyTable(Aliases::Product, u"EMAPS"_s, u"OrderNo"_s);
        tbExerciseMaps->Open();
        // The index starts with the master field ExerciseMapNo and then OrderNo, so the current
        // folder's exercises are listed in their order.
        tbExercises = ReadOnlyTable(Aliases::Product, u"Exer"_s, u"ExerciseMapNo;OrderNo"_s);
        tbExercises->SetMasterSource(tbExerciseMaps.get());
        tbExercises->SetMasterFields(u"ExerciseMapNo"_s);
        tbExercises->Open();
        tbLists = ReadOnlyTable(Aliases::Product, u"LISTS"_s, u"WordListNo"_s);
        tbLists->Open();
    }

    wcTitle = lx::cells::TitleCell(this, u"Oefeningenmappen"_s, 510, 28);

    Label1 = new QLabel(u"&Oefeningenmappen:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(12, 40, 190, 18);
    GroupsGrid = DataGrid(u"GroupsGrid"_s, this);
    GroupsGrid->setGeometry(12, 60, 190, 290);
    Label1->setBuddy(GroupsGrid);
    // The folder grid shows only the Name column.
    m_mapModel = new lx::db::TTableModel(tbExerciseMaps.get(), this);
    GroupsGrid->setModel(m_mapModel);
    ShowOnlyField(GroupsGrid, m_mapModel, u"Name"_s);
    FollowCursor(GroupsGrid, m_mapModel);

    Label2 = new QLabel(u"&Oefeningen:"_s, this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setGeometry(214, 40, 284, 18);
    DBGrid2 = DataGrid(u"DBGrid2"_s, this);
    DBGrid2->setGeometry(214, 60, 284, 290);
    Label2->setBuddy(DBGrid2);
    m_exerciseModel = new lx::db::TTableModel(tbExercises.get(), this);
    DBGrid2->setModel(m_exerciseModel);
    // The exercise grid shows headings and items through the heading delegate of the exercise
    // kind.
    ShowHeadedItems(DBGrid2, m_exerciseModel, THeadingDelegate::Kind::Exercises);
    FollowCursor(DBGrid2, m_exerciseModel);

    btWerkblad = new QPushButton(u"&Werkblad..."_s, this);
    btWerkblad->setObjectName(u"btWerkblad"_s);
    btWerkblad->setGeometry(292, 366, 100, 28);
    btWerkblad->setDefault(true);
    CloseButton = new QPushButton(u"&Afsluiten"_s, this);
    CloseButton->setObjectName(u"CloseButton"_s);
    CloseButton->setGeometry(398, 366, 100, 28);
    // One lambda serves both the button and the double click. runGuarded reports any error from
    // btWerkbladClick instead of letting it leave the slot.
    const auto werkblad = [this] {
        lx::ui::runGuarded([this] {
            btWerkbladClick();
            return true;
        });
    };
    // Queued: the worksheet opens once the click or double click is over.
    connect(btWerkblad, &QPushButton::clicked, this, werkblad, Qt::QueuedConnection);
    connect(GroupsGrid, &QTableView::doubleClicked, this, werkblad, Qt::QueuedConnection);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // scrolled and rowsChanged both fire when the exercise table moves or when its rows change,
    // which also happens when the folder changes through the master link. The call below sets the
    // initial state.
    connect(tbExercises.get(), &TTable::scrolled, this, &TSheetByTeacherOnLevelForm::ExerciseChanged);
    connect(tbExercises.get(), &TTable::rowsChanged, this, &TSheetByTeacherOnLevelForm::ExerciseChanged);
    ExerciseChanged();
}

// Each table is disconnected before it closes. Otherwise closing could call ExerciseChanged on a
// form that is already being destroyed. The constructor creates all three tables, so none of them
// is null here.
TSheetByTeacherOnLevelForm::~TSheetByTeacherOnLevelForm()
{
    for (TTable *table : {tbLists.get(), tbExercises.get(), tbExerciseMaps.get()}) {
        table->disconnect(this);
        table->Close();
    }
}

void TSheetByTeacherOnLevelForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Locate works on the exercises of the restored folder only. For example, LastExercise 3
    // selects the row with OrderNo 3 in that folder.
    m_shown = true;
    // The exercises window remembers its row by its place in the folder, not by its number.
    if (tbExerciseMaps->Locate(u"ExerciseMapNo"_s, CFG.LastExerciseMap))
        tbExercises->Locate(u"OrderNo"_s, CFG.LastExercise);
}

// Only an item has a word list; a heading has none.
void TSheetByTeacherOnLevelForm::ExerciseChanged()
{
    // An empty folder has no current row, so IsEmpty is checked before the Tag is read.
    btWerkblad->setEnabled(!tbExercises->IsEmpty()
                           && tbExercises->FieldByName(u"Tag"_s).AsInteger() == lx::levels::ltItem);
}

// The old sheet file is removed first, so a failed lookup leaves no earlier worksheet behind.
void TSheetByTeacherOnLevelForm::btWerkbladClick()
{
    QFile::remove(TBrSheetsForm::SheetFileName());
    // LISTS was opened on its WordListNo index, so FindKey looks up the exercise's list number
    // there.
    if (tbExercises->IsEmpty() || !tbLists->FindKey({tbExercises->FieldByName(u"WordListNo"_s).AsInteger()})) {
        lx::ui::warning(u"Ik kan de woordenlijst van deze oefening niet vinden."_s, this);
        return;
    }
    // An empty QString is passed as the name, because the worksheet is not for a particular pupil.
    lx::sheets::ShowWorksheet(tbLists->FieldByName(u"Lines"_s).AsString(), QString(), this);
}

} // namespace lx::admin
