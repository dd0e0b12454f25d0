/*
 * The teacher's dialog for each pupil's settings row: group and pupil grids on the left, and tabs
 * for the exercise folder and level list, the practice norms and the pupil's permissions. The
 * pupil table follows the current group and the settings table follows the current pupil. Their
 * scrolled and rowsChanged signals refresh the form through PupilChanged and SettingsChanged, and
 * m_levels holds the level list of the row shown. Each change runs through WithoutRefill, which
 * holds back that refresh, opens the row with EditRow, writes the fields and posts at once with
 * PostPending. EditRow refuses when another user deleted the row or changed its levels since the
 * form showed them, and OldExerciseNo keeps the stored current level so a post can tell whether
 * the teacher chose a new one. Every way of closing runs CloseChecks, which settles a start level,
 * posts and saves the last group and pupil.
 */
#include "admin/pupils/brpupils.h"

#include "admin/compose/contenttables.h"
#include "admin/compose/pickexercise.h"
#include "admin/pupils/levellistbox.h"
#include "admin/pupils/picklistgroup.h"
#include "admin/pupils/pupilsettings.h"
#include "admin/pupils/setupexercises.h"
#include "admin/widgets/datagrid.h"
#include "admin/widgets/titlecell.h"
#include "foundation/central/centralregister.h"
#include "foundation/helpers/xdos.h"
#include "foundation/levels/levellistfile.h"
#include "foundation/levels/unfinished.h"
#include "foundation/settings/counters.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/db/wholedelete.h"
#include "platform/desktop/launch.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

// BeforePostSettings throws this when a row has no folder or exercise.
const QString kPickExerciseFirst = u"Kies een oefening. Klik op de zaklantaarn om een oefening te kiezen"_s;

bool isEditing(const TTable &table)
{
    // Edit or Insert both count as a pending change of the row.
    return table.State() == lx::db::TDataSetState::Edit || table.State() == lx::db::TDataSetState::Insert;
}

} // namespace

TBrPupilsForm::TBrPupilsForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"BrPupilsForm"_s);
    setWindowTitle(u"Leerlingen"_s);
    {
        lx::ui::Hourglass hourglass;
        // The tables are opened before BuildForm because its models and grids are built on them;
        // PupilChanged then fills the form for the first pupil.
        OpenTables();
    }
    BuildForm();
    PupilChanged();
}

TBrPupilsForm::~TBrPupilsForm()
{
    // Signals are disconnected first, so closing the tables below cannot call PupilChanged or
    // SettingsChanged on widgets being torn down.
    for (TTable *table : {tbPupils.get(), tbPupilSettings.get()}) {
        if (table)
            table->disconnect(this);
    }
    // Tables close from the settings up to the groups. A pending edit is cancelled, not posted,
    // here; a normal close has already posted through CloseChecks.
    for (TTable *table : {tbPupilSettings.get(), tbExercises.get(), ExerciseMaps.get(), tbPupils.get(),
                          tbPupilMaps.get()}) {
        if (table && table->Active()) {
            if (isEditing(*table))
                table->Cancel();
            table->Close();
        }
    }
}

void TBrPupilsForm::OpenTables()
{
    // EMAPS is read-only and searched by number in MakeGrey to show the folder's name.
    ExerciseMaps = std::make_unique<TTable>(Aliases::Product, u"EMAPS"_s);
    ExerciseMaps->SetReadOnly(true);
    ExerciseMaps->SetIndexName(u"ind_ExerciseMapNo"_s);
    ExerciseMaps->Open();
    tbExercises = std::make_unique<TTable>(Aliases::Product, u"Exer"_s);
    tbExercises->SetReadOnly(true);
    tbExercises->SetIndexName(u"ind_ExerciseNo"_s);
    tbExercises->Open();

    tbPupilMaps = std::make_unique<TTable>(Aliases::Central, u"pmaps"_s);
    tbPupilMaps->SetReadOnly(true);
    tbPupilMaps->Open();

    // Pupils follow the current group and are ordered by first name within it.
    tbPupils = ReadOnlyTable(Aliases::Central, u"pupils"_s, u"PupilMapNo;FirstName;PupilNo"_s);
    tbPupils->SetMasterSource(tbPupilMaps.get());
    tbPupils->SetMasterFields(u"PupilMapNo"_s);
    // The FullName field is added before Open; DBGrid2 shows it.
    Zandor::AddFullNameField(*tbPupils);
    tbPupils->Open();

    // The only writable table. It follows the current pupil by PupilNo, so it holds only that
    // pupil's rows.
    tbPupilSettings = std::make_unique<TTable>(Aliases::Product, u"PSettings"_s);
    tbPupilSettings->SetIndexFieldNames(u"PupilNo"_s);
    tbPupilSettings->SetMasterSource(tbPupils.get());
    tbPupilSettings->SetMasterFields(u"PupilNo"_s);
    // A new row gets its defaults from OnNewSettings, BeforePost refuses a row without folder or
    // exercise, and each post is followed by a flush of the table's buffers.
    tbPupilSettings->OnNewRecord = [this](TTable &t) { OnNewSettings(t); };
    tbPupilSettings->BeforePost = [this](TTable &t) { BeforePostSettings(t); };
    tbPupilSettings->AfterPost = [](TTable &t) { t.FlushBuffers(); };
    tbPupilSettings->Open();
    content::CaptionForMessages(*tbPupilSettings);

    // Both scrolling to another row and changes to the rows refresh the form.
    connect(tbPupils.get(), &TTable::scrolled, this, &TBrPupilsForm::PupilChanged);
    connect(tbPupils.get(), &TTable::rowsChanged, this, &TBrPupilsForm::PupilChanged);
    connect(tbPupilSettings.get(), &TTable::scrolled, this, &TBrPupilsForm::SettingsChanged);
    connect(tbPupilSettings.get(), &TTable::rowsChanged, this, &TBrPupilsForm::SettingsChanged);
}

void TBrPupilsForm::BuildForm()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleCell(u"Instellingen niveau Lexvane 3"_s, this));

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(u"Groepen:"_s, this));
    // Changes of the pupil are stored before another group or pupil is selected.
    const auto leavePupil = [this] {
        return lx::ui::runGuarded([this] {
            PostPending();
            return true;
        });
    };
    m_mapModel = new lx::db::TTableModel(tbPupilMaps.get(), this);
    DBGrid1 = FieldGrid(u"DBGrid1"_s, m_mapModel, u"Name"_s, this, leavePupil);
    left->addWidget(DBGrid1, 1);
    left->addWidget(new QLabel(u"Leerlingen:"_s, this));
    m_pupilModel = new lx::db::TTableModel(tbPupils.get(), this);
    DBGrid2 = FieldGrid(u"DBGrid2"_s, m_pupilModel, u"FullName"_s, this, leavePupil);
    left->addWidget(DBGrid2, 2);
    body->addLayout(left, 2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    // Tabs drawn light blue with a white caption.
    PageControl1->setStyleSheet(u"QTabBar::tab { background: #8080FF; color: white; padding: 6px 14px 6px 14px; }"
                                u"QTabBar::tab:selected { font-weight: bold; }"_s);
    PageControl1->addTab(BuildGeneralPage(), u"Algemeen"_s);
    PageControl1->addTab(BuildPractisePage(), u"Oefenen"_s);
    PageControl1->addTab(BuildOwnWorkPage(), u"Zelfstandig"_s);
    body->addWidget(PageControl1, 3);
    layout->addLayout(body, 1);

    auto *bottom = new QHBoxLayout;
    btHelp = new QPushButton(u"&Help"_s, this);
    btHelp->setObjectName(u"btHelp"_s);
    connect(btHelp, &QPushButton::clicked, this, [] { XDos::StartHelpProgram(); });
    btClose = new QPushButton(u"&Afsluiten"_s, this);
    btClose->setObjectName(u"btClose"_s);
    connect(btClose, &QPushButton::clicked, this, &TBrPupilsForm::TryCloseFrom);
    bottom->addWidget(btHelp);
    bottom->addStretch();
    bottom->addWidget(btClose);
    layout->addLayout(bottom);
    resize(900, 620);
}

QWidget *TBrPupilsForm::BuildGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(u"tsGeneral"_s);
    auto *layout = new QVBoxLayout(page);
    auto *help = new QLabel(u"Klik op het vakje voor een niveau om het te selecteren. Een klik op een vetgedrukte kop "
                            u"selecteert meerdere niveaus tegelijk. De geselecteerde niveaus hoeven niet op elkaar "
                            u"te volgen: het programma zoekt zelf de volgende oefening op."_s,
                            page);
    help->setWordWrap(true);
    layout->addWidget(help);

    auto *folder = new QHBoxLayout;
    folder->addWidget(new QLabel(u"Oefeningenmap:"_s, page));
    ExerciseMapEdit = new QLineEdit(page);
    ExerciseMapEdit->setObjectName(u"ExerciseMapEdit"_s);
    ExerciseMapEdit->setReadOnly(true);
    // The filter catches the read-only field's double click and focus events.
    ExerciseMapEdit->installEventFilter(this);
    folder->addWidget(ExerciseMapEdit, 1);
    btPickExercise = new QToolButton(page);
    btPickExercise->setObjectName(u"btPickExercise"_s);
    btPickExercise->setText(u"..."_s);
    btPickExercise->setToolTip(u"Kies oefeningenmap"_s);
    // Queued: the picker opens once the click is over.
    connect(btPickExercise, &QToolButton::clicked, this, &TBrPupilsForm::btPickExerciseClick, Qt::QueuedConnection);
    folder->addWidget(btPickExercise);
    btGroupChange = new QToolButton(page);
    btGroupChange->setObjectName(u"btGroupChange"_s);
    btGroupChange->setText(u"+"_s);
    btGroupChange->setToolTip(u"Instellen voor meerdere leerlingen"_s);
    // Queued like the picker button, so its form opens once the click is over.
    connect(btGroupChange, &QToolButton::clicked, this, &TBrPupilsForm::btGroupChangeClick, Qt::QueuedConnection);
    folder->addWidget(btGroupChange);
    layout->addLayout(folder);

    layout->addWidget(new QLabel(u"Selecteer de oefeningen voor de leerling:"_s, page));
    lb = new TLevelListBox(page);
    lb->setObjectName(u"lb"_s);
    // Queued: a message about the tick is shown after the press, not inside it.
    connect(lb, &TLevelListBox::checkClicked, this, &TBrPupilsForm::lbClickCheck, Qt::QueuedConnection);
    connect(lb, &TLevelListBox::lineClicked, this, &TBrPupilsForm::lbClick, Qt::QueuedConnection);
    layout->addWidget(lb, 1);

    layout->addLayout(AllOnOffLinks(page, u"huidige niveau"_s, lbAllOn, lbAllOff));
    connect(lbAllOn, &lx::ui::THTMLabel::anchorClicked, this, &TBrPupilsForm::AllOnClick);
    connect(lbAllOff, &lx::ui::THTMLabel::anchorClicked, this, &TBrPupilsForm::AllOffClick);

    Label4 = new QLabel(page);
    Label4->setObjectName(u"Label4"_s);
    // Hidden until ShowFinishedNotice finds the pupil finished with the folder.
    Label4->setStyleSheet(u"color: #C00000; font-weight: bold;"_s);
    Label4->hide();
    layout->addWidget(Label4);

    auto *buttons = new QHBoxLayout;
    btSelectStartLevel = new QPushButton(u"&Kies dit niveau als startniveau"_s, page);
    btSelectStartLevel->setObjectName(u"btSelectStartLevel"_s);
    connect(btSelectStartLevel, &QPushButton::clicked, this, &TBrPupilsForm::btSelectStartLevelClick);
    btDeleteSettings = new QPushButton(u"&Verwijder"_s, page);
    btDeleteSettings->setObjectName(u"btDeleteSettings"_s);
    connect(btDeleteSettings, &QPushButton::clicked, this, &TBrPupilsForm::btDeleteSettingsClick);
    buttons->addWidget(btSelectStartLevel);
    buttons->addStretch();
    buttons->addWidget(btDeleteSettings);
    layout->addLayout(buttons);
    return page;
}

QWidget *TBrPupilsForm::BuildPractisePage()
{
    auto *page = new QWidget;
    page->setObjectName(u"tsPractise"_s);
    auto *layout = new QVBoxLayout(page);
    auto *help = new QLabel(u"Stel per oefening in wanneer de leerling voldoende scoort, na hoeveel fouten een woord "
                            u"wordt overgeslagen en hoeveel woorden hij per beurt krijgt."_s,
                            page);
    help->setWordWrap(true);
    layout->addWidget(help);
    bbOefenen = new QPushButton(u"Instellingen"_s, page);
    bbOefenen->setObjectName(u"bbOefenen"_s);
    // Queued: the form opens once the click is over.
    connect(bbOefenen, &QPushButton::clicked, this, &TBrPupilsForm::bbOefenenClick, Qt::QueuedConnection);
    layout->addWidget(bbOefenen, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

QWidget *TBrPupilsForm::BuildOwnWorkPage()
{
    auto *page = new QWidget;
    page->setObjectName(u"tsOwnWork"_s);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(u"De leerling mag zelf:"_s, page));
    // Each checkbox writes its own field on click; self is captured so the slot knows which box
    // was clicked.
    const auto box = [&](QCheckBox *&member, const QString &name, const QString &text, const QString &field) {
        member = new QCheckBox(text, page);
        member->setObjectName(name);
        QCheckBox *self = member;
        connect(member, &QCheckBox::clicked, this, [this, self, field] { PermissionClicked(self, field); });
        layout->addWidget(member);
    };
    box(cbCanPrintpaper, u"cbCanPrintpaper"_s, u"Een oefenwerkblad afdrukken"_s, u"CanPrintpaper"_s);
    box(cbCanCreateDisk, u"cbCanCreateDisk"_s, u"Een huiswerk usb-stick maken"_s, u"CanCreateDisk"_s);
    box(cbCanSeeProgress, u"cbCanSeeProgress"_s, u"De vooruitgang bekijken"_s, u"CanSeeProgress"_s);
    btCopy = new QPushButton(u"Kopieer deze instellingen"_s, page);
    btCopy->setObjectName(u"btCopy"_s);
    connect(btCopy, &QPushButton::clicked, this, &TBrPupilsForm::btCopyClick);
    layout->addWidget(btCopy, 0, Qt::AlignLeft);
    layout->addStretch();
    btClose2 = new QPushButton(u"&Afsluiten"_s, page);
    btClose2->setObjectName(u"btClose2"_s);
    connect(btClose2, &QPushButton::clicked, this, &TBrPupilsForm::TryCloseFrom);
    layout->addWidget(btClose2, 0, Qt::AlignRight);
    return page;
}

bool TBrPupilsForm::eventFilter(QObject *watched, QEvent *event)
{
    // A double click opens the picker and is swallowed. Focus-in moves the cursor to the end after
    // Qt's own focus handling, so a long folder name shows its end.
    if (watched == ExerciseMapEdit) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // The picker opens once the double click is over.
            QMetaObject::invokeMethod(this, &TBrPupilsForm::btPickExerciseClick, Qt::QueuedConnection);
            return true;
        }
        if (event->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(ExerciseMapEdit, [this] { ExerciseMapEdit->end(false); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

// Locating and selecting

bool TBrPupilsForm::LocateGroup(int pupilMapNo)
{
    // The settings row follows the pupil, so a pending change is posted before the group moves.
    PostPending();
    return tbPupilMaps->Locate(u"PupilMapNo"_s, pupilMapNo);
}

void TBrPupilsForm::SetPupilNo(int pupilNo)
{
    PostPending();
    tbPupils->Locate(u"PupilNo"_s, pupilNo);
}

int TBrPupilsForm::PupilNo() const
{
    return tbPupils->IsEmpty() ? 0 : tbPupils->FieldByName(u"PupilNo"_s).AsInteger();
}

void TBrPupilsForm::showEvent(QShowEvent *event)
{
    // When the caller has set a pupil (PupilGiven), the saved group and pupil are not located.
    // Shows from the window system are skipped.
    if (!PupilGiven && !event->spontaneous()) {
        lx::ui::runGuarded([this] {
            if (CFG.LastPupilMap > 0)
                LocateGroup(CFG.LastPupilMap);
            if (CFG.LastPupil > 0)
                SetPupilNo(CFG.LastPupil);
            return true;
        });
    }
    // The folder field and buttons are brought up to date on every show.
    MakeGrey();
    QDialog::showEvent(event);
}

// What the form shows

bool TBrPupilsForm::HasSettings() const
{
    // A row inserted but not yet posted counts as settings even though the table is still empty.
    return tbPupilSettings->State() == lx::db::TDataSetState::Insert || !tbPupilSettings->IsEmpty();
}

int TBrPupilsForm::ExerciseNo() const
{
    return HasSettings() ? tbPupilSettings->FieldByName(u"ExerciseNo"_s).AsInteger() : 0;
}

void TBrPupilsForm::PupilChanged()
{
    // OldExerciseNo is read only in browse state; during an edit it would take the unposted value.
    if (tbPupilSettings->State() == lx::db::TDataSetState::Browse)
        OldExerciseNo = HasSettings() ? tbPupilSettings->FieldByName(u"ExerciseNo"_s).AsInteger() : 0;
    ShowFinishedNotice();
    SettingsChanged();
}

void TBrPupilsForm::ShowFinishedNotice()
{
    // A folder chosen and not yet stored already makes the pupil work again.
    const bool finished = HasSettings() && pupilsettings::IsFinished(*tbPupilSettings, OldExerciseNo);
    if (finished)
        Label4->setText(tbPupils->FieldByName(u"FirstName"_s).AsString() + u" is klaar met deze oefeningenmap."_s);
    Label4->setVisible(finished);
}

void TBrPupilsForm::SettingsChanged()
{
    // m_refillOff is set while the form changes the row itself, so signals from its own posts do
    // not rebuild the list under it.
    if (m_refillOff)
        return;
    MakeGrey();
    ShowPermissions();
    // m_shownList keeps the list text as the form last showed or stored it, and EditRow compares
    // the row against it.
    m_shownList = HasSettings() ? tbPupilSettings->FieldByName(u"ExerciseList"_s).AsString() : QString();
    if (!HasSettings()) {
        m_levels = lx::levels::LevelList();
        lb->SetCurrentExerciseNo(0);
        lb->clear();
        return;
    }
    m_levels.SetText(tbPupilSettings->FieldByName(u"ExerciseList"_s).AsString());
    // The folder's unfinished exercises are marked in the list, so RefuseUnfinishedLevel can
    // refuse them.
    m_levels.SetUnfinished(lx::levels::UnfinishedExercises(tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger()));
    lb->SetCurrentExerciseNo(ExerciseNo());
    lb->SetLevels(m_levels);
    const int current = m_levels.IndexOf(ExerciseNo());
    // When the current exercise is not in the list, the first line is selected instead.
    if (lb->count() > 0)
        lb->setCurrentRow(current >= 0 ? current : 0);
}

void TBrPupilsForm::ShowPermissions()
{
    const bool has = HasSettings();
    for (auto [box, field] : {std::pair{cbCanPrintpaper, u"CanPrintpaper"_s}, std::pair{cbCanCreateDisk, u"CanCreateDisk"_s},
                              std::pair{cbCanSeeProgress, u"CanSeeProgress"_s}}) {
        // Without settings every box is shown unticked and disabled.
        box->setChecked(has && tbPupilSettings->FieldByName(field).AsBoolean());
        box->setEnabled(has);
    }
}

bool TBrPupilsForm::AllPupilFields() const
{
    // The only field checked is whether a folder name is shown.
    return !ExerciseMapEdit->text().isEmpty();
}

void TBrPupilsForm::MakeGrey()
{
    QString folderName;
    // A folder number not found in EMAPS leaves the field empty, which also disables bbOefenen.
    if (HasSettings() && ExerciseMaps->FindKey({tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger()}))
        folderName = ExerciseMaps->FieldByName(u"Name"_s).AsString();
    ExerciseMapEdit->setText(folderName);
    btPickExercise->setEnabled(!tbPupils->IsEmpty());
    btGroupChange->setEnabled(!tbPupils->IsEmpty());
    bbOefenen->setEnabled(AllPupilFields());
}

// Editing the settings row

void TBrPupilsForm::EditRow()
{
    // Records whether this call opened the edit; when the row was already being edited, the checks
    // below are skipped.
    const bool started = !isEditing(*tbPupilSettings);
    try {
        pupilsettings::EditRow(*tbPupilSettings);
    } catch (const lx::db::EDBEngineError &e) {
        // Only a missing row is handled here; any other engine error goes on to the caller.
        if (e.ErrorCode() != lx::db::ErrorCodes::RecordMissing)
            throw;
        // Deleted by another user: nothing of hers is stored, and the form shows him as stored.
        try {
            pupilsettings::RefuseDeletedRow(*tbPupilSettings, e);
        } catch (const lx::ui::UserError &) {
            // The stored state is shown before the UserError goes on to the caller's runGuarded.
            ShowStoredSettings();
            throw;
        }
    }
    // Edit reads the row again: a level the launcher stored meanwhile is no new level of the
    // teacher's, and must not cost the pupil his typing lists.
    if (!started || tbPupilSettings->State() != lx::db::TDataSetState::Edit)
        return;
    // Levels another user stored since the form showed them are not stored over with the
    // form's older list.
    if (tbPupilSettings->FieldByName(u"ExerciseList"_s).AsString() != m_shownList) {
        ShowStoredSettings();
        throw lx::ui::UserError(u"Een andere gebruiker heeft de niveaus van %1 intussen gewijzigd. Uw wijziging is "
                                u"niet opgeslagen; u ziet de niveaus zoals ze nu zijn opgeslagen."_s
                                    .arg(tbPupils->FieldByName(u"FirstName"_s).AsString()));
    }
    // Edit has just read the row again, so its stored level becomes the one a later post compares
    // with.
    OldExerciseNo = ExerciseNo();
}

void TBrPupilsForm::ShowStoredSettings()
{
    // Cancels any edit, takes the stored level again, and refills with m_refillOff forced off for
    // this call. Callers run inside WithoutRefill, and the rollback restores their value after the
    // call.
    if (isEditing(*tbPupilSettings))
        tbPupilSettings->Cancel();
    if (tbPupilSettings->State() == lx::db::TDataSetState::Browse)
        OldExerciseNo = HasSettings() ? tbPupilSettings->FieldByName(u"ExerciseNo"_s).AsInteger() : 0;
    const QScopedValueRollback refillOn(m_refillOff, false);
    SettingsChanged();
}

void TBrPupilsForm::StoreList()
{
    // The row must already be in edit; EditRow comes first in every caller.
    tbPupilSettings->FieldByName(u"ExerciseList"_s).SetAsString(m_levels.Text());
}

void TBrPupilsForm::PostPending()
{
    if (isEditing(*tbPupilSettings))
        StoreRow(false);
}

void TBrPupilsForm::StoreRow(bool withResults)
{
    // Refill stays off during the post, so the rowsChanged it causes does not refill the list.
    // Typing lists are included only when the current level differs from OldExerciseNo.
    const QScopedValueRollback refillOff(m_refillOff, true);
    pupilsettings::StoreSettings(*tbPupilSettings,
                                 {.results = withResults,
                                  .typingLists = pupilsettings::IsNewCurrentLevel(*tbPupilSettings, OldExerciseNo)});
    // From now on EditRow compares against the text this form stored.
    m_shownList = tbPupilSettings->FieldByName(u"ExerciseList"_s).AsString();
}

void TBrPupilsForm::OnNewSettings(TTable &settings)
{
    // A new row starts with Tag, folder and exercise at 0, and BeforePostSettings refuses it until
    // a folder is chosen.
    settings.FieldByName(u"Tag"_s).SetAsInteger(0);
    settings.FieldByName(u"ExerciseMapNo"_s).SetAsInteger(0);
    settings.FieldByName(u"ExerciseNo"_s).SetAsInteger(0);
    OldExerciseNo = 0;
}

void TBrPupilsForm::BeforePostSettings(TTable &settings)
{
    const int exerciseNo = settings.FieldByName(u"ExerciseNo"_s).AsInteger();
    if (settings.FieldByName(u"ExerciseMapNo"_s).AsInteger() == 0 || exerciseNo == 0)
        throw lx::ui::UserError(kPickExerciseFirst);
    // NewCurrentLevel must see the old stored level before OldExerciseNo moves to the new one.
    pupilsettings::NewCurrentLevel(settings, OldExerciseNo);
    OldExerciseNo = exerciseNo;
}

void TBrPupilsForm::WithoutRefill(const std::function<void()> &handler)
{
    {
        // Refill is off only around the handler. The three refreshes after the block run with the
        // caller's setting restored, once runGuarded has returned.
        const QScopedValueRollback refillOff(m_refillOff, true);
        lx::ui::runGuarded([&] {
            handler();
            return true;
        });
    }
    lb->SetCurrentExerciseNo(ExerciseNo());
    ShowFinishedNotice();
    MakeGrey();
}

// Choosing a folder

void TBrPupilsForm::btPickExerciseClick()
{
    if (tbPupils->IsEmpty())
        return;
    lx::ui::runGuarded([this] {
        Misc::CheckPupilNotLocked(*tbPupils);
        // A change of his stored row goes on its own, so a refused folder does not take it along.
        if (tbPupilSettings->State() == lx::db::TDataSetState::Edit)
            PostPending();
        TPickExerciseForm picker(this);
        // The picker starts at the row's own folder or, without settings, at the last folder
        // chosen.
        picker.SetExerciseMapNo(HasSettings() ? tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger()
                                              : CFG.LastExerciseMap);
        if (HasSettings())
            picker.SetExerciseNo(ExerciseNo());
        // A cancelled picker or one without an exercise changes nothing.
        if (picker.exec() != QDialog::Accepted || picker.ExerciseNo() == 0)
            return false;
        const int mapNo = picker.ExerciseMapNo();
        const int exerciseNo = picker.ExerciseNo();
        // The folder, its exercise and its level list change together or not at all: a folder
        // without a template gets one now, before anything of the pupil changes.
        const QString text = lx::levels::LevelListTemplateForUse(XDos::MainDir(), mapNo);
        const int pupilNo = PupilNo();
        // Another folder means other exercises: his results go, but only when the teacher agrees.
        const int results = pupilsettings::CountResults(pupilNo);
        if (results > 0) {
            // Example: one result gives "het resultaat"; three give "de 3 resultaten".
            const QString what = results == 1 ? u"het resultaat"_s : u"de %1 resultaten"_s.arg(results);
            if (!lx::ui::askYesNo(u"Als u deze oefeningenmap kiest, worden %1 van %2 verwijderd. "
                                  u"Wilt u doorgaan?"_s.arg(what, tbPupils->FieldByName(u"FirstName"_s).AsString()),
                                  this))
                return false;
        }
        bool stored = false;
        WithoutRefill([&] {
            // EditFolderRow may throw before any field changes, and WithoutRefill's runGuarded
            // then shows the error.
            EditFolderRow();
            // His results go with the new folder and his typing lists with its new level, or
            // nothing changes and the form shows him as stored.
            try {
                tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(mapNo);
                tbPupilSettings->FieldByName(u"ExerciseNo"_s).SetAsInteger(exerciseNo);
                m_levels.SetText(text);
                m_levels.SetUnfinished(lx::levels::UnfinishedExercises(mapNo));
                StoreList();
                lb->SetCurrentExerciseNo(exerciseNo);
                lb->SetLevels(m_levels);
                SelectExerciseInList();
                StoreRow(true);
                stored = true;
            } catch (...) {
                ShowStoredSettings();
                throw;
            }
        });
        // The folder is remembered only when the row was stored.
        if (stored)
            CFG.LastExerciseMap = mapNo;
        return stored;
    });
}

void TBrPupilsForm::EditFolderRow()
{
    try {
        EditRow();
    } catch (const lx::db::EDBEngineError &e) {
        // A row locked by another user becomes a UserError that says nothing changed.
        if (e.ErrorCode() != lx::db::ErrorCodes::RecordLocked)
            throw;
        ShowStoredSettings();
        throw lx::ui::UserError(u"De instellingen van %1 worden door een andere gebruiker bewerkt. "_s.arg(
                                    tbPupils->FieldByName(u"FirstName"_s).AsString())
                                + lx::db::TWholeDelete::NothingChanged());
    }
}

void TBrPupilsForm::SelectExerciseInList()
{
    // Each line holding the current exercise is ticked: an item is selected, a heading is toggled.
    for (int i = 0; i < m_levels.Count(); ++i) {
        if (!m_levels.IsExercise(i, ExerciseNo()))
            continue;
        lb->setCurrentRow(i);
        lb->SetChecked(i, true);
        if (m_levels.IsItem(i))
            m_levels.SetItemSelected(i, true, ExerciseNo());
        else
            m_levels.ToggleHeading(i, ExerciseNo());
        // A list that cannot be stored reaches the teacher's error box; the ticks stay on screen.
        StoreList();
    }
}

// The level list

void TBrPupilsForm::lbClickCheck(int line)
{
    // A line outside the list, such as -1, is ignored.
    if (line < 0 || line >= m_levels.Count())
        return;
    // RefuseUnfinishedLevel is asked only when ticking; unticking never passes through it.
    if (!m_levels.Selected(line) && RefuseUnfinishedLevel(m_levels, line, this))
        return;
    WithoutRefill([&] {
        if (m_levels.IsItem(line)) {
            const bool nowChecked = !lb->IsChecked(line);
            // SetItemSelected fails for the pupil's next exercise, as the message says, and the
            // tick is put back.
            if (!m_levels.SetItemSelected(line, nowChecked, ExerciseNo())) {
                lx::ui::error(u"U kunt dit niveau niet uitvinken, want de leerling gaat de volgende beurt met deze "
                              u"oefening beginnen. Kies eerst één of meer andere niveaus voor de leerling."_s,
                              this);
                lb->SetChecked(line, true);
                return;
            }
            lb->SetChecked(line, nowChecked);
            EditRow();
            StoreList();
            // Stored at once, as every change of the level list: the pupil's row is not held
            // while the teacher looks, or the launcher could not store the pupil's advance.
            PostPending();
            return;
        }
        EditRow();
        m_levels.ToggleHeading(line, ExerciseNo());
        // A heading toggles the lines from itself downward. Each line shows its selection, except
        // that lines holding the current exercise, other than the heading, keep the tick they had
        // on screen.
        for (int i = line; i < m_levels.Count(); ++i)
            lb->SetChecked(i, m_levels.Selected(i) || (i != line && m_levels.IsExercise(i, ExerciseNo())
                                                       && lb->IsChecked(i)));
        StoreList();
        PostPending();
    });
    lb->viewport()->update();
}

void TBrPupilsForm::lbClick(int line)
{
    // Only a ticked item line can become the current level.
    if (line < 0 || line >= m_levels.Count() || !m_levels.IsItem(line) || !m_levels.Selected(line))
        return;
    if (RefuseUnfinishedLevel(m_levels, line, this))
        return;
    WithoutRefill([&] {
        EditRow();
        tbPupilSettings->FieldByName(u"ExerciseNo"_s).SetAsInteger(m_levels.ExerciseNo(line));
        // A new current level is stored at once: a launcher that starts a turn meanwhile works
        // from it, and nothing is lost when the form does not close normally.
        PostPending();
    });
    lb->viewport()->update();
}

void TBrPupilsForm::btSelectStartLevelClick()
{
    const int line = lb->currentRow();
    if (line < 0 || line >= m_levels.Count())
        return;
    // The line is ticked first when needed; if that is refused, lbClick returns because the line
    // is still not selected.
    if (!lb->IsChecked(line))
        lbClickCheck(line);
    lbClick(line);
}

void TBrPupilsForm::AllOnClick()
{
    if (m_levels.IsEmpty())
        return;
    WithoutRefill([&] {
        EditRow();
        m_levels.SelectAll();
        for (int i = 0; i < m_levels.Count(); ++i)
            lb->SetChecked(i, m_levels.Selected(i));
        StoreList();
        PostPending();
    });
}

void TBrPupilsForm::AllOffClick()
{
    if (m_levels.IsEmpty())
        return;
    WithoutRefill([&] {
        EditRow();
        // SelectNone leaves the current exercise selected, and its line keeps its tick on screen.
        m_levels.SelectNone(ExerciseNo());
        for (int i = 0; i < m_levels.Count(); ++i) {
            if (!m_levels.IsExercise(i, ExerciseNo()))
                lb->SetChecked(i, false);
        }
        StoreList();
        PostPending();
    });
}

int TBrPupilsForm::GetSelCount() const
{
    return m_levels.SelectedCount();
}

int TBrPupilsForm::FindSelectedStartLevel() const
{
    return m_levels.FindSelectedStartLevel(ExerciseNo());
}

int TBrPupilsForm::FindFirstSelectedLevel() const
{
    return m_levels.FindFirstSelectedItem();
}

bool TBrPupilsForm::CheckLevels()
{
    // Passes when the list is empty or a selected line holds a start level. Otherwise the first
    // selected item becomes the current level and is posted, and with none selected the close is
    // refused.
    if (m_levels.IsEmpty() || FindSelectedStartLevel() >= 0)
        return true;
    const int first = FindFirstSelectedLevel();
    if (first < 0) {
        lx::ui::error(u"U heeft geen niveaus geselecteerd. Selecteer één of meer niveaus of verwijder deze "
                      u"instellingen."_s,
                      this);
        return false;
    }
    bool posted = false;
    WithoutRefill([&] {
        EditRow();
        tbPupilSettings->FieldByName(u"ExerciseNo"_s).SetAsInteger(m_levels.ExerciseNo(first));
        PostPending();
        posted = true;
    });
    // posted stays false when the handler threw inside WithoutRefill.
    return posted;
}

// Deleting and copying

void TBrPupilsForm::btDeleteSettingsClick()
{
    // Without settings only the list is cleared; nothing is asked or deleted.
    if (!HasSettings()) {
        m_levels = lx::levels::LevelList();
        lb->clear();
        return;
    }
    if (!lx::ui::askYesNo(u"Hiermee verwijdert u de instellingen van deze leerling in Lexvane. De leerling blijft "
                          u"echter gewoon in de Centrale Database staan."_s,
                          this))
        return;
    lx::ui::runGuarded([this] {
        pupilsettings::DeleteSettings(*tbPupilSettings, PupilNo());
        return true;
    });
    // After the delete the form is refreshed with no stored level.
    OldExerciseNo = 0;
    ShowFinishedNotice();
    SettingsChanged();
}

void TBrPupilsForm::PermissionClicked(QCheckBox *box, const QString &field)
{
    // ShowPermissions disables the boxes without settings; this return covers a click that arrives
    // anyway.
    if (!HasSettings())
        return;
    WithoutRefill([&] {
        EditRow();
        tbPupilSettings->FieldByName(field).SetAsBoolean(box->isChecked());
        PostPending();
    });
}

void TBrPupilsForm::btCopyClick()
{
    lx::ui::runGuarded([this] {
        PostPending();
        if (!lx::ui::askYesNo(u"Wilt u de instellingen van deze pagina kopiëren naar de andere leerlingen van deze "
                              u"groep?"_s,
                              this))
            return false;
        pupilsettings::CopyOutcome outcome;
        {
            lx::ui::Hourglass hourglass;
            outcome = pupilsettings::CopyPermissions(*tbPupilSettings, HasSettings(),
                                                     tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger());
            // The table is refreshed when the group has more than one pupil, as the other pupils'
            // rows may have changed.
            if (outcome.pupilCount > 1)
                tbPupilSettings->Refresh();
        }
        // %1 is the count of pupils left unchanged and %2 the group's pupil count; "\r\r" breaks
        // the message.
        lx::ui::information(u"De instellingen zijn gekopieerd naar de andere leerlingen van deze groep. \r\r"
                            u"Ik heb %1 van de %2 leerlingen niet aangepast omdat van die leerlingen nog geen niveau "
                            u"is ingesteld."_s.arg(outcome.notChanged)
                                .arg(outcome.pupilCount),
                            this);
        return true;
    });
    // Runs even when the copy was declined, so the form always shows the stored row.
    SettingsChanged();
}

// Per-exercise norms and several pupils at once

void TBrPupilsForm::bbOefenenClick()
{
    // bbOefenen is also disabled without a folder; this covers a call that comes anyway.
    if (!AllPupilFields())
        return;
    lx::ui::runGuarded([this] {
        PostPending();
        Misc::CheckPupilNotLocked(*tbPupils);
        TSetUpExercisesForm form(this);
        form.SetDataSet(tbPupilSettings.get());
        form.exec();
        return true;
    });
}

void TBrPupilsForm::btGroupChangeClick()
{
    if (tbPupils->IsEmpty())
        return;
    lx::ui::runGuarded([this] {
        PostPending();
        TPickListGroupForm group(this);
        group.SetPupilMapNo(tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger());
        if (group.exec() != QDialog::Accepted)
            return false;
        const QList<int> pupils = group.MarkedPupilNos();
        // Nothing is applied when no pupils are marked or no levels are chosen.
        if (pupils.isEmpty() || group.Levels().IsEmpty())
            return false;
        WithoutRefill([&] {
            pupilsettings::ApplyToPupils(*tbPupils, *tbPupilSettings, pupils,
                                         {group.ExerciseMapNo, group.StartExerciseNo, group.Levels().Text()});
        });
        return true;
    });
    // Several rows may have changed, so OldExerciseNo and the list are taken again from the
    // current pupil.
    PupilChanged();
}

// Closing

bool TBrPupilsForm::CloseChecks()
{
    if (!CheckLevels())
        return false;
    // Only one selected level asks for confirmation, and No keeps the dialog open.
    if (GetSelCount() == 1
        && !lx::ui::askYesNo(u"U heeft maar 1 oefening voor de leerling geselecteerd. U kunt ook meerdere oefeningen "
                             u"aanvinken. Wilt u toch deze instellingen bewaren?"_s,
                             this, lx::ui::Answer::Yes, lx::ui::Answer::Yes))
        return false;
    bool posted = false;
    {
        // Refill stays off during the closing post; posted is false when it failed, and the dialog
        // stays open.
        const QScopedValueRollback refillOff(m_refillOff, true);
        posted = lx::ui::runGuarded([this] {
            PostPending();
            return true;
        });
    }
    if (!posted)
        return false;
    // Group 0 is remembered when there are no groups.
    CFG.LastPupilMap = tbPupilMaps->IsEmpty() ? 0 : tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger();
    CFG.LastPupil = PupilNo();
    Misc::WriteRegistry();
    return true;
}

void TBrPupilsForm::TryCloseFrom()
{
    if (CloseChecks()) {
        // The flag keeps the reject and close that follow from checking again.
        m_closeChecked = true;
        accept();
    }
}

void TBrPupilsForm::reject()
{
    // Escape runs the checks unless a close already passed them.
    if (m_closeChecked || CloseChecks()) {
        m_closeChecked = true;
        QDialog::reject();
    }
}

void TBrPupilsForm::closeEvent(QCloseEvent *event)
{
    // Closing by the window's title bar is checked the same way; QDialog::closeEvent then calls
    // reject, which sees the flag and does not check again.
    if (!m_closeChecked && !CloseChecks()) {
        event->ignore();
        return;
    }
    m_closeChecked = true;
    QDialog::closeEvent(event);
}

} // namespace lx::admin
