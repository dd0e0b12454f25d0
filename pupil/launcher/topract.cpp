/*
 * Runs the pupil launcher's main window: the pupil picks a group and his name, then starts an
 * exercise, prints a worksheet, makes a homework stick, views his progress or goes to the teacher
 * program. The pupil cursor is the master of the settings and results cursors, so moving the
 * grid's current row moves all three. The grid shows pupils through a proxy keyed on PupilNo
 * against a second, unlinked cursor on the settings table. A turn runs in three steps: btOKClick
 * checks the pupil and notes his newest result, RunExerciseModule runs the module, and JudgeTurn
 * reads the new row and advances the level through StoreAdvance. Closing runs the report pass when
 * it is set up, then may start the teacher program.
 */
#include "pupil/launcher/topract.h"

#include "platform/db/dberror.h"

#include "exercises/support/clickimage.h"
#include "exercises/support/pictures.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/central/centralregister.h"
#include "foundation/helpers/xdos.h"
#include "foundation/helpers/zibrel.h"
#include "foundation/levels/unfinished.h"
#include "foundation/reports/resultrules.h"
#include "foundation/language/syllables.h"
#include "foundation/settings/counters.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/teachergate.h"
#include "foundation/sheets/brsheets.h"
#include "foundation/sheets/showworksheet.h"
#include "platform/db/rowswithkeyin.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/desktop/instance.h"
#include "platform/desktop/launch.h"
#include "platform/text/inifile.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/homeworkstick.h"
#include "pupil/launcher/levels.h"
#include "pupil/launcher/moduleloader.h"
#include "pupil/launcher/pickpupilmap.h"
#include "pupil/launcher/postoffice.h"
#include "pupil/launcher/pupilprogress.h"

#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::pupil {

namespace {

// Shown at start and again each time the chosen pupil changes.
const QString kStartHint = u"Klik op je naam en kies dan Oefenen."_s;

// The hover script of every launcher button, passed to the cell as lines; its leave colour is the
// same value launcherButton sets as the line colour.
QStringList launcherButtonScript()
{
    return {u"onmouseenter;"_s, u"ThisCell.LineColor:=clGreen;"_s, u"end;"_s, QString(),
            u"onmouseleave;"_s, u"ThisCell.LineColor:=$0069D200;"_s, u"end;"_s};
}

// The column of buttons ends left of the info balloon's home place (512, 241).
constexpr int kButtonLeft = 282;
// 282 + 222 = 504, so the buttons end 8 pixels left of the balloon at x 512.
constexpr int kButtonWidth = 222;

// Makes a rounded launcher button; the caller sets OnClick, usually through afterClick.
TWordBankCell *launcherButton(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *cell = new TWordBankCell(parent);
    cell->setObjectName(name);
    cell->SetCellText(text);
    cell->setGeometry(geometry);
    cell->SetTextAlign(lx::cells::taCenterCenter);
    cell->SetRoundedCorners(true);
    cell->SetRoundCornerWidth(14);
    cell->SetRoundCornerHeight(14);
    cell->SetLineWidth(3);
    cell->SetLineColor(0x0069D200);
    cell->SetBackColor(0x00FFFFFF);
    QFont font(u"Arial"_s);
    font.setPixelSize(18);
    font.setBold(true);
    cell->setFont(font);
    cell->SetScript(launcherButtonScript());
    cell->setCursor(Qt::PointingHandCursor);
    // The button moves a pixel right and down while pressed.
    cell->OnMouseDown = [](TWordBankCell *sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        sender->VisualizeButtonClick(true);
    };
    cell->OnMouseUp = [](TWordBankCell *sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        sender->VisualizeButtonClick(false);
    };
    return cell;
}

// A button's task runs once the click that asked for it is over: a form it opens runs its own
// loop, and inside the button's mouse release that loop would not get the mouse.
std::function<void(TWordBankCell *)> afterClick(QObject *context, std::function<void()> task)
{
    // The clicked cell is ignored; the task captures what it needs and runs from the event queue
    // on the context's thread.
    return [context, task = std::move(task)](TWordBankCell *) {
        QMetaObject::invokeMethod(context, task, Qt::QueuedConnection);
    };
}

} // namespace

// Empty when no password is stored, and then the teacher button stays hidden.
QString TeacherPassword(const QString &mainDir)
{
    return Zibrel::ReadFromIni(mainDir + u"/../cdbzandor/options.ini"_s, u"options"_s, u"p"_s, QString());
}

TMainFormLXNETPupil::TMainFormLXNETPupil(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"MainFormLXNETPupil"_s);
    setWindowTitle(u"Naar oefenen"_s);
    setFixedSize(773, 457);

    // Read before BuildControls, which shows or hides the teacher button by it.
    m_teacherPassword = TeacherPassword(XDos::MainDir());
    Misc::ReadSettings(XDos::MainDir());
    SetUpDatabases(XDos::MainDir(), lx::db::TSession::Default());
    SetUpSyllables(XDos::MainDir(), lx::db::TSession::Default());
    BuildControls();
    // The balloon's place from BuildControls, (512, 241), to which ShowInfoBalloon brings it back.
    m_balloonHome = InfoCell->pos();
    Misc::ReadRegistry(XDos::MainDir());
    // Opened after ReadRegistry, because OpenTables and showEvent read CFG.LastPupilMapWorked.
    OpenTables();
    const QString girl = XDos::MainDir() + u"/images/meisje.bmp"_s;
    // A taller picture is shown whole, scaled into the space beside the balloon.
    if (QFile::exists(girl))
        Image1->setPixmap(QPixmap(girl).scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The balloon opens with the start hint before any pupil is chosen.
    ShowInfoBalloon(kStartHint);
}

TMainFormLXNETPupil::~TMainFormLXNETPupil()
{
    // Detail cursors are closed before their masters: settings and results before pupils, pupils
    // before groups.
    Misc::WriteRegistry();
    for (auto *table : {tbTempPupilSettings.get(), tbResults.get(), tbExercises.get(), tbPupilSettings.get(),
                        tbPupils.get(), tbPupilMaps.get()}) {
        if (table && table->Active())
            table->Close();
    }
}

void TMainFormLXNETPupil::BuildControls()
{
    cellTitle = new TWordBankCell(this);
    cellTitle->setObjectName(u"cellTitle"_s);
    cellTitle->setGeometry(0, 0, 773, 44);
    cellTitle->SetCellText(u"Lexvane leerling"_s);
    cellTitle->SetTextAlign(lx::cells::taCenterCenter);
    cellTitle->SetBackColor(0x00C08040);
    cellTitle->SetFontColor(0x00FFFFFF);
    QFont titleFont(u"Arial"_s);
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    cellTitle->setFont(titleFont);
    // Queued like every button, so the message box it opens gets the mouse.
    cellTitle->OnClick = afterClick(this, [this] { cellTitleClick(); });

    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    // The girl stands above the info balloon's home place, so the balloon never hides her face.
    Image1->setGeometry(590, 52, 170, 184);
    // The constructor scales the picture itself while keeping its aspect, so the label must not
    // stretch it.
    Image1->setScaledContents(false);
    Image1->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setGeometry(16, 60, 254, 340);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    QFont gridFont(u"Arial"_s);
    gridFont.setPixelSize(18);
    DBGrid1->setFont(gridFont);

    // The buttons stand 60 or 56 pixels apart; the stick button is made after the sheet button but
    // sits above it, at 180.
    WordBankCell2 = launcherButton(this, u"WordBankCell2"_s, u"Kies een groep."_s, QRect(kButtonLeft, 60, kButtonWidth, 48));
    WordBankCell2->OnClick = afterClick(this, [this] { btOpenGroupClick(); });
    btOK = launcherButton(this, u"btOK"_s, u"Oefenen."_s, QRect(kButtonLeft, 120, kButtonWidth, 48));
    btOK->OnClick = afterClick(this, [this] { btOKClick(); });
    cellSheet = launcherButton(this, u"cellSheet"_s, u"Druk een werkblad af."_s, QRect(kButtonLeft, 240, kButtonWidth, 48));
    cellSheet->OnClick = afterClick(this, [this] { cellSheetClick(); });
    btHomeWorkDisk = launcherButton(this, u"btHomeWorkDisk"_s, u"Maak je usb-stick klaar."_s, QRect(kButtonLeft, 180, kButtonWidth, 48));
    btHomeWorkDisk->OnClick = afterClick(this, [this] { btMakeHomeworkDiskClick(); });
    cellProgress = launcherButton(this, u"cellProgress"_s, u"Hoe ver ben je al?"_s, QRect(kButtonLeft, 296, kButtonWidth, 48));
    cellProgress->OnClick = afterClick(this, [this] { cellProgressClick(); });
    cellStop = launcherButton(this, u"cellStop"_s, u"Stop met Lexvane"_s, QRect(kButtonLeft, 352, kButtonWidth, 48));
    // close() ends in QDialog's reject and so in done(), where the closing pass runs.
    cellStop->OnClick = afterClick(this, [this] { close(); });

    InfoCell = new TWordBankCell(this);
    InfoCell->setObjectName(u"InfoCell"_s);
    InfoCell->setGeometry(512, 241, 249, 128);
    InfoCell->SetRoundedCorners(true);
    InfoCell->SetRoundCornerWidth(24);
    InfoCell->SetRoundCornerHeight(24);
    InfoCell->SetLineWidth(2);
    InfoCell->SetBackColor(0x00E0FFFF);
    InfoCell->SetCellTextHMarge(12);
    InfoCell->SetCellTextVMarge(10);
    InfoCell->SetMoveSpeed(16);
    InfoCell->SetMoveStep(18);
    QFont infoFont(u"Arial"_s);
    infoFont.setPixelSize(17);
    InfoCell->setFont(infoFont);
    // Hiding the balloon opens no form, so this click is not queued.
    InfoCell->OnClick = [this](TWordBankCell *) { HideInfoBalloon(); };

    btToTeacherApp = new lx::exercise::TClickImage(this);
    btToTeacherApp->setObjectName(u"btToTeacherApp"_s);
    btToTeacherApp->SetImage(lx::pictures::Pencil());
    btToTeacherApp->move(740, 414);
    btToTeacherApp->setToolTip(u"Lerarenmodule (wachtwoord vereist)"_s);
    // Queued for the same reason as afterClick: the password dialog runs its own loop.
    btToTeacherApp->OnClick = [this] {
        QMetaObject::invokeMethod(this, &TMainFormLXNETPupil::btToTeacherAppClick, Qt::QueuedConnection);
    };
    btToTeacherApp->setVisible(!m_teacherPassword.isEmpty());

    Label4 = new QLabel(this);
    Label4->setObjectName(u"Label4"_s);
    Label4->setGeometry(16, 420, 560, 24);

    pb = new QProgressBar(this);
    pb->setObjectName(u"pb"_s);
    // Placed just below the 457-pixel window and hidden; SendDueReportsOnClose grows the form to
    // show it.
    pb->setGeometry(0, 457, 773, 17);
    pb->setTextVisible(false);
    pb->hide();
}

void TMainFormLXNETPupil::OpenTables()
{
    using lx::db::TTable;
    // An unlinked cursor on the settings, read only as the proxy's key source.
    tbTempPupilSettings = std::make_unique<TTable>(Aliases::Product, u"PSettings"_s);
    tbTempPupilSettings->SetReadOnly(true);
    tbTempPupilSettings->SetIndexFieldNames(u"PupilNo"_s);
    tbTempPupilSettings->Open();

    tbPupilMaps = std::make_unique<TTable>(Aliases::Central, u"pmaps"_s);
    tbPupilMaps->SetReadOnly(true);
    tbPupilMaps->SetIndexFieldNames(u"PupilMapNo;OrderNo"_s);
    tbPupilMaps->Open();
    // The groups cursor is placed before the pupils open, so the master link starts on the last
    // group worked.
    if (CFG.LastPupilMapWorked > 0)
        tbPupilMaps->Locate(u"PupilMapNo"_s, CFG.LastPupilMapWorked);

    tbPupils = std::make_unique<TTable>(Aliases::Central, u"pupils"_s);
    tbPupils->SetReadOnly(true);
    // The leading PupilMapNo serves the master link; within a group, pupils follow their first
    // names.
    tbPupils->SetIndexFieldNames(u"PupilMapNo;FirstName;PupilNo"_s);
    tbPupils->SetMasterSource(tbPupilMaps.get());
    tbPupils->SetMasterFields(u"PupilMapNo"_s);
    // The FullName field is added before Open so that it exists in the opened cursor.
    Zandor::AddFullNameField(*tbPupils);
    tbPupils->Open();
    // Only FullName and PupilNo stay visible fields; the grid below hides every column but
    // FullName.
    for (int i = 0; i < tbPupils->FieldCount(); ++i)
        tbPupils->Fields(i).SetVisible(tbPupils->Fields(i).FieldName() == u"FullName"_s
                                       || tbPupils->Fields(i).FieldName() == u"PupilNo"_s);

    tbPupilSettings = std::make_unique<TTable>(Aliases::Product, u"PSettings"_s);
    // Not read-only: the launcher writes ExerciseNo and Tag here.
    tbPupilSettings->SetIndexFieldNames(u"PupilNo"_s);
    tbPupilSettings->SetMasterSource(tbPupils.get());
    tbPupilSettings->SetMasterFields(u"PupilNo"_s);
    tbPupilSettings->Open();

    tbExercises = std::make_unique<TTable>(Aliases::Product, u"Exer"_s);
    tbExercises->SetReadOnly(true);
    tbExercises->SetIndexFieldNames(u"ExerciseMapNo;ExerciseNo"_s);
    tbExercises->Open();

    tbResults = std::make_unique<TTable>(Aliases::Product, u"Results"_s);
    tbResults->SetReadOnly(true);
    // NewestResultNo takes the last row of this cursor as the pupil's newest result.
    tbResults->SetIndexFieldNames(u"PupilNo"_s);
    tbResults->SetMasterSource(tbPupils.get());
    tbResults->SetMasterFields(u"PupilNo"_s);
    tbResults->Open();

    m_pupilModel = new lx::db::TTableModel(tbPupils.get(), this);
    m_pupilProxy = new lx::db::TRowsWithKeyIn(m_pupilModel, u"PupilNo"_s, *tbTempPupilSettings, this);
    DBGrid1->setModel(m_pupilProxy);
    const int nameColumn = m_pupilModel->columnOfField(u"FullName"_s);
    for (int c = 0; c < m_pupilModel->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, c != nameColumn);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!current.isValid())
                    return;
                // The proxy can skip rows, so its row is mapped to the model's row before the
                // cursor is moved.
                m_pupilModel->setCurrentRow(m_pupilProxy->mapToSource(current).row());
                PupilChanged();
            });
    // Each reset of the pupil model rebuilds the proxy and the selection.
    connect(m_pupilModel, &QAbstractItemModel::modelReset, this, [this] { ApplyPupilFilter(); });
    ApplyPupilFilter();
}

void TMainFormLXNETPupil::ApplyPupilFilter()
{
    m_pupilProxy->Refresh();
    const int listed = m_pupilProxy->rowCount();
    if (listed > 0) {
        // Keep the cursor on a listed pupil: the current one when he is listed, else the first.
        const QModelIndex current = m_pupilProxy->mapFromSource(m_pupilModel->index(m_pupilModel->currentRow(), 0));
        const int row = current.isValid() ? current.row() : 0;
        DBGrid1->selectRow(row);
        m_pupilModel->setCurrentRow(m_pupilProxy->mapToSource(m_pupilProxy->index(row, 0)).row());
    }
    // It also runs when nothing is listed, which disables the buttons.
    PupilChanged();
}

int TMainFormLXNETPupil::CurrentPupilNo() const
{
    // 0 stands for no pupil: the cursor is missing, closed or empty.
    if (!tbPupils || !tbPupils->Active() || tbPupils->IsEmpty())
        return 0;
    return tbPupils->FieldByName(u"PupilNo"_s).AsInteger();
}

void TMainFormLXNETPupil::PupilChanged()
{
    const bool listed = m_pupilProxy && m_pupilProxy->rowCount() > 0;
    // An empty list counts as pupil 0, so the hint comes back when the list empties too.
    const int pupilNo = listed ? CurrentPupilNo() : 0;
    if (pupilNo != m_lastPupilNo) {
        m_lastPupilNo = pupilNo;
        // Only a real change brings back the hint; choosing the same pupil again keeps the
        // balloon's message from his last turn.
        ShowStartHint();
    }
    EnableButtons(listed);
}

bool TMainFormLXNETPupil::SelectPupil(int pupilNo)
{
    // Walks the listed rows only; a pupil who is not listed returns false and the selection stays
    // as it was.
    for (int row = 0; row < m_pupilProxy->rowCount(); ++row) {
        const int column = m_pupilModel->columnOfField(u"PupilNo"_s);
        const QModelIndex source = m_pupilProxy->mapToSource(m_pupilProxy->index(row, 0));
        if (m_pupilModel->data(m_pupilModel->index(source.row(), column), Qt::EditRole).toInt() == pupilNo) {
            DBGrid1->selectRow(row);
            m_pupilModel->setCurrentRow(source.row());
            PupilChanged();
            return true;
        }
    }
    return false;
}

void TMainFormLXNETPupil::SetGroupFilter(int pupilMapNo)
{
    // The filter is switched off before its text changes and on again afterwards, so the new
    // group's filter takes effect.
    tbPupils->SetFiltered(false);
    tbPupils->SetFilter(u"PupilMapNo = %1"_s.arg(pupilMapNo));
    tbPupils->SetFiltered(true);
}

void TMainFormLXNETPupil::showEvent(QShowEvent *event)
{
    // A group number of 0 or less means none is stored, and the window opens on the groups cursor
    // as it stands.
    if (CFG.LastPupilMapWorked > 0) {
        SetGroupFilter(CFG.LastPupilMapWorked);
        tbPupilMaps->Locate(u"PupilMapNo"_s, CFG.LastPupilMapWorked);
        ApplyPupilFilter();
        // After a group change LastPupilWorked is 0, and then normally no pupil matches and the
        // proxy's first row stays selected.
        SelectPupil(CFG.LastPupilWorked);
    }
    QDialog::showEvent(event);
}

bool TMainFormLXNETPupil::event(QEvent *event)
{
    // The base class handles the event first; FormActivate is queued once, on whichever of Show or
    // WindowActivate comes first.
    const bool result = QDialog::event(event);
    // The opening pauses belong to the window's appearance. Where the window becomes active only
    // with the pupil's first click (no window manager, or one that does not focus new windows),
    // waiting for that activation put the pauses, which swallow clicks, right after the name he
    // picked, and his click on "Oefenen." was lost.
    if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) && m_firstActivation) {
        m_firstActivation = false;
        QMetaObject::invokeMethod(this, &TMainFormLXNETPupil::FormActivate, Qt::QueuedConnection);
    }
    return result;
}

void TMainFormLXNETPupil::FormActivate()
{
    // Two 600 ms pauses with a repaint between, then the checks for the teacher program and the
    // pupil wizard; finding either closes the launcher.
    Zibrel::Pause(600);
    repaint();
    Zibrel::Pause(600);
    if (lx::desktop::windowExists(u"Lexvane leraar"_s)) {
        lx::ui::information(u"U dient eerst Lexvane leraar te sluiten voor u dit programma kunt uitvoeren."_s, this);
        close();
        // The return keeps the second check and message from following a close.
        return;
    }
    if (lx::desktop::windowExists(u"Leerlingen wizard"_s)) {
        lx::ui::information(u"U dient eerst Lexvane invoer leerling te sluiten voor u dit programma kunt uitvoeren."_s, this);
        close();
    }
}

void TMainFormLXNETPupil::ShowInfoBalloon(const QString &text)
{
    InfoCell->SetCellText(text);
    InfoCell->show();
    InfoCell->raise();
    // With FlyingInfo the balloon glides home through MoveTo; otherwise it jumps there.
    if (FlyingInfo)
        InfoCell->MoveTo(m_balloonHome.x(), m_balloonHome.y());
    else
        InfoCell->move(m_balloonHome);
}

void TMainFormLXNETPupil::HideInfoBalloon()
{
    // Flying away ends at 249 + 512 + 30 = 791, past the window's 773-pixel edge, so the balloon
    // leaves view without being hidden.
    if (FlyingInfo)
        InfoCell->MoveTo(InfoCell->width() + m_balloonHome.x() + 30, m_balloonHome.y());
    else
        InfoCell->hide();
}

void TMainFormLXNETPupil::ShowStartHint()
{
    ShowInfoBalloon(kStartHint);
}

void TMainFormLXNETPupil::EnableButtons(bool on)
{
    // Only these four need a listed pupil; group, stop, title and teacher buttons stay as they
    // are.
    for (TWordBankCell *button : {btOK, cellSheet, btHomeWorkDisk, cellProgress}) {
        if (button)
            button->setEnabled(on);
    }
}

// Uses the current settings row; -1 when the list holds nothing after exerciseNo.
int TMainFormLXNETPupil::FindNextLevel(int exerciseNo)
{
    // The level list as the teacher left it, read with the row.
    return lx::pupil::FindNextLevel(
        tbPupilSettings->FieldByName(u"ExerciseList"_s).AsString(), exerciseNo,
        lx::levels::UnfinishedExercises(tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger()));
}

// On success the settings row is stored with the next level, exerciseNo is updated, and
// tbExercises is left on that exercise, from which btOKClick then reads the page.
bool TMainFormLXNETPupil::PassOverUnfinished(int &exerciseNo)
{
    const int mapNo = tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger();
    const int next = FindNextLevel(exerciseNo);
    // No next level, or one that is not in the folder, stops the turn with a message to the pupil.
    if (next == -1 || !tbExercises->FindKey({mapNo, next})) {
        ShowInfoBalloon(u"Deze oefening is nog niet klaar, "_s + tbPupils->FieldByName(u"FirstName"_s).AsString()
                        + u". Waarschuw de meester of juf."_s);
        return false;
    }
    // A plain Edit, without the lock wait that EditSettingsForAdvance uses.
    tbPupilSettings->Edit();
    tbPupilSettings->FieldByName(u"ExerciseNo"_s).SetAsInteger(next);
    tbPupilSettings->Post();
    tbPupilSettings->FlushBuffers();
    exerciseNo = next;
    return true;
}

bool TMainFormLXNETPupil::ResultsCanBeStored()
{
    lx::db::TDatabase &product = tbResults->Session().Database(Aliases::Product);
    // Both tables must accept rows; the first that does not stops the turn with a message naming
    // the database's location.
    for (const QString &table : {u"Results"_s, u"PSettings"_s}) {
        if (!product.MayWriteRows(table)) {
            lx::ui::information(u"Jij kan hier nu niet oefenen, want je resultaten kunnen niet worden bewaard. "
                                u"Waarschuw de meester of juf: deze gebruiker mag niet schrijven in %1."_s
                                    .arg(product.Location()),
                                this);
            return false;
        }
    }
    return true;
}

int TMainFormLXNETPupil::NewestResultNo(int pupilNo)
{
    // Refreshed so the rows the module wrote are seen; 0 when the cursor now stands on another
    // pupil or he has no results.
    tbResults->Refresh();
    if (CurrentPupilNo() != pupilNo || tbResults->IsEmpty())
        return 0;
    tbResults->Last();
    return tbResults->FieldByName(u"ResultNo"_s).AsInteger();
}

void TMainFormLXNETPupil::btOKClick()
{
    // The call is queued, so the button can have been disabled between the click and this call.
    if (!btOK->isEnabled())
        return;
    // The teacher may have changed the pupil's exercise or levels since the list was read.
    tbPupilSettings->Refresh();
    if (tbPupilSettings->IsEmpty())
        return;
    HideInfoBalloon();
    Zibrel::Pause(300);
    // Any nonzero Tag ends the program for this pupil; StoreAdvance sets 1 when no level is left.
    if (tbPupilSettings->FieldByName(u"Tag"_s).AsInteger() != 0) {
        ShowInfoBalloon(u"Je bent klaar met dit programma, waarschuw de meester of juf."_s);
        return;
    }
    if (tbPupils->IsRecordLocked()) {
        lx::ui::information(u"Jij kan nu niet oefenen, want er wordt aan jouw gegevens gewerkt, "
                            u"waarschuw de meester of juf."_s, this);
        return;
    }
    const int pupilNo = CurrentPupilNo();
    // The last group and pupil are noted before the turn, so the next start opens on him.
    CFG.LastPupilWorked = pupilNo;
    CFG.LastPupilMapWorked = tbPupils->FieldByName(u"PupilMapNo"_s).AsInteger();
    int exerciseNo = tbPupilSettings->FieldByName(u"ExerciseNo"_s).AsInteger();
    // The settings row points to an exercise that is not in its folder.
    if (!tbExercises->FindKey({tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger(), exerciseNo})) {
        lx::ui::plain(u"Waarschuw de meester, niet gevonden gegevens!"_s, this);
        return;
    }
    // Checked before the turn: an account that may not store the results loses no work.
    if (!ResultsCanBeStored())
        return;
    if (lx::levels::IsUnfinishedExercise(tbExercises->FieldByName(u"Name"_s).AsString(),
                                         tbExercises->FieldByName(u"ExercisePageNo"_s).AsInteger())
        && !PassOverUnfinished(exerciseNo))
        return;
    InfoCell->StopMoving();
    const QString firstName = tbPupils->FieldByName(u"FirstName"_s).AsString();
    // Read after PassOverUnfinished, so the page is that of the exercise that will really run.
    const int exercisePageNo = tbExercises->FieldByName(u"ExercisePageNo"_s).AsInteger();
    // The row the turn must add: anything not newer than this is an older turn's row.
    const int resultNoBefore = NewestResultNo(pupilNo);

    ModuleTurn turn;
    {
        // The hourglass ends before any message box appears.
        lx::ui::Hourglass hourglass;
        turn = RunExerciseModule(ModulePath(XDos::MainDir(), exercisePageNo), pupilNo);
    }
    switch (turn.outcome) {
    case ModuleTurn::Outcome::LoadFailed:
    case ModuleTurn::Outcome::NoEntry:
        lx::ui::plain(turn.message, this);
        return;
    case ModuleTurn::Outcome::Raised:
        lx::ui::error(turn.message, this);
        return;
    case ModuleTurn::Outcome::NotStarted:
        // The exercise said why it could not begin; no turn to judge, nothing "nog niet af".
        return;
    case ModuleTurn::Outcome::Ran:
        break;
    }
    try {
        // Only an unreachable server is handled here; every other database error is rethrown.
        JudgeTurn(pupilNo, exercisePageNo, resultNoBefore, exerciseNo);
    } catch (const lx::db::EDBEngineError &e) {
        if (e.ErrorCode() != lx::db::ErrorCodes::ServerUnreachable)
            throw;
        // The exercise has told the pupil about the turn; the launcher goes on once the server
        // answers again.
        ShowInfoBalloon((e.ServerBusy() ? u"De server van de school is nu te druk, "_s
                                        : u"De server van de school is niet bereikbaar, "_s)
                        + firstName
                        + u". Waarschuw de meester of juf."_s);
    }
}

void TMainFormLXNETPupil::JudgeTurn(int pupilNo, int exercisePageNo, int resultNoBefore, int exerciseNo)
{
    // Refreshed to see a level the teacher may have set during the turn.
    tbPupilSettings->Refresh();
    const QString firstName = tbPupils->FieldByName(u"FirstName"_s).AsString();
    const int newest = NewestResultNo(pupilNo);
    // Only a row that this turn wrote, for this exercise, may advance the pupil.
    const bool newRow = newest != 0 && newest != resultNoBefore
                        && tbResults->FieldByName(u"ExerciseNo"_s).AsInteger() == exerciseNo;
    if (!newRow) {
        ShowInfoBalloon(u"Deze oefening is nog niet af, "_s + firstName
                        + u". Volgende keer doen we deze oefening nog eens."_s);
        return;
    }
    // Only a passed turn moves the level; otherwise the same exercise comes back.
    if (Reports::MarkedPassed(Reports::TurnFacts(*tbResults))) {
        // A level the teacher chose during the turn stands; otherwise the pupil goes on from
        // the exercise that ran.
        const int current = tbPupilSettings->FieldByName(u"ExerciseNo"_s).AsInteger();
        // A level the teacher changed is kept and only announced; its page is left out when it is
        // not found.
        if (current != exerciseNo) {
            QString next;
            if (tbExercises->FindKey({tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger(), current}))
                next = u"Volgende keer doen we oefening "_s + tbExercises->FieldByName(u"Page"_s).AsString() + u"."_s;
            ShowInfoBalloon(u"Je hebt goed gewerkt, "_s + firstName + u". "_s + next);
            return;
        }
        const int next = FindNextLevel(exerciseNo);
        // With no level left, next is -1 and StoreAdvance marks the program finished instead.
        if (!StoreAdvance(next)) {
            ShowInfoBalloon(u"Je volgende oefening is niet bewaard, "_s + firstName
                            + u". Zeg het tegen je juf of meester."_s);
            return;
        }
        if (tbPupilSettings->FieldByName(u"Tag"_s).AsInteger() == 1) {
            ShowInfoBalloon(u"Je bent klaar met dit programma, "_s + firstName + u". "_s);
        } else {
            // The page comes from the exercise StoreAdvance located.
            ShowInfoBalloon(u"Je hebt goed gewerkt, "_s + firstName + u". "_s + u"Volgende keer doen we oefening "_s
                            + tbExercises->FieldByName(u"Page"_s).AsString() + u"."_s);
        }
        // StoreAdvance left tbExercises indexed on ExerciseNo alone; the two-field index is
        // restored for later FindKey calls.
        tbExercises->SetIndexFieldNames(u"ExerciseMapNo;ExerciseNo"_s);
        return;
    }
    // An unpassed page-8 turn gets praise and is finished next time; any other page is repeated.
    if (exercisePageNo == 8)
        ShowInfoBalloon(u"Je hebt goed gewerkt, "_s + firstName + u". Volgende keer maken we de oefening af."_s);
    else
        ShowInfoBalloon(u"Dat ging nog niet helemaal goed, "_s + firstName
                        + u". Volgende keer doen we deze oefening nog eens."_s);
}

bool TMainFormLXNETPupil::StoreAdvance(int next)
{
    try {
        // False when the pupil gives up waiting for the lock, and then nothing has changed.
        if (!EditSettingsForAdvance())
            return false;
        // With no next level only Tag changes; ExerciseNo keeps the exercise that ran.
        if (next == -1) {
            tbPupilSettings->FieldByName(u"Tag"_s).SetAsInteger(1);
        } else {
            // Switched to the ExerciseNo index so Locate finds the exercise by number alone;
            // JudgeTurn restores the index after reading its page.
            tbExercises->SetIndexFieldNames(u"ExerciseNo"_s);
            tbExercises->Locate(u"ExerciseNo"_s, next);
            tbPupilSettings->FieldByName(u"ExerciseNo"_s).SetAsInteger(next);
        }
        tbPupilSettings->Post();
        tbPupilSettings->FlushBuffers();
        return true;
    } catch (const lx::db::EDBEngineError &e) {
        // The row goes back to what is stored, so the next turn starts from there.
        if (tbPupilSettings->State() != lx::db::TDataSetState::Browse)
            tbPupilSettings->Cancel();
        tbExercises->SetIndexFieldNames(u"ExerciseMapNo;ExerciseNo"_s);
        // An unreachable server goes up to btOKClick, which tells the pupil in the balloon.
        if (e.ErrorCode() == lx::db::ErrorCodes::ServerUnreachable)
            throw;
        lx::ui::warning(u"Je volgende oefening is niet bewaard.\n\n%1"_s.arg(e.Message()) + lx::db::TellTheTeacher(e),
                        this);
        return false;
    }
}

bool TMainFormLXNETPupil::EditSettingsForAdvance()
{
    // A teacher's change is stored at once, so the row is held only for a moment: it is waited
    // for, and one that stays held is tried again as often as the pupil wants.
    for (;;) {
        try {
            // Waits up to RowLockWaitMs for a held row; any error other than RecordLocked goes to
            // StoreAdvance's handler.
            tbPupilSettings->Edit(lx::db::RowLockWaitMs);
            return true;
        } catch (const lx::db::EDBEngineError &e) {
            if (e.ErrorCode() != lx::db::ErrorCodes::RecordLocked)
                throw;
        }
        // A held row asks the pupil whether to retry; each yes tries again, and no gives up.
        if (!lx::ui::askYesNo(u"Je juf of meester werkt nu aan jouw gegevens. Daardoor kan je volgende oefening nog "
                              u"niet worden bewaard.\n\nOpnieuw proberen?"_s,
                              this))
            return false;
    }
}

void TMainFormLXNETPupil::btOpenGroupClick()
{
    const int pupilBefore = CurrentPupilNo();
    // With an empty group there is no pupil row, so the group number comes from the groups cursor.
    const int pupilMapNo = tbPupils->IsEmpty() ? tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger()
                                               : tbPupils->FieldByName(u"PupilMapNo"_s).AsInteger();
    tbPupilMaps->Locate(u"PupilMapNo"_s, pupilMapNo);
    // Remembered so that a cancelled choice can put the cursor back.
    const lx::db::TBookmark remembered = tbPupilMaps->GetBookmark();
    TPickPupilMapForm picker(*tbPupilMaps, this);
    picker.move(mapToGlobal(QPoint(40, 40)));
    const bool chosen = picker.exec() == QDialog::Accepted;
    if (chosen) {
        // The group changes, so the last pupil is cleared and the new group stored and filtered.
        CFG.LastPupilWorked = 0;
        CFG.LastPupilMapWorked = tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger();
        SetGroupFilter(CFG.LastPupilMapWorked);
    } else {
        tbPupilMaps->GotoBookmark(remembered);
    }
    ApplyPupilFilter();
    // Browsing the groups moved the pupil list; a cancelled choice brings back the pupil too.
    if (!chosen)
        SelectPupil(pupilBefore);
}

void TMainFormLXNETPupil::btToTeacherAppClick()
{
    bool ok = false;
    const QString answer = QInputDialog::getText(this, u"Wachtwoord"_s, u"Vul het wachtwoord in."_s,
                                                 QLineEdit::Password, QString(), &ok);
    // Cancel or an empty answer does nothing.
    if (!ok || answer.isEmpty())
        return;
    if (!TeacherGate::Check(XDos::MainDir(), answer)) {
        lx::ui::information(u"Het wachtwoord is fout."_s, this);
        return;
    }
    // The teacher program may start while the launcher is still closing: it must not find the
    // launcher's title.
    lx::desktop::withdrawWindowTitles();
    // Read in done(), after the closing pass.
    m_startTeacherProgram = true;
    close();
}

void TMainFormLXNETPupil::cellTitleClick()
{
    // Shows the product database's remote name, or an empty message when that database is not set
    // up.
    lx::db::TDatabase *product = lx::db::TSession::Default().FindDatabase(Aliases::Product);
    lx::ui::plain(product ? product->RemoteDatabase() : QString(), this);
}

void TMainFormLXNETPupil::cellProgressClick()
{
    if (!cellProgress->isEnabled())
        return;
    const int pupilNo = CurrentPupilNo();
    // Pupil 0 or a missing settings row means no level is set yet.
    if (pupilNo == 0 || tbPupilSettings->IsEmpty()) {
        lx::ui::plain(u"Er is nog geen niveau ingesteld voor "_s + tbPupils->FieldByName(u"FirstName"_s).AsString()
                          + u"."_s,
                      this);
        return;
    }
    TPupilProgressForm progress(this);
    progress.SetPupilNo(pupilNo);
    progress.exec();
    // Logged once the dialog closes, whatever the pupil did in it.
    Misc::WriteActivityLog(pupilNo, u"bekijkt de vooruitgang"_s);
}

void TMainFormLXNETPupil::cellSheetClick()
{
    if (!cellSheet->isEnabled())
        return;
    // The sheet file of an earlier sheet is removed before anything else.
    QFile::remove(TBrSheetsForm::SheetFileName());
    if (tbExercises->IsEmpty()) {
        lx::ui::plain(u"Ik kan geen oefeningen vinden."_s, this);
        return;
    }
    const int pupilNo = CurrentPupilNo();
    if (pupilNo == 0 || tbPupilSettings->IsEmpty()
        || !tbExercises->FindKey({tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger(),
                                  tbPupilSettings->FieldByName(u"ExerciseNo"_s).AsInteger()})) {
        lx::ui::warning(u"Ik kan deze oefening niet vinden."_s, this);
        return;
    }
    // A local cursor on the word lists is opened at each click and closed once the lines are read.
    lx::db::TTable lists(Aliases::Product, u"LISTS"_s);
    lists.SetReadOnly(true);
    lists.SetIndexFieldNames(u"WordListNo"_s);
    lists.Open();
    if (!lists.FindKey({tbExercises->FieldByName(u"WordListNo"_s).AsInteger()})) {
        lx::ui::warning(u"Ik kan de woordenlijst van deze oefening niet vinden."_s, this);
        return;
    }
    const QString lines = lists.FieldByName(u"Lines"_s).AsString();
    lists.Close();
    // Logged only when ShowWorksheet returns true.
    if (lx::sheets::ShowWorksheet(lines, tbPupils->FieldByName(u"FullName"_s).AsString(), this))
        Misc::WriteActivityLog(pupilNo, u"werkblad afgedrukt"_s);
}

void TMainFormLXNETPupil::btMakeHomeworkDiskClick()
{
    if (btHomeWorkDisk->isEnabled())
        MakeHomeworkStick(this, *tbPupils, *tbPupilSettings);
}

void TMainFormLXNETPupil::closeEvent(QCloseEvent *event)
{
    // Closing adds nothing of its own; the closing pass runs in done().
    QDialog::closeEvent(event);
}

void TMainFormLXNETPupil::done(int result)
{
    // m_closing makes the mail pass run once even if done is called again.
    if (!m_closing) {
        m_closing = true;
        if (CFG.UseAsPostOffice)
            SendDueReportsOnClose(*this, *pb);
    }
    QDialog::done(result);
    // The teacher program starts after the pass, so it never meets a launcher still mailing.
    if (m_startTeacherProgram) {
        m_startTeacherProgram = false;
        // Started after the dialog is done and the pass has finished.
        lx::desktop::startProgram(XDos::MainDir() + u"/lxadmin"_s);
    }
}

} // namespace lx::pupil
