/*
 * Keeps the user waiting in a modal dialog until the school server answers again. A single-shot
 * timer starts each try, the check runs on a worker thread, and Answered receives the result back
 * on the form's thread. Answered then accepts, rejects after the last allowed try, or re-arms the
 * timer. SchoolServerAnswers is the check used, and it returns true at once in local mode.
 */
#include "foundation/settings/serverwait.h"

#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "platform/db/serverprobe.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ServerWait {

bool SchoolServerAnswers(const QString &mainDir)
{
    const TServerSettings server = ReadServerSettings(mainDir);
    if (!server.remote)
        return true;
    // The check is a log-on to the central register's server database.
    return lx::db::ServerAnswersLogOn(server.account, RemoteDatabaseName(mainDir, RemoteNames::Central));
}

bool WaitForSchoolServer(QWidget *parent)
{
    const QString mainDir = XDos::MainDir();
    // mainDir is captured by value, so the check does not read XDos::MainDir on the worker thread.
    TServerWaitForm form([mainDir] { return SchoolServerAnswers(mainDir); }, parent);
    return form.Wait();
}

} // namespace ServerWait

TServerWaitForm::TServerWaitForm(std::function<bool()> serverAnswers, QWidget *parent, int maxPolls, int pollMs)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_serverAnswers(std::move(serverAnswers))
    , m_maxPolls(maxPolls)
{
    setObjectName(u"ServerWait"_s);
    setWindowTitle(u"Even wachten"_s);
    auto *layout = new QVBoxLayout(this);
    lbWait = new QLabel(u"Ik wacht tot de server van de school weer antwoordt en probeer het dan opnieuw.\n"
                        u"Klik op Stoppen om niet langer te wachten."_s,
                        this);
    lbWait->setObjectName(u"lbWait"_s);
    layout->addWidget(lbWait);
    pbWait = new QProgressBar(this);
    pbWait->setObjectName(u"pbWait"_s);
    pbWait->setRange(0, m_maxPolls);
    pbWait->setValue(0);
    pbWait->setTextVisible(false);
    layout->addWidget(pbWait);
    btStop = new QPushButton(u"Stoppen"_s, this);
    btStop->setObjectName(u"btStop"_s);
    btStop->setAutoDefault(false);
    layout->addWidget(btStop, 0, Qt::AlignRight);
    // Stoppen rejects the dialog, so Wait returns false.
    connect(btStop, &QPushButton::clicked, this, &QDialog::reject);

    // The timer is single-shot: the next try is armed only in Answered, so tries never overlap.
    m_timer.setSingleShot(true);
    m_timer.setInterval(pollMs);
    connect(&m_timer, &QTimer::timeout, this, &TServerWaitForm::Poll);
}

// The running check captures this and posts back to it, so destruction waits for that check to
// finish.
TServerWaitForm::~TServerWaitForm()
{
    // The question posts its answer to this form.
    if (m_asking.valid())
        m_asking.wait();
}

bool TServerWaitForm::Wait()
{
    // Each Wait gets a new number, and Answered drops answers that carry an older one.
    ++m_waits;
    m_polls = 0;
    pbWait->setValue(0);
    m_timer.start();
    const bool answered = exec() == QDialog::Accepted;
    m_timer.stop();
    return answered;
}

void TServerWaitForm::Poll()
{
    // A timeout that fires after the dialog has closed starts no try.
    if (!isVisible())
        return;
    // The log-on may take a moment: the bar shows this try before it starts.
    pbWait->setValue(++m_polls);
    if (m_asking.valid())
        m_asking.wait();
    // The check runs off the GUI thread; its result is queued back, so Answered runs on the form's
    // thread.
    m_asking = std::async(std::launch::async, [this, wait = m_waits] {
        const bool answers = m_serverAnswers();
        QMetaObject::invokeMethod(this, [this, wait, answers] { Answered(wait, answers); }, Qt::QueuedConnection);
    });
}

void TServerWaitForm::Answered(int wait, bool answers)
{
    if (wait != m_waits || !isVisible())
        return;  // stopped meanwhile
    if (answers) {
        accept();
        return;
    }
    // With maxPolls 3, the third negative answer rejects the dialog, with the bar at 3.
    if (m_polls >= m_maxPolls) {
        reject();
        return;
    }
    m_timer.start();
}
