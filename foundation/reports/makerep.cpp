/*
 * Shows and mails the text report of a group, read from five table cursors chained as master and
 * detail: the group (pmaps) drives its pupils, each pupil drives his settings row, and the
 * settings (pupil and exercise folder) drive his results, while exercise folders are looked up by
 * key. Each move of the group cursor, unless m_building is set, reads the group into a
 * TGroupReport, writes it through the report builder, saves it as the temporary report file and
 * shows it in RichEdit1. SendDueReports walks every group with HtmlMode and m_building set, builds
 * each due report the same way, mails the shown rich-text source and stamps the group's LastSentLX
 * date. OpenTables must run before any read.
 */
#include "foundation/reports/makerep.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/print/makertf.h"
#include "foundation/print/rtfwriter.h"
#include "foundation/reports/duereports.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/base/clock.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/mail/mailstatus.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace {

// Joins the parts with single spaces and drops an empty in-between part, so "A", "van", "B" gives
// "A van B" and "A", "", "B" gives "A B" without a double space.
QString fullName(const TTable &pupils)
{
    const QString first = pupils.FieldByName(u"FirstName"_s).AsString();
    const QString inBetween = pupils.FieldByName(u"InBetween"_s).AsString();
    const QString last = pupils.FieldByName(u"LastName"_s).AsString();
    return inBetween.isEmpty() ? first + u' ' + last : first + u' ' + inBetween + u' ' + last;
}

// Sets a flag for as long as it lives.
class FlagGuard
{
public:
    // Keeps the old value rather than assuming false, so a guard nested inside another restores
    // the outer guard's true on leaving.
    explicit FlagGuard(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

// The mail library, loaded for one pass and released after it.
class MailLibrary
{
public:
    // Frees the library only when load saw it loaded; an object that never loaded it, or failed
    // to, frees nothing.
    ~MailLibrary()
    {
        if (m_loaded)
            XDos::FreeMailDll();
    }
    // False when it cannot be loaded (the binding has said why).
    bool load()
    {
        // Loads at most once per object: after a success later calls return true at once, after a
        // failure the next call tries again.
        if (!m_loaded) {
            XDos::LoadMailDll();
            m_loaded = XDos::MailDllLoaded();
        }
        return m_loaded;
    }

private:
    bool m_loaded = false;
};

} // namespace

TMakeReportForm::TMakeReportForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"MakeReportForm"_s);
    setWindowTitle(u"Bladeren tekstverslag"_s);
    setFixedSize(738, 544);
    lx::ui::Hourglass hourglass;
    MakeRTF = new lx::printing::TMakeRTF(this);
    BuildControls();
    OpenTables();
    // The cursor is placed before the scrolled signal is connected, so this move writes no report;
    // the first report comes from showEvent.
    tbPupilMaps->First();
    connect(tbPupilMaps.get(), &TTable::scrolled, this, &TMakeReportForm::GroupChanged);
}

TMakeReportForm::~TMakeReportForm()
{
    // Closes the details before their masters, the reverse of the chain OpenTables builds.
    for (auto *table : {tbResults.get(), tbPupilSettings.get(), tbPupils.get(), tbExerciseMaps.get(), tbPupilMaps.get()}) {
        if (table && table->Active())
            table->Close();
    }
}

void TMakeReportForm::BuildControls()
{
    wcTitle = lx::cells::TitleCell(this, u"Tekstverslag Lexvane"_s, 738, 24);

    HTMLabel1 = new QLabel(this);
    HTMLabel1->setObjectName(u"HTMLabel1"_s);
    HTMLabel1->setGeometry(12, 32, 714, 36);
    HTMLabel1->setWordWrap(true);
    HTMLabel1->setTextFormat(Qt::PlainText);
    HTMLabel1->setText(u"Dit rapport heeft steeds betrekking op de resultaten in de huidige oefeningenmap van de "_s
                       u"leerling. De rapportage gaat uit van de huidige leerlinginstellingen."_s);

    Label1 = new QLabel(u"&Groepen:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(12, 72, 180, 18);
    Label2 = new QLabel(u"Rapport:"_s, this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setGeometry(204, 72, 200, 18);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setGeometry(12, 92, 180, 400);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The "&G" of the label's text then moves the focus to the grid.
    Label1->setBuddy(DBGrid1);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(u"RichEdit1"_s);
    RichEdit1->setGeometry(204, 92, 522, 400);
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont reportFont(u"MS Sans Serif"_s);
    reportFont.setPixelSize(13);
    RichEdit1->setFont(reportFont);

    PrintButton = new QPushButton(u"Af&drukken"_s, this);
    PrintButton->setObjectName(u"PrintButton"_s);
    PrintButton->setGeometry(400, 504, 100, 28);
    connect(PrintButton, &QPushButton::clicked, this, [this] { lx::ui::runGuarded([this] { PrintButtonClick(); return true; }); });
    BitBtn1 = new QPushButton(u"&Help"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setGeometry(510, 504, 100, 28);
    connect(BitBtn1, &QPushButton::clicked, this, &TMakeReportForm::BitBtn1Click);
    CloseButton = new QPushButton(u"&Afsluiten"_s, this);
    CloseButton->setObjectName(u"CloseButton"_s);
    CloseButton->setGeometry(620, 504, 106, 28);
    connect(CloseButton, &QPushButton::clicked, this, &TMakeReportForm::CloseButtonClick);
}

void TMakeReportForm::OpenTables()
{
    // Each detail is opened after its master, and its index begins with the fields it takes from
    // that master: the results are indexed "PupilNo;ExerciseMapNo" to match the settings row, so
    // only the results of the pupil's current folder are read.
    tbPupilMaps = std::make_unique<TTable>(Aliases::Central, u"pmaps"_s);
    tbPupilMaps->SetIndexFieldNames(u"PupilMapNo"_s);
    tbPupilMaps->Open();

    tbPupils = std::make_unique<TTable>(Aliases::Central, u"pupils"_s);
    tbPupils->SetReadOnly(true);
    tbPupils->SetIndexFieldNames(u"PupilMapNo;FirstName;PupilNo"_s);
    tbPupils->SetMasterSource(tbPupilMaps.get());
    tbPupils->SetMasterFields(u"PupilMapNo"_s);
    tbPupils->Open();

    tbPupilSettings = std::make_unique<TTable>(Aliases::Product, u"PSettings"_s);
    tbPupilSettings->SetReadOnly(true);
    tbPupilSettings->SetIndexFieldNames(u"PupilNo"_s);
    tbPupilSettings->SetMasterSource(tbPupils.get());
    tbPupilSettings->SetMasterFields(u"PupilNo"_s);
    tbPupilSettings->Open();

    tbResults = std::make_unique<TTable>(Aliases::Product, u"Results"_s);
    tbResults->SetReadOnly(true);
    tbResults->SetIndexFieldNames(u"PupilNo;ExerciseMapNo"_s);
    tbResults->SetMasterSource(tbPupilSettings.get());
    tbResults->SetMasterFields(u"PupilNo;ExerciseMapNo"_s);
    tbResults->Open();

    tbExerciseMaps = std::make_unique<TTable>(Aliases::Product, u"EMAPS"_s);
    tbExerciseMaps->SetReadOnly(true);
    tbExerciseMaps->SetIndexFieldNames(u"ExerciseMapNo"_s);
    tbExerciseMaps->Open();

    // The grid shows the group table through a model, with only the Name column visible.
    m_groupModel = new lx::db::TTableModel(tbPupilMaps.get(), this);
    DBGrid1->setModel(m_groupModel);
    const int nameColumn = m_groupModel->columnOfField(u"Name"_s);
    for (int c = 0; c < m_groupModel->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, c != nameColumn);
    // A click in the grid moves the group cursor; a row that is already current, as after
    // SelectCurrentGroupInGrid, is not moved to again.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() != m_groupModel->currentRow())
                    m_groupModel->setCurrentRow(current.row());
            });
}

void TMakeReportForm::GroupChanged()
{
    // The send pass and the first positioning in showEvent move the cursor themselves and build
    // the report they need.
    if (m_building)
        return;
    lx::ui::runGuarded([this] {
        WriteGroupReport();
        return true;
    });
}

QString TMakeReportForm::ReportFileName()
{
    return XDos::GetTempPathName() + u"/report.tmp"_s;
}

// A pupil without a settings row gets only his names; a row being edited elsewhere gets only the
// names and the locked flag, no norm, words or turns.
Reports::TPupilReport TMakeReportForm::ReadPupil()
{
    Reports::TPupilReport pupil;
    pupil.firstName = tbPupils->FieldByName(u"FirstName"_s).AsString();
    pupil.fullName = fullName(*tbPupils);
    pupil.hasSettings = !tbPupilSettings->IsEmpty();
    if (!pupil.hasSettings)
        return pupil;
    pupil.locked = tbPupils->IsRecordLocked();
    if (pupil.locked)
        return pupil;
    pupil.dictationNorm = tbPupilSettings->FieldByName(u"Ex8PercCorrect"_s).AsInteger();
    pupil.personalWords = tbPupilSettings->FieldByName(u"PersonalWords"_s).AsString();
    const int folder = tbPupilSettings->FieldByName(u"ExerciseMapNo"_s).AsInteger();
    // A folder number not found in EMAPS leaves folderName empty.
    if (tbExerciseMaps->FindKey({folder}))
        pupil.folderName = tbExerciseMaps->FieldByName(u"Name"_s).AsString();

    // All his turns in pages of rows, without walking the cursor row by row, and of each row
    // only the fields the report judges (the report text tells a turn cut off by the session's end).
    static const QStringList used{u"ExerciseName"_s, u"ItemCount"_s, u"CorrectCount"_s, u"ResultsOK"_s,
                                  u"Report"_s};
    // Reading stops at the first page shorter than a full one: 5000 rows give pages of 4096 and
    // 904; exactly 4096 rows take a second, empty read. The row's values follow the order of
    // `used`, so index 4 is the Report text.
    constexpr int page = 4096;
    for (int first = 0;; first += page) {
        const std::vector<QVariantList> rows = tbResults->ReadRows(first, page, used);
        for (const QVariantList &row : rows)
            pupil.turns.append(Reports::TurnFacts(row.at(0).toString(), row.at(1).toInt(), row.at(2).toInt(),
                                                  row.at(3).toBool(), row.at(4).toString()));
        if (int(rows.size()) < page)
            break;
    }
    return pupil;
}

Reports::TGroupReport TMakeReportForm::ReadGroup()
{
    Reports::TGroupReport group;
    // Without any group the report has an empty name and no pupils.
    if (tbPupilMaps->IsEmpty())
        return group;
    group.groupName = tbPupilMaps->FieldByName(u"Name"_s).AsString();
    // Moving the pupil cursor moves its detail tables with it, so each ReadPupil sees the settings
    // and results of the pupil under the cursor.
    for (tbPupils->First(); !tbPupils->Eof(); tbPupils->Next())
        group.pupils.append(ReadPupil());
    return group;
}

void TMakeReportForm::WriteGroupReport()
{
    // Saving must come before showing: in HTML mode ShowReport reads the file just saved.
    Reports::WriteGroupReport(*MakeRTF, ReadGroup(), lx::Clock::today(), HtmlMode);
    MakeRTF->SaveToFile(ReportFileName(), lx::Durability::Temporary);
    ShowReport();
}

void TMakeReportForm::ShowReport()
{
    if (HtmlMode) {
        // The saved file's rich-text source, as the mail is made from it.
        QFile file(ReportFileName());
        // A file that cannot be read ends the call with a UserError naming the path and the
        // reason.
        if (!file.open(QIODevice::ReadOnly)) {
            throw lx::ui::UserError(u"Het bestand \"%1\" kan niet worden gelezen: %2"_s
                                        .arg(QDir::toNativeSeparators(ReportFileName()), file.errorString()));
        }
        // In HTML mode the editor holds the raw rich-text source, which SendDueReports takes from
        // it to build the mail.
        RichEdit1->setPlainText(QString::fromLatin1(file.readAll()));
        return;
    }
    // A copy of the builder's document is shown, its tab stops laid out for the editor's screen
    // resolution.
    QTextDocument *shown = MakeRTF->RichEdit()->document()->clone(RichEdit1);
    lx::printing::LayOutTabStops(*shown, RichEdit1->logicalDpiX());
    // Room of 10 pixels around the text.
    shown->setDocumentMargin(10);
    RichEdit1->setDocument(shown);
    // The previous copy is deleted only after the editor has switched to the new one, so it never
    // shows a deleted document.
    delete m_shownDocument;
    m_shownDocument = shown;
}

void TMakeReportForm::SelectCurrentGroupInGrid()
{
    if (!tbPupilMaps->IsEmpty())
        DBGrid1->selectRow(m_groupModel->currentRow());
}

void TMakeReportForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The group of the pupil filter when that is on, otherwise the group remembered at the last
    // close.
    const int wanted = CFG.SetPupilFilter ? CFG.PupilFilter : CFG.LastPupilMap;
    {
        FlagGuard quiet(m_building);
        tbPupilMaps->Locate(u"PupilMapNo"_s, wanted);
        SelectCurrentGroupInGrid();
    }
    // The group the grid shows selected, also when the remembered one is gone (or none was
    // remembered yet): a click on it would change nothing, so its report must be there already.
    if (!tbPupilMaps->IsEmpty())
        GroupChanged();
}

void TMakeReportForm::PrintButtonClick()
{
    // The print title carries the name of the group under the cursor.
    MakeRTF->Print(u"Rapportage groep "_s + tbPupilMaps->FieldByName(u"Name"_s).AsString());
}

void TMakeReportForm::BitBtn1Click()
{
    XDos::StartHelpProgram();
}

void TMakeReportForm::CloseButtonClick()
{
    // Remembers the group for the next opening, which showEvent locates again.
    if (!tbPupilMaps->IsEmpty())
        CFG.LastPupilMap = tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger();
    close();
}

void TMakeReportForm::StampGroup()
{
    // The LastSentLX date is what IsReportDue reads as the last sending, so this stamp keeps the
    // group from being mailed again before it is due.
    tbPupilMaps->Edit();
    tbPupilMaps->FieldByName(u"LastSentLX"_s).SetAsDate(lx::Clock::today());
    tbPupilMaps->Post();
    tbPupilMaps->FlushBuffers();
}

void TMakeReportForm::SendDueReports()
{
    // Both guards are set before the early return, so HtmlMode and m_building regain their old
    // values on every exit, also when a mail failure throws.
    FlagGuard html(HtmlMode);
    FlagGuard quiet(m_building);
    lx::ui::Hourglass hourglass;
    if (tbPupilMaps->IsEmpty())
        return;
    const QString iniPath = QDir::cleanPath(XDos::MainDir() + u"/../cdbzandor/mail.ini"_s);
    const QDate today = lx::Clock::today();
    // The mail library is loaded only at the first due group; a pass with no due group never loads
    // it.
    MailLibrary library;
    int visited = 0;
    for (tbPupilMaps->First(); !tbPupilMaps->Eof(); tbPupilMaps->Next()) {
        // The count includes every group, due or not: 1 for the first.
        if (OnGroupVisited)
            OnGroupVisited(++visited);
        Reports::TReportSchedule schedule;
        schedule.eMailAddress = tbPupilMaps->FieldByName(u"EMailAddress"_s).AsString();
        schedule.frequency = tbPupilMaps->FieldByName(u"Frequency"_s).AsInteger();
        schedule.period = tbPupilMaps->FieldByName(u"Period"_s).AsInteger();
        schedule.lastSent = tbPupilMaps->FieldByName(u"LastSentLX"_s).AsDate();
        // The last argument tells whether the group has any pupils.
        if (!Reports::IsReportDue(schedule, today, !tbPupils->IsEmpty()))
            continue;
        // Builds the report itself, as m_building keeps the cursor moves from doing it.
        WriteGroupReport();
        if (!library.load())
            throw lx::ui::Abort();
        const QString name = tbPupilMaps->FieldByName(u"Name"_s).AsString();
        // RichEdit1 holds the rich-text source here, since HtmlMode is on for the whole pass.
        const QString html = Reports::MailHtmlFromRtf(RichEdit1->toPlainText());
        const int status = XDos::SendMail(Reports::MailSubject(name), html, schedule.eMailAddress, iniPath, 0,
                                          schedule.eMailAddress);
        // Only a report that went out is stamped; the others are tried again next time.
        if (status != lx::mail::MailSent)
            throw lx::ui::UserError(XDos::MailStatusText(status));
        StampGroup();
    }
}
