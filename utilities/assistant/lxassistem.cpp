#include "utilities/assistant/lxassistem.h"

#include "utilities/assistant/assistantwork.h"

#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/startup.h"
#include "platform/db/dberror.h"
#include "platform/db/maintenance.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The one message for every failure of start-up or work: a teacher program at work is named
// as such, a table the user may not read or a server that is away or full in the engine's own
// words (they say whom to ask), the engine's other errors by code.
QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const lx::db::EDBEngineError &e) {
        if (e.ErrorCode() == lx::db::ErrorCodes::TableInUse)
            return u"Er zijn andere gebruikers aan het werk met Lexvane. Sluit deze af en probeer opnieuw."_s;
        // A damaged table is named; what the driver said of it helps nobody at the school.
        if (e.ErrorCode() == lx::db::ErrorCodes::TableCorrupt)
            return u"De tabel \"%1\" is beschadigd en kan niet worden gelezen; de assistent is gestopt. Sluit alle andere "
                   u"programma's van Lexvane en start de assistent opnieuw zonder vinkje, zodat hij de tabellen herstelt. "
                   u"Lukt dat niet, laat deze tabel dan terugzetten uit een reservekopie (vraag dit aan wie uw computers "
                   u"beheert)."_s.arg(e.TableName());
        // Known conditions: the engine's own Dutch message names the table or the server.
        if (e.ErrorCode() == lx::db::ErrorCodes::RecordLocked)
            return e.Message() + u" Probeer het opnieuw wanneer niemand meer met Lexvane werkt."_s;
        if (e.ErrorCode() == lx::db::ErrorCodes::TableMissing || e.ErrorCode() == lx::db::ErrorCodes::AccessDenied
            || e.ErrorCode() == lx::db::ErrorCodes::ServerUnreachable || e.ErrorCode() == lx::db::ErrorCodes::LogOnRefused)
            return e.Message();
        return u"Onbekende of onverwachte fout engine error # %1\n%2"_s.arg(e.ErrorCode()).arg(e.Message());
    } catch (const lx::ui::UserError &e) {
        return e.message();
    } catch (const lx::ui::Abort &) {
        return {};
    } catch (const std::exception &e) {
        return u"Er is een onbekende fout opgetreden "_s + QString::fromUtf8(e.what());
    }
}

} // namespace

TLXAssistemForm::TLXAssistemForm(const QStringList &arguments, QWidget *parent)
    : QDialog(parent)
    , m_arguments(arguments)
{
    setObjectName(u"LXAssistemForm"_s);
    setWindowTitle(u"Lexvane Assistent"_s);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *title = new QLabel(u"Optimaliseren bestanden Lexvane 3"_s, this);
    title->setObjectName(u"lbTitle"_s);
    QFont titleFont(u"Arial"_s, 24, QFont::Bold);
    title->setFont(titleFont);
    title->setStyleSheet(u"color: green"_s);
    // Three lines as written; the window grows to them rather than cutting or wrapping them.
    auto *text = new QLabel(u"Dit programma is een hulpmiddel voor het herstel van databases gecombineerd met\n"
                            u"diagnostische en zelfherstellende faciliteiten die het optreden van storingen in de\n"
                            u"database moeten voorkomen."_s,
                            this);
    text->setObjectName(u"lbExplanation"_s);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cbResizeResults = new QCheckBox(this);
    cbResizeResults->setObjectName(u"cbResizeResults"_s);
    edMaxResults = new QLineEdit(u"0"_s, this);
    edMaxResults->setObjectName(u"edMaxResults"_s);
    edMaxResults->setEnabled(false);
    edMaxResults->setFixedWidth(48);
    auto *before = new QLabel(u"De laatste"_s, this);
    auto *after = new QLabel(u"beurten van iedere leerling bewaren. "_s, this);
    for (QLabel *l : {before, after})
        l->setStyleSheet(u"color: grey"_s);
    auto *trimRow = new QHBoxLayout;
    trimRow->addWidget(cbResizeResults);
    trimRow->addWidget(before);
    trimRow->addWidget(edMaxResults);
    trimRow->addWidget(after);
    trimRow->addStretch();

    btStart = new QPushButton(u"Start"_s, this);
    btStart->setObjectName(u"btStart"_s);
    btStart->setDefault(true);
    btStart->setEnabled(false);
    btStop = new QPushButton(u"Afsluiten"_s, this);
    btStop->setObjectName(u"btStop"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btStart);
    buttons->addWidget(btStop);

    lbStatus = new QLabel(this);
    lbStatus->setObjectName(u"lbStatus"_s);
    ProgressGauge = new QProgressBar(this);
    ProgressGauge->setObjectName(u"ProgressGauge"_s);
    ProgressGauge->setTextVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addLayout(trimRow);
    layout->addLayout(buttons);
    layout->addWidget(lbStatus);
    layout->addWidget(ProgressGauge);
    setFixedSize(layout->sizeHint().expandedTo(QSize(531, 175 + 60)));

    connect(cbResizeResults, &QCheckBox::clicked, this, &TLXAssistemForm::cbResizeResultsClick);
    connect(btStart, &QPushButton::clicked, this, &TLXAssistemForm::btStartClick);
    connect(btStop, &QPushButton::clicked, this, &TLXAssistemForm::btStopClick);

    FormCreate();
}

TLXAssistemForm::~TLXAssistemForm()
{
    FormDestroy();
}

bool TLXAssistemForm::Silent() const
{
    return !m_arguments.isEmpty() && m_arguments.first() == u"stil"_s;
}

void TLXAssistemForm::FormCreate()
{
    try {
        const QString mainDir = XDos::MainDir();
        lx::db::TSession &session = lx::db::TSession::Default();
        SetUpDatabases(mainDir, session);
        // Neither "gp" nor the syllables are read here: a damaged one would keep the work that
        // repairs it from starting. The syllables are read after the repair.
        tbGP = std::make_unique<lx::db::TTableHold>(session.Database(Aliases::Product), u"gp"_s, false);
        TakeWorkHold(); // a teacher program holding "gp" shared is at work as well
        btStart->setEnabled(true);
    } catch (...) {
        tbGP.reset();
        // Unattended, nobody would answer whether to try again.
        if (!Silent() && Startup::ServerFailure(std::current_exception()))
            throw;
        Refuse(std::current_exception());
        return;
    }
    if (Silent())
        QMetaObject::invokeMethod(this, &TLXAssistemForm::WMRunSilent, Qt::QueuedConnection);
}

void TLXAssistemForm::FormDestroy()
{
    tbGP.reset();
}

void TLXAssistemForm::Refuse(std::exception_ptr error)
{
    const QString text = failureText(error);
    if (!Silent()) {
        if (!text.isEmpty())
            lx::ui::error(text, this);
        return;
    }
    // Unattended: nobody would answer a box; the reason goes to the log and the program ends.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    m_exitCode = 1;
    QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
}

void TLXAssistemForm::ReportLostRows(const QList<Assistant::TLostRows> &lost)
{
    const QString report = Assistant::LostRowsReport(lost);
    if (report.isEmpty())
        return;
    bool told = true;
    if (!Silent()) {
        lx::ui::warning(report, this);
    } else {
        // Unattended, on the error output; rows lost, or not proved saved, in the exit code too.
        const QByteArray text = report.toLocal8Bit() + '\n';
        told = std::fwrite(text.constData(), 1, size_t(text.size()), stderr) == size_t(text.size())
               && std::fflush(stderr) == 0;
        if (Assistant::AnyRowsLost(lost))
            m_exitCode = 2;
    }
    if (told)
        Assistant::MarkTold(lost);
}

void TLXAssistemForm::SetStatus(const QString &text)
{
    lbStatus->setText(text);
    lbStatus->repaint();
}

void TLXAssistemForm::WMRunSilent()
{
    btStart->setEnabled(false);
    btStop->setEnabled(false);
    QCoreApplication::processEvents();
    btStartClick();
}

void TLXAssistemForm::btStartClick()
{
    // Messages are processed during the work: a second click must not start it again.
    if (m_working || !tbGP)
        return;
    m_working = true;
    btStart->setEnabled(false);
    btStop->setEnabled(false);
    Assistant::TProgress progress;
    progress.status = [this](const QString &text) { SetStatus(text); };
    progress.start = [this](int maximum) {
        ProgressGauge->setMaximum(std::max(maximum, 1));
        ProgressGauge->setValue(0);
    };
    progress.step = [this] { ProgressGauge->setValue(ProgressGauge->value() + 1); };
    progress.processMessages = [] { QCoreApplication::processEvents(); };

    bool done = false;
    QList<Assistant::TLostRows> lost;
    try {
        lx::db::TSession &session = lx::db::TSession::Default();
        // Read before anything changes: a bad count refuses the work as it is.
        const int keep = cbResizeResults->isChecked() ? Assistant::ParseMaxResults(edMaxResults->text()) : -1;
        const std::unique_ptr<lx::db::TTableHold> hold = TakeWorkHold();
        Assistant::EarlierFindings(session, XDos::MainDir(), lost);
        {
            lx::ui::Hourglass hourglass;
            Assistant::RepairLockTable(session, XDos::MainDir(), *hold, progress, lost);
        }
        if (keep >= 0) {
            {
                lx::ui::Hourglass hourglass;
                Assistant::RepairTablesToTrim(session, XDos::MainDir(), progress, lost);
            }
            // Deleted turns cannot be brought back: the administrator confirms what goes first,
            // and where every turn would go, "Nee" is what Enter answers.
            const QString question = Assistant::TrimQuestion(keep, Assistant::TurnsToTrim(session, keep));
            if (!question.isEmpty()
                && !lx::ui::askYesNo(question, this, keep == 0 ? lx::ui::Answer::No : lx::ui::Answer::Yes))
                throw lx::ui::Abort();
            Assistant::TrimResults(session, keep, progress);
        }
        {
            lx::ui::Hourglass hourglass;
            Assistant::RepairAndOptimizeTables(session, XDos::MainDir(), progress, lost);
            Assistant::ReadSyllables(session, XDos::MainDir(), lost);
        }
        SetStatus(u"Klaar. Kies Afsluiten."_s);
        ReportLostRows(lost);
        done = true;
    } catch (...) {
        m_working = false;
        btStart->setEnabled(true);
        btStop->setEnabled(true);
        // What the repairs found before the stop is said as well.
        ReportLostRows(lost);
        Refuse(std::current_exception());
        return;
    }
    m_working = false;
    btStart->setEnabled(true);
    btStop->setEnabled(true);
    if (done && Silent())
        close();
}

std::unique_ptr<lx::db::TTableHold> TLXAssistemForm::TakeWorkHold()
{
    // A teacher program opened after this window could not take "gp" to itself and holds it
    // shared instead: it is looked for again at every start of the work, not only at the opening.
    // Held exclusively until the work ends, "gp" keeps every teacher program out meanwhile.
    return std::make_unique<lx::db::TTableHold>(lx::db::TSession::Default().Database(Aliases::Product), u"gp"_s, true);
}

void TLXAssistemForm::btStopClick()
{
    close();
}

void TLXAssistemForm::cbResizeResultsClick()
{
    edMaxResults->setEnabled(cbResizeResults->isChecked());
}

void TLXAssistemForm::closeEvent(QCloseEvent *event)
{
    // Closing in the middle of the work would leave it half done.
    if (m_working)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TLXAssistemForm::reject()
{
    if (!m_working)
        QDialog::reject();
}
