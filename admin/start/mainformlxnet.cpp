/*
 * Runs the teacher's start page. BuildPage lays out one HTML label per section from the navigation
 * tables. A click is mapped back through FindTaskLink to an action that opens a modal task form or
 * starts another program. FormCreate sets up the databases and tries to hold the product table
 * "gp" exclusively. When another program already holds it, FormCreate falls back to a shared hold.
 * Every exit path releases those holds before another program starts or the window closes. Each
 * window activation is queued to FormActivate, which refuses to run while the pupil or maintenance
 * program has a window open.
 */
#include "admin/start/mainformlxnet.h"

#include "admin/results/brlog.h"
#include "admin/start/aboutform.h"
#include "admin/start/navigation.h"
#include "foundation/helpers/xdos.h"
#include "foundation/helpers/zibrel.h"
#include "foundation/language/syllables.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/desktop/instance.h"
#include "platform/desktop/launch.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

// cleanPath collapses the ".." parts of the joined path. For example, "a/b" plus "/../c/c" gives
// "a/c/c".
QString programPath(const QString &relative)
{
    return QDir::cleanPath(XDos::MainDir() + relative);
}

// The heading font is bold and 1.2 times the label's default point size.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    label->setStyleSheet(u"color: #204080;"_s);
    return label;
}

// The width is the text's advance plus 8, so the label hugs its text instead of stretching in the
// bottom row.
lx::ui::THTMLabel *plainLink(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new lx::ui::THTMLabel(parent);
    label->setObjectName(name);
    label->setHtml(u"<u>%1</u>"_s.arg(text.toHtmlEscaped()));
    label->setHandCursor(true);
    label->setFixedWidth(label->fontMetrics().horizontalAdvance(text) + 8);
    return label;
}

} // namespace

// BuildPage must run first, because FormCreate scales the picture to Image1's fixed width.
TMainFormLXNET::TMainFormLXNET(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(u"MainFormLXNET"_s);
    setWindowTitle(u"Lexvane 3"_s);
    BuildPage();
    FormCreate();
}

TMainFormLXNET::~TMainFormLXNET()
{
    FormDestroy();
}

// Sections are laid out in StartSections order. placed counts only the sections that were laid
// out, so the grid fills two columns row by row: 0 goes to (0,0), 1 to (0,1) and 2 to (1,0).
void TMainFormLXNET::BuildPage()
{
    auto *central = new QWidget(this);
    central->setObjectName(u"StartPage"_s);
    auto *outer = new QHBoxLayout(central);

    Image1 = new QLabel(central);
    Image1->setObjectName(u"Image1"_s);
    Image1->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    Image1->setFixedWidth(170);
    outer->addWidget(Image1);

    auto *page = new QVBoxLayout;
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);
    int placed = 0;
    for (const TStartSection &section : StartSections()) {
        const QString html = LabelHtml(section.label);
        if (html.isEmpty())
            continue; // no task of this section is built yet
        auto *box = new QVBoxLayout;
        box->addWidget(heading(section.heading, central));
        auto *label = new lx::ui::THTMLabel(central);
        label->setObjectName(section.label);
        label->setHtml(html);
        label->setMinimumWidth(260);
        const QString name = section.label;
        // In a whole-label section, a click anywhere runs the label's first anchor. In other
        // sections, each anchor runs its own link. The label is looked up by name when it is
        // clicked.
        if (section.wholeLabel) {
            label->setHandCursor(true);
            connect(label, &lx::ui::THTMLabel::clicked, this, [this, name] {
                // value(0) gives an empty href when the label has no anchor, and then RunLink
                // finds no link and does nothing.
                const QStringList anchors = HtmlLabel(name)->anchors();
                RunLink(name, anchors.value(0));
            });
        } else {
            connect(label, &lx::ui::THTMLabel::anchorClicked, this,
                    [this, name](const QString &href) { RunLink(name, href); });
        }
        box->addWidget(label);
        box->addStretch();
        grid->addLayout(box, placed / 2, placed % 2);
        ++placed;
    }
    page->addLayout(grid);
    page->addStretch();

    auto *bottom = new QHBoxLayout;
    Label17 = plainLink(u"Label17"_s, u"Ondersteuning"_s, central);
    connect(Label17, &lx::ui::THTMLabel::clicked, this, [this] { OpenWebPage(u"/main/helpdesk.html"_s); });
    lbUpdates = plainLink(u"lbUpdates"_s, u"Updates"_s, central);
    connect(lbUpdates, &lx::ui::THTMLabel::clicked, this,
            [this] { OpenWebPage(u"/producten/lxnet/updates/updates.html"_s); });
    lbInfo = plainLink(u"lbInfo"_s, u"Info"_s, central);
    connect(lbInfo, &lx::ui::THTMLabel::clicked, this, &TMainFormLXNET::AboutClick);
    Label4 = plainLink(u"Label4"_s, u"Logbestand"_s, central);
    connect(Label4, &lx::ui::THTMLabel::clicked, this, [this] { ShowTask<TBrLogForm>(); });
    lbClose = plainLink(u"lbClose"_s, u"Afsluiten"_s, central);
    connect(lbClose, &lx::ui::THTMLabel::clicked, this, &QWidget::close);
    // The CS label stays hidden until showEvent finds the database setup set to remote.
    lbCS = new QLabel(u"CS"_s, central);
    lbCS->setObjectName(u"lbCS"_s);
    lbCS->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{Label17, lbUpdates, lbInfo, Label4})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(lbCS);
    bottom->addWidget(lbClose);
    page->addLayout(bottom);
    outer->addLayout(page, 1);

    setCentralWidget(central);
    resize(860, 560);
}

// The databases and syllables are set up before "gp" is opened. Only the read-rights,
// unreachable-server and refused-logon codes leave this method. On any other error, the window
// stays without the exclusive lock.
void TMainFormLXNET::FormCreate()
{
    const QString mainDir = XDos::MainDir();
    SetUpDatabases(mainDir, lx::db::TSession::Default());
    SetUpSyllables(mainDir, lx::db::TSession::Default());
    tbGP = std::make_unique<lx::db::TTable>(Aliases::Product, u"gp"_s);
    tbGP->SetExclusive(true);
    Misc::ReadRegistry(mainDir);
    const QString girl = mainDir + u"/images/meisje links.bmp"_s;
    if (QFile::exists(girl))
        Image1->setPixmap(QPixmap(girl).scaled(Image1->width(), 400, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    try {
        tbGP->Open();
    } catch (const lx::db::EDBEngineError &e) {
        // Without read rights or the server there is nothing to work on: the program's start says
        // why and ends, or waits for the server.
        if (e.ErrorCode() == lx::db::ErrorCodes::AccessDenied || e.ErrorCode() == lx::db::ErrorCodes::ServerUnreachable
            || e.ErrorCode() == lx::db::ErrorCodes::LogOnRefused)
            throw;
        // Another teacher program (on another computer) holds the lock: say so and work without it,
        // holding gp shared so that an assistant opened before this one still sees it.
        if (e.ErrorCode() == lx::db::ErrorCodes::TableInUse) {
            HoldGPShared();
            lx::ui::error(u"Lexvane leraar is al geopend op een andere computer (of de database-assistent is aan "
                          u"het werk). U kunt hier gewoon verder werken."_s);
        } else {
            lx::ui::error(e.Message());
        }
    }
}

// ReleaseTeacherLock runs before WriteRegistry, so "gp" is free even while the settings are being
// written.
void TMainFormLXNET::FormDestroy()
{
    // Each step runs even when the one before it fails, so the settings are always written back.
    lx::ui::runGuarded([] {
        Misc::RepairVoicePath(XDos::MainDir());
        return true;
    });
    ReleaseTeacherLock();
    Misc::WriteRegistry();
}

void TMainFormLXNET::HoldGPShared()
{
    // The database assistant opened before this program holds "gp" shared itself; it looks for
    // other users again before it starts its work, and this hold is what it finds.
    tbGPShared = std::make_unique<lx::db::TTable>(Aliases::Product, u"gp"_s);
    // When this open fails, tbGPShared exists but is inactive, which ReleaseTeacherLock allows
    // for.
    try {
        tbGPShared->Open();
    } catch (const lx::db::EDBEngineError &) {
        // Another program holds "gp" exclusively: a teacher program elsewhere, which keeps the
        // assistant out, or the assistant at work.
    }
}

// Each handle is closed only if it exists and is active, so a second call, such as the
// destructor's after Oefenen1Click, closes nothing more.
void TMainFormLXNET::ReleaseTeacherLock()
{
    if (tbGP && tbGP->Active())
        tbGP->Close();
    if (tbGPShared && tbGPShared->Active())
        tbGPShared->Close();
}

// Only the exclusive handle counts; a shared hold gives false.
bool TMainFormLXNET::HoldsTeacherLock() const
{
    return tbGP && tbGP->Active();
}

lx::ui::THTMLabel *TMainFormLXNET::HtmlLabel(const QString &name) const
{
    return findChild<lx::ui::THTMLabel *>(name);
}

void TMainFormLXNET::showEvent(QShowEvent *event)
{
    // The ini file is read on every show. A missing key counts as "local", which keeps the CS
    // label hidden.
    const QString database = Zibrel::ReadFromIni(DbsrvrIniPath(XDos::MainDir()), u"setup"_s, u"database"_s, u"local"_s);
    lbCS->setVisible(database == u"remote"_s);
    QMainWindow::showEvent(event);
}

// FormActivate is queued so that it runs after the activation event has finished. While it is
// busy, m_activating stops further activations from queuing it again.
bool TMainFormLXNET::event(QEvent *event)
{
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && !m_activating)
        QMetaObject::invokeMethod(this, &TMainFormLXNET::FormActivate, Qt::QueuedConnection);
    return result;
}

void TMainFormLXNET::FormActivate()
{
    // An activation that comes while a task form is open is not the return to the start page: its
    // pauses would swallow the clicks meant for that form. The form's closing activates this
    // window again.
    if (m_activating || !isVisible() || QApplication::activeModalWidget())
        return;
    // The flag is set for the whole run of pauses and message boxes, because each of them can
    // activate the window again.
    m_activating = true;
    Zibrel::Pause(200);
    repaint();
    Zibrel::Pause(200);
    repaint();
    bool refuse = false;
    // Both titles are checked, so when both programs are open the teacher sees two messages before
    // the window closes.
    for (const QString &title : {kMaintenanceTitle, kPupilTitle}) {
        if (lx::desktop::windowExists(title)) {
            lx::ui::information(u"U dient eerst %1 te sluiten voor u dit programma kunt uitvoeren."_s.arg(title), this);
            refuse = true;
        }
    }
    m_activating = false;
    if (refuse)
        close();
}

void TMainFormLXNET::RunLink(const QString &label, const QString &href)
{
    if (const TTaskLink *link = FindTaskLink(label, href))
        link->run(*this);
}

// The close is queued so that it happens after the current click handler and any code that follows
// it have returned.
void TMainFormLXNET::PostClose()
{
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainFormLXNET::Oefenen1Click()
{
    // The launcher may start while this program is still closing: it must find neither the lock
    // nor this window's title.
    ReleaseTeacherLock();
    lx::desktop::withdrawWindowTitles();
    PostClose();
    // Each step runs in order: the lock is released, the titles are withdrawn and the close is
    // queued, all before the pupil program starts.
    lx::desktop::startProgram(programPath(u"/lxpupil"_s));
}

// The manager is given this program's path. Unlike the other launchers, this one quits the whole
// application through a queued quit.
void TMainFormLXNET::StartManager()
{
    const QString self = QCoreApplication::applicationFilePath();
    lx::desktop::startProgram(programPath(u"/../cdbzandor/cdbzandor"_s), {self});
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// The care overview is also given this program's path, and afterwards only this window is closed.
void TMainFormLXNET::StartCareOverview()
{
    const QString self = QCoreApplication::applicationFilePath();
    lx::desktop::startProgram(programPath(u"/../halvet/halvet"_s), {self});
    PostClose();
}

// The lock and the window titles are released before the assistant starts. The program folder is
// passed as the call's third argument.
void TMainFormLXNET::StartAssistant()
{
    ReleaseTeacherLock();
    lx::desktop::withdrawWindowTitles();
    PostClose();
    lx::desktop::startProgram(programPath(u"/lxassistent"_s), {}, XDos::MainDir());
}

void TMainFormLXNET::StartHelp()
{
    XDos::StartHelpProgram();
}

void TMainFormLXNET::OpenManual()
{
    lx::desktop::openDocument(programPath(u"/Handleiding Lexvane 3.pdf"_s));
}

// The path is appended to the maker's site address, so it must start with "/".
void TMainFormLXNET::OpenWebPage(const QString &path)
{
    lx::desktop::openDocument(kMakerSite + path);
}

void TMainFormLXNET::AboutClick()
{
    ShowTask<TAboutForm>();
}

} // namespace lx::admin
