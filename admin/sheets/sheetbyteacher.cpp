/*
 * Prints a worksheet for one pupil, using the exercise that pupil's level settings point to. The
 * group table is the master of the pupil table, and the pupil table is the master of its settings.
 * So moving through the two grids always leaves the chosen pupil's settings row current. A click
 * follows that settings row to an exercise, then follows the exercise to its word list, whose
 * lines go to the worksheet together with the pupil's full name. The first show restores the last
 * group and pupil from CFG, and both the exit button and the destructor store the current ones
 * back.
 */
#include "admin/sheets/sheetbyteacher.h"

#include "admin/widgets/datagrid.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/central/centralregister.h"
#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "foundation/sheets/brsheets.h"
#include "foundation/sheets/showworksheet.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/desktop/launch.h"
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

// The tables are opened before BuildControls because the grid models wrap them. The inner block
// ends the hourglass before any widget is created.
TSheetByTeacherForm::TSheetByTeacherForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"SheetByTeacherForm"_s);
    setWindowTitle(u"Afdrukken werkblad"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(495, 446);
    {
        lx::ui::Hourglass hourglass;
        OpenTables();
    }
    BuildControls();
}

// RememberChoice must run before the tables close, because it reads their current rows.
// WriteRegistry then persists CFG. Only tables that exist are closed.
TSheetByTeacherForm::~TSheetByTeacherForm()
{
    RememberChoice();
    Misc::WriteRegistry();
    for (TTable *table : {tbLists.get(), tbExercises.get(), tbPupilSettings.get(), tbPupils.get(),
                          tbTempPupilSettings.get(), tbPupilMaps.get()}) {
        if (table)
            table->Close();
    }
}

// The opening order follows the master links: groups before pupils, and pupils before their
// settings. Each detail table's master must exist before it opens. tbTempPupilSettings is a
// second, unlinked handle on the same settings table, so it sees the settings of every pupil, not
// only the current one's.
void TSheetByTeacherForm::OpenTables()
{
    tbTempPupilSettings = ReadOnlyTable(Aliases::Product, u"PSettings"_s, u"PupilNo"_s);
    tbTempPupilSettings->Open();
    tbPupilMaps = ReadOnlyTable(Aliases::Central, u"pmaps"_s, u"OrderNo"_s);
    tbPupilMaps->Open();
    // The index starts with the master field PupilMapNo, so the pupils of the current group come
    // out sorted by first name.
    tbPupils = ReadOnlyTable(Aliases::Central, u"pupils"_s, u"PupilMapNo;FirstName;PupilNo"_s);
    tbPupils->SetMasterSource(tbPupilMaps.get());
    tbPupils->SetMasterFields(u"PupilMapNo"_s);
    // The FullName field, which the pupil grid shows and the worksheet prints, is added to the
    // table before it opens.
    Zandor::AddFullNameField(*tbPupils);
    tbPupils->Open();
    tbPupilSettings = ReadOnlyTable(Aliases::Product, u"PSettings"_s, u"PupilNo"_s);
    tbPupilSettings->SetMasterSource(tbPupils.get());
    tbPupilSettings->SetMasterFields(u"PupilNo"_s);
    tbPupilSettings->Open();
    tbExercises = ReadOnlyTable(Aliases::Product, u"Exer"_s, u"ExerciseNo"_s);
    tbExercises->Open();
    tbLists = ReadOnlyTable(Aliases::Product, u"LISTS"_s, u"WordListNo"_s);
    tbLists->Open();
}

void TSheetByTeacherForm::BuildControls()
{
    wcTitle = lx::cells::TitleCell(this, u"Afdrukken werkblad"_s, 495, 28);

    Label2 = new QLabel(u"&Groepen:"_s, this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setGeometry(12, 40, 200, 18);
    DBGrid2 = DataGrid(u"DBGrid2"_s, this);
    DBGrid2->setGeometry(12, 60, 200, 330);
    Label2->setBuddy(DBGrid2);
    // The group grid shows only the Name column of the group table.
    m_mapModel = new lx::db::TTableModel(tbPupilMaps.get(), this);
    DBGrid2->setModel(m_mapModel);
    ShowOnlyField(DBGrid2, m_mapModel, u"Name"_s);
    FollowCursor(DBGrid2, m_mapModel);

    Label3 = new QLabel(u"&Leerlingen:"_s, this);
    Label3->setObjectName(u"Label3"_s);
    Label3->setGeometry(224, 40, 259, 18);
    DBGrid1 = DataGrid(u"DBGrid1"_s, this);
    DBGrid1->setGeometry(224, 60, 259, 330);
    Label3->setBuddy(DBGrid1);
    m_pupilModel = new lx::db::TTableModel(tbPupils.get(), this);
    // The pupil grid shows rows through this proxy, which is built over the pupil model and the
    // unlinked settings handle. m_pupilProxy is kept so that its row count and signals can drive
    // the worksheet button.
    auto *listed = new TPupilsWithSettings(m_pupilModel, *tbTempPupilSettings, this);
    m_pupilProxy = listed;
    listed->FollowIn(DBGrid1);
    ShowOnlyField(DBGrid1, m_pupilModel, u"FullName"_s);

    btSheet = new QPushButton(u"Werkblad"_s, this);
    btSheet->setObjectName(u"btSheet"_s);
    btSheet->setGeometry(12, 404, 100, 28);
    BitBtn3 = new QPushButton(u"&Help"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    BitBtn3->setGeometry(277, 404, 100, 28);
    btExit = new QPushButton(u"Afsluiten"_s, this);
    btExit->setObjectName(u"btExit"_s);
    btExit->setGeometry(383, 404, 100, 28);
    // Because btSheetClick runs inside runGuarded, an error it throws is reported instead of
    // leaving the slot.
    connect(btSheet, &QPushButton::clicked, this, [this] {
        lx::ui::runGuarded([this] {
            btSheetClick();
            return true;
        });
    }, Qt::QueuedConnection); // the worksheet opens once the click is over
    connect(BitBtn3, &QPushButton::clicked, this, [] { XDos::StartHelpProgram(); });
    connect(btExit, &QPushButton::clicked, this, &TSheetByTeacherForm::btExitClick);
    // Together, these three signals cover every way the proxy's row set can change. The call below
    // sets the button for the rows already present.
    connect(m_pupilProxy, &QAbstractItemModel::modelReset, this, &TSheetByTeacherForm::PupilsListed);
    connect(m_pupilProxy, &QAbstractItemModel::rowsInserted, this, &TSheetByTeacherForm::PupilsListed);
    connect(m_pupilProxy, &QAbstractItemModel::rowsRemoved, this, &TSheetByTeacherForm::PupilsListed);
    PupilsListed();
}

// The restore runs only on the first show. The pupil is sought only when the saved group was
// found, because the pupil table only holds the current group's rows. For example, if LastPupilMap
// no longer exists, the first group stays current and LastPupil is not looked for.
void TSheetByTeacherForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (tbPupilMaps->Locate(u"PupilMapNo"_s, CFG.LastPupilMap))
        tbPupils->Locate(u"PupilNo"_s, CFG.LastPupil);
    // Locating a group can change the pupil list, so the button state is computed again here.
    PupilsListed();
}

void TSheetByTeacherForm::PupilsListed()
{
    btSheet->setEnabled(m_pupilProxy->rowCount() > 0);
}

// The click arrives queued, so the button may have been disabled in the meantime; in that case
// nothing happens.
void TSheetByTeacherForm::btSheetClick()
{
    if (!btSheet->isEnabled())
        return;
    // The settings table follows the current pupil, so an empty table means this pupil has no
    // level set.
    if (tbPupilSettings->IsEmpty()) {
        lx::ui::plain(u"U moet eerst een niveau instellen voor deze leerling."_s, this);
        return;
    }
    // The old sheet file is removed before the remaining checks, so a failed attempt leaves no
    // earlier worksheet behind.
    QFile::remove(TBrSheetsForm::SheetFileName());
    if (tbExercises->IsEmpty()) {
        lx::ui::plain(u"Ik kan geen oefeningen vinden."_s, this);
        return;
    }
    // FindKey searches on each table's open index: ExerciseNo for the exercises and WordListNo for
    // the lists. A missing link at either step stops the print with a warning.
    if (!tbExercises->FindKey({tbPupilSettings->FieldByName(u"ExerciseNo"_s).AsInteger()})) {
        lx::ui::warning(u"Ik kan deze oefening niet vinden."_s, this);
        return;
    }
    if (!tbLists->FindKey({tbExercises->FieldByName(u"WordListNo"_s).AsInteger()})) {
        lx::ui::warning(u"Ik kan de woordenlijst van deze oefening niet vinden."_s, this);
        return;
    }
    lx::sheets::ShowWorksheet(tbLists->FieldByName(u"Lines"_s).AsString(),
                              tbPupils->FieldByName(u"FullName"_s).AsString(), this);
}

// Each table is checked for existence, activity and rows, because an empty table has no current
// row to read. This method runs twice on exit, once from btExitClick and once from the destructor,
// and the second run stores the same values.
void TSheetByTeacherForm::RememberChoice()
{
    if (tbPupilMaps && tbPupilMaps->Active() && !tbPupilMaps->IsEmpty())
        CFG.LastPupilMap = tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger();
    if (tbPupils && tbPupils->Active() && !tbPupils->IsEmpty())
        CFG.LastPupil = tbPupils->FieldByName(u"PupilNo"_s).AsInteger();
}

// The choice is stored before reject() closes the dialog.
void TSheetByTeacherForm::btExitClick()
{
    RememberChoice();
    reject();
}

} // namespace lx::admin
