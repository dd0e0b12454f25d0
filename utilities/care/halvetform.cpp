/*
 * Main window of the care overview. It shows a group grid and a pupil grid over two linked tables
 * of the central pupil database, a read-only report below them, and menu actions that start the
 * installed products. FormCreate points each care database alias at a local folder or a remote
 * database, opens the tables and restores the last group and pupil from the registry. On the first
 * show, FormShow creates one report section per installed product. dsPupilsDataChange then
 * rebuilds the whole report on each pupil change. Clicking a listed text path starts the text tool
 * with it, and closing the form saves the current pupil.
 */
#include "utilities/care/halvetform.h"

#include "utilities/care/dmlxnet3.h"
#include "utilities/care/dmpelmonet3.h"
#include "utilities/care/dmtmnet3.h"

#include "foundation/central/centralregister.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/syllables.h"
#include "foundation/print/xrtf.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/startup.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/desktop/launch.h"
#include "platform/desktop/registry.h"
#include "platform/text/numbers.h"
#include "platform/ui/application.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One database alias, with its local data folder, the ini file read in remote mode, the key looked
// up in that ini, and the name passed along in case the key is missing.
struct CareDatabase
{
    QString alias;
    QString localFolder;
    QString iniFile;
    QString key;
    QString defaultName;
};

const QList<CareDatabase> &careDatabases()
{
    static const QList<CareDatabase> all{
        {u"CDBZANDOR"_s, u"/../cdbzandor/data"_s, u"/../cdbzandor/database.ini"_s, u"cdbzandor"_s,
         u"Zandor Centrale Leerlingen Database"_s},
        {u"Pelmo"_s, u"/../pelmonet3/data"_s, u"/../pelmonet3/database.ini"_s, u"pupils"_s, u"Zandor Pelmo"_s},
        {u"Lexvane"_s, u"/../lxnet3/data"_s, u"/../lxnet3/database.ini"_s, u"pupils"_s, u"Zandor Lexvane"_s},
        {u"Tormina"_s, u"/../tmnet3/data"_s, u"/../tmnet3/database.ini"_s, u"pupils"_s, u"Zandor Tormina"_s},
        {u"QVR"_s, u"/../varnix3/data"_s, u"/../varnix3/database.ini"_s, u"pupils"_s, u"Zandor Varnix"_s},
    };
    return all;
}

// Registry section that holds the last group and pupil numbers.
const QString RegistrySection = u"Halvet"_s;

// The teacher programs (and the Varnix tool) whose presence says a product is installed.
const QString TorminaProgram = u"/../tmnet3/tmadmin"_s;
// These paths are relative to the main directory. FormShow tests whether these files exist to
// decide which menu items to show and which sections to create.
const QString PelmoProgram = u"/../pelmonet3/pmadmin"_s;
const QString LexvaneProgram = u"/../lxnet3/lxadmin"_s;
const QString VarnixTool = u"/../varnix3/vxtool"_s;

} // namespace

// The session is deactivated first so its type and databases can be changed. It then gets either a
// remote account or the local session type.
void SetUpCareDatabases(const QString &mainDir, lx::db::TSession &session)
{
    const TServerSettings server = ReadServerSettings(mainDir);
    session.SetActive(false);
    if (server.remote)
        session.SetRemoteAccount(server.account);
    else
        session.SetSessionType(lx::db::TSessionType::Local);
    // Each alias gets either a remote database name read from its ini file or a local directory.
    // The other setting is cleared so a value from the other mode does not stay behind.
    for (const CareDatabase &d : careDatabases()) {
        lx::db::TDatabase &db = session.Database(d.alias);
        if (server.remote) {
            db.SetDirectory(QString());
            db.SetRemoteDatabase(Zibrel::ReadFromIni(QDir::cleanPath(mainDir + d.iniFile), RemoteNames::Section, d.key,
                                                     d.defaultName));
        } else {
            db.SetRemoteDatabase(QString());
            db.SetDirectory(QDir::cleanPath(mainDir + d.localFolder));
        }
    }
}

THalvetForm::THalvetForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(u"HalvetForm"_s);
    setWindowTitle(u"Halvet"_s);
    resize(800, 616);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *title = new QLabel(u"Halvet"_s, central);
    title->setObjectName(u"Image1"_s);
    title->setFont(QFont(u"Verdana"_s, 24, QFont::Bold));
    title->setStyleSheet(u"color: teal"_s);
    title->setFixedHeight(45);
    layout->addWidget(title);

    auto *lists = new QHBoxLayout;
    auto *groupsColumn = new QVBoxLayout;
    groupsColumn->addWidget(new QLabel(u"Groepen:"_s, central));
    DBGrid3 = new QTableView(central);
    DBGrid3->setObjectName(u"DBGrid3"_s);
    groupsColumn->addWidget(DBGrid3);
    auto *pupilsColumn = new QVBoxLayout;
    pupilsColumn->addWidget(new QLabel(u"Leerlingen:"_s, central));
    DBGrid4 = new QTableView(central);
    DBGrid4->setObjectName(u"DBGrid4"_s);
    pupilsColumn->addWidget(DBGrid4);
    lists->addLayout(groupsColumn);
    lists->addLayout(pupilsColumn);
    layout->addLayout(lists, 1);
    // Both grids select whole rows, one at a time, and cannot be edited.
    for (QTableView *grid : {DBGrid3, DBGrid4}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->horizontalHeader()->setStretchLastSection(true);
        // The labels above the grids name them; a column title would only repeat a field name.
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
    }

    layout->addWidget(new QLabel(u"Zorgoverzicht:"_s, central));
    RichEdit1 = new QTextEdit(central);
    RichEdit1->setObjectName(u"RichEdit1"_s);
    RichEdit1->setReadOnly(true);
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->document()->setDocumentMargin(10);
    // The filter on the viewport catches mouse releases, used to open a listed text.
    RichEdit1->viewport()->installEventFilter(this);
    layout->addWidget(RichEdit1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btCopy = new QPushButton(u"Kopieer"_s, central);
    btCopy->setObjectName(u"btCopy"_s);
    CancelButton = new QPushButton(u"&Afsluiten"_s, central);
    CancelButton->setObjectName(u"CancelButton"_s);
    buttons->addWidget(btCopy);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    setCentralWidget(central);

    QMenu *files = menuBar()->addMenu(u"Bestanden"_s);
    Sluiten1 = files->addAction(u"&Sluiten"_s);
    Sluiten1->setObjectName(u"Sluiten1"_s);
    QMenu *to = menuBar()->addMenu(u"Naar"_s);
    Tormina31 = to->addAction(u"Tormina 3..."_s);
    Tormina31->setObjectName(u"Tormina31"_s);
    Pelmo31 = to->addAction(u"Pelmo 3..."_s);
    Pelmo31->setObjectName(u"Pelmo31"_s);
    Lexvane31 = to->addAction(u"Lexvane 3..."_s);
    Lexvane31->setObjectName(u"Lexvane31"_s);
    Varnix31 = to->addAction(u"Varnix 3..."_s);
    Varnix31->setObjectName(u"Varnix31"_s);

    connect(btCopy, &QPushButton::clicked, this, &THalvetForm::btCopyClick);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(Sluiten1, &QAction::triggered, this, &QWidget::close);
    connect(Tormina31, &QAction::triggered, this, [this] { StartProduct(TorminaProgram); });
    connect(Pelmo31, &QAction::triggered, this, [this] { StartProduct(PelmoProgram); });
    connect(Lexvane31, &QAction::triggered, this, [this] { StartProduct(LexvaneProgram); });
    connect(Varnix31, &QAction::triggered, this, [this] { StartProduct(VarnixTool); });

    // FormCreate runs at the end of construction, when the grids already exist, because it gives
    // them their models.
    FormCreate();
}

THalvetForm::~THalvetForm()
{
    // Saves the current pupil, then releases the sections and closes the tables.
    FormDestroy();
}

QString THalvetForm::ProgramPath(const QString &relative) const
{
    // Paths in this form are joined to the main directory and normalised, so "/../varnix3/vxtool"
    // resolves to a folder beside the main directory.
    return QDir::cleanPath(XDos::MainDir() + relative);
}

void THalvetForm::FormCreate()
{
    const QString mainDir = XDos::MainDir();
    lx::db::TSession &session = lx::db::TSession::Default();
    SetUpCareDatabases(mainDir, session);
    // Syllable data is set up from the folder beside the main directory named here, using the same
    // session.
    Startup::RunPart([&] { SetUpSyllables(QDir::cleanPath(mainDir + u"/../lxnet3"_s), session); });
    // The stored numbers are loaded before the tables open, so they are ready for the Locate at
    // the end.
    LoadLastPupil();

    m_pupilMaps = std::make_unique<lx::db::TTable>(u"CDBZANDOR"_s, u"pmaps"_s);
    m_pupilMaps->SetReadOnly(true);
    // Groups are ordered by OrderNo. Pupils are ordered by group, first name and number, and the
    // master link limits them to the current group.
    m_pupilMaps->SetIndexFieldNames(u"OrderNo"_s);
    m_pupils = std::make_unique<lx::db::TTable>(u"CDBZANDOR"_s, u"pupils"_s);
    m_pupils->SetReadOnly(true);
    m_pupils->SetIndexFieldNames(u"PupilMapNo;FirstName;PupilNo"_s);
    m_pupils->SetMasterSource(m_pupilMaps.get());
    m_pupils->SetMasterFields(u"PupilMapNo"_s);
    // The FullName field is added before Open; it is the only pupil field left visible.
    Zandor::AddFullNameField(*m_pupils);
    Startup::RunPart([this] {
        m_pupilMaps->Open();
        m_pupils->Open();
    });
    // If opening failed, the tables stay inactive, the grids get no model, and no pupil is
    // restored.
    if (m_pupilMaps->Active()) {
        // Only Name shows in the groups grid and only FullName in the pupils grid.
        for (int i = 0; i < m_pupilMaps->FieldCount(); ++i)
            m_pupilMaps->Fields(i).SetVisible(m_pupilMaps->Fields(i).FieldName() == u"Name"_s);
        for (int i = 0; i < m_pupils->FieldCount(); ++i)
            m_pupils->Fields(i).SetVisible(m_pupils->Fields(i).FieldName() == u"FullName"_s);
        m_groupsModel = new lx::db::TTableModel(m_pupilMaps.get(), this);
        m_pupilsModel = new lx::db::TTableModel(m_pupils.get(), this);
        DBGrid3->setModel(m_groupsModel);
        DBGrid4->setModel(m_pupilsModel);
        // Two-way sync between each grid's current row and its table model. Each handler first
        // checks that the row differs, so a change made by one side does not bounce back.
        for (auto [grid, model] : {std::pair{DBGrid3, m_groupsModel}, std::pair{DBGrid4, m_pupilsModel}}) {
            connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                    [model](const QModelIndex &current) {
                        if (current.isValid() && current.row() != model->currentRow())
                            model->setCurrentRow(current.row());
                    });
            connect(model, &lx::db::TTableModel::currentRowChanged, grid, [grid, model](int row) {
                if (grid->currentIndex().row() != row)
                    grid->setCurrentIndex(model->index(row, 0));
            });
        }
        // The pupil is searched only when the stored group is found, because the pupil table shows
        // only the pupils of the current group.
        if (m_pupilMaps->Locate(u"PupilMapNo"_s, StoredPupilMapNo))
            m_pupils->Locate(u"PupilNo"_s, StoredPupilNo);
    }
}

void THalvetForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs once, on the first show only.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void THalvetForm::FormShow()
{
    // All sections share the report editor, the pupil table, the main directory and today's date.
    const Care::TReportContext context{RichEdit1, m_pupils.get(), XDos::MainDir(), QDate::currentDate()};
    const auto installed = [this](const QString &program) { return QFileInfo::exists(ProgramPath(program)); };
    // A product whose program file exists gets a visible menu item and a section. The text tool
    // gets only its menu item, because the form writes that paragraph itself.
    Tormina31->setVisible(installed(TorminaProgram));
    if (installed(TorminaProgram))
        m_tormina = std::make_unique<Care::Tdmtm>(context);
    Pelmo31->setVisible(installed(PelmoProgram));
    if (installed(PelmoProgram))
        m_pelmo = std::make_unique<Care::Tdmpelmo>(context);
    Lexvane31->setVisible(installed(LexvaneProgram));
    if (installed(LexvaneProgram))
        m_lexvane = std::make_unique<Care::Tdmlx>(context);
    Varnix31->setVisible(installed(VarnixTool));
    // Only the sections that were created are opened; a null pointer stands for a product that is
    // not installed.
    for (Care::TCareSection *section : {m_tormina.get(), m_pelmo.get(), m_lexvane.get()}) {
        if (section)
            section->Open();
    }
    // Writes the report for the pupil restored at startup.
    dsPupilsDataChange();
    // The report follows every change of group or pupil. Bound after the sections opened their
    // tables, whose links to the pupil are bound first: they follow him before the report is written.
    if (m_pupils && m_pupils->Active()) {
        connect(m_pupils.get(), &lx::db::TTable::scrolled, this, &THalvetForm::dsPupilsDataChange);
        connect(m_pupils.get(), &lx::db::TTable::rowsChanged, this, &THalvetForm::dsPupilsDataChange);
    }
}

void THalvetForm::FormDestroy()
{
    SaveLastPupil();
    m_tormina.reset();
    m_pelmo.reset();
    m_lexvane.reset();
    if (m_pupils)
        m_pupils->Close();
    if (m_pupilMaps)
        m_pupilMaps->Close();
}

void THalvetForm::dsPupilsDataChange()
{
    // Skipped before the first show, while a report is being built (so cursor moves made during
    // the build do not start another build), and while the pupil table is not open.
    if (!m_shown || m_building || !m_pupils || !m_pupils->Active())
        return;
    m_building = true; // the sections move their own cursors, never the pupil's
    WriteReportHeader();
    // An empty group gets only the header.
    if (!m_pupils->IsEmpty()) {
        for (Care::TCareSection *section : {m_tormina.get(), m_pelmo.get(), m_lexvane.get()}) {
            if (!section)
                continue;
            section->WriteSection();
            xrtf::AppendLine(RichEdit1, QString());
        }
        // The tool's file is checked again at every build.
        if (QFileInfo::exists(ProgramPath(VarnixTool)))
            WriteVarnixSection();
    }
    // Brings the view back to the top after all the appends.
    RichEdit1->moveCursor(QTextCursor::Start);
    RichEdit1->ensureCursorVisible();
    m_building = false;
}

void THalvetForm::WriteReportHeader()
{
    RichEdit1->clear();
    // With no pupil, the title carries an empty name.
    const QString name = m_pupils->IsEmpty() ? QString() : m_pupils->FieldByName(u"FullName"_s).AsString();
    xrtf::SetFont(RichEdit1, u"Arial"_s, 14, 0, 0);
    xrtf::AppendStyledLine(RichEdit1, u"Halvet %1 %2"_s.arg(name, lx::shortDate(QDate::currentDate())),
                           lx::printing::fsBold);
    xrtf::SetFont(RichEdit1, u"Arial"_s, 10, 0, 0);
    xrtf::AppendLine(RichEdit1, QString());
    xrtf::AppendText(RichEdit1, u"Dit rapport heeft steeds betrekking op de resultaten in de huidige oefenmap van de leerling. "_s);
    xrtf::AppendText(RichEdit1, u"Het betreft steeds de laatste %1 beurten van de leerling. "_s.arg(Care::TurnsLooked));
    xrtf::AppendLine(RichEdit1, u"Verder gaat de rapportage uit van de huidige leerlinginstellingen. "_s);
    xrtf::AppendLine(RichEdit1, QString());
}

void THalvetForm::WriteVarnixSection()
{
    xrtf::SetFont(RichEdit1, u"Arial"_s, 12, 0, 0);
    xrtf::AppendStyledLine(RichEdit1, u"Varnix"_s, lx::printing::fsBold);
    xrtf::SetFont(RichEdit1, u"Arial"_s, 10, 0, 0);
    const int pupilNo = m_pupils->FieldByName(u"PupilNo"_s).AsInteger();
    // Each pupil has a text folder named by pupil number under the tool's user folder. Without
    // that folder, only the heading is written.
    const QString folder = ProgramPath(u"/../varnix3/gebruikers/%1/teksten"_s.arg(pupilNo));
    if (!QFileInfo(folder).isDir())
        return;
    QStringList texts;
    XDos::FindFiles(folder, texts);
    const QString firstName = m_pupils->FieldByName(u"FirstName"_s).AsString();
    if (texts.isEmpty()) {
        xrtf::AppendLine(RichEdit1, firstName + u" heeft geen teksten gemaakt."_s);
        return;
    }
    xrtf::AppendLine(RichEdit1, firstName + u" heeft de volgende teksten gemaakt."_s);
    xrtf::AppendLine(RichEdit1, QString());
    // The paths are written underlined in a separate colour; the font is set back afterwards.
    // RichEdit1MouseUp reacts to clicks on these lines.
    xrtf::SetFont(RichEdit1, u"Arial"_s, 10, lx::ui::TColor(0xFF0000), 0);
    for (const QString &path : std::as_const(texts))
        xrtf::AppendStyledLine(RichEdit1, QDir::toNativeSeparators(path), lx::printing::fsUnderline);
    xrtf::SetFont(RichEdit1, u"Arial"_s, 10, 0, 0);
}

bool THalvetForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == RichEdit1->viewport() && event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(this, &THalvetForm::RichEdit1MouseUp, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

void THalvetForm::RichEdit1MouseUp()
{
    const QTextCursor cursor = RichEdit1->textCursor();
    // Text of the paragraph that holds the start of the selection, trimmed.
    const QString line = RichEdit1->document()->findBlock(cursor.selectionStart()).text().trimmed();
    // A listed text begins as the care overview's own folder does (its drive on Windows).
    const QString mainDir = QDir::toNativeSeparators(XDos::MainDir());
    // Compares the first three characters, case-insensitively, with those of the main directory,
    // such as "C:\" on Windows. Shorter lines and other lines are ignored.
    if (line.size() < 3 || line.left(3).compare(mainDir.left(3), Qt::CaseInsensitive) != 0)
        return;
    QString parameter = line;
    // Spaces become '$', so the whole path is passed as one argument.
    parameter.replace(u' ', u'$');
    lx::desktop::startProgram(ProgramPath(VarnixTool), {parameter});
}

void THalvetForm::btCopyClick()
{
    // Selecting everything before the copy puts the whole report on the clipboard; the beep
    // confirms it.
    RichEdit1->selectAll();
    RichEdit1->copy();
    QApplication::beep();
}

void THalvetForm::StartProduct(const QString &program, const QStringList &arguments)
{
    lx::desktop::startProgram(ProgramPath(program), arguments);
    // Queued, so the close happens after the program start has returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void THalvetForm::LoadLastPupil()
{
    StoredPupilNo = 0;
    StoredPupilMapNo = 0;
    const auto registry = lx::desktop::openRegistrySection(RegistrySection);
    StoredPupilNo = registry->value(u"LastPupilNo"_s, 0).toInt();
    StoredPupilMapNo = registry->value(u"LastPupilMapNo"_s, 0).toInt();
}

void THalvetForm::SaveLastPupil()
{
    // Nothing is saved if the group table never opened, so the stored numbers are not overwritten.
    // An empty table stores 0.
    if (!m_pupilMaps || !m_pupilMaps->Active())
        return;
    const auto registry = lx::desktop::openRegistrySection(RegistrySection);
    registry->setValue(u"LastPupilNo"_s, m_pupils->IsEmpty() ? 0 : m_pupils->FieldByName(u"PupilNo"_s).AsInteger());
    registry->setValue(u"LastPupilMapNo"_s,
                       m_pupilMaps->IsEmpty() ? 0 : m_pupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger());
    // Writes the values out at once.
    registry->sync();
}
