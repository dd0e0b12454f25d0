#include "platform/ui/sessionend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <iterator>

#include <sys/socket.h>
#include <unistd.h>

namespace lx::ui {

namespace {

constexpr const char *kEndingProperty = "lxSessionEnding";
// For the engine's statement wait (platform/db/driverwait.h), which gives up what waits for the
// server once the end is asked: since when (QElapsedTimer's reference), and the signal's pipe.
constexpr const char *kEndAtProperty = "lxSessionEndAt";
constexpr const char *kSignalProperty = "lxSessionEndSignal";
// The engine's mark on the thread while a statement of it waits for the server.
constexpr const char *kWaitingForDriverProperty = "lx-db-waiting-for-driver";
constexpr int kRetryMs = 20;
constexpr int kSignals[] = {SIGTERM, SIGHUP};

int signalPipe[2] = {-1, -1};
struct sigaction previousActions[std::size(kSignals)];

int ownerDepth(const QWidget *window)
{
    int depth = 0;
    for (const QWidget *owner = window->parentWidget(); owner; owner = owner->parentWidget())
        ++depth;
    return depth;
}

void onEndSignal(int)
{
    const char byte = 1;
    (void)!::write(signalPipe[0], &byte, 1);
}

} // namespace

bool sessionEnding()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->property(kEndingProperty).toBool();
}

SessionEnd::SessionEnd(QObject *parent)
    : QObject(parent)
{
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        (void)!::read(signalPipe[1], &byte, 1);
        asked();
    });
    QCoreApplication::instance()->setProperty(kSignalProperty, signalPipe[1]);
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &previousActions[i]);
}

SessionEnd::~SessionEnd()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &previousActions[i], nullptr);
    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->setProperty(kSignalProperty, QVariant());
        app->setProperty(kEndAtProperty, QVariant());
        if (m_asked)
            app->setProperty(kEndingProperty, QVariant());
    }
}

void SessionEnd::asked()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!m_asked) {
        m_asked = true;
        // Said at once: a statement that waits now gives up, and no box asks anything.
        app->setProperty(kEndingProperty, true);
        if (!app->property(kEndAtProperty).isValid()) {
            QElapsedTimer now;
            now.start();
            app->setProperty(kEndAtProperty, now.msecsSinceReference());
        }
    }
    begin();
}

void SessionEnd::begin()
{
    if (m_begun)
        return;
    // Not before the program's event loop runs, whose end would be lost then.
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(kRetryMs, this, &SessionEnd::begin);
        return;
    }
    m_begun = true;
    closeNext();
}

bool SessionEnd::underAWait()
{
    // Never under a statement that still waits: the windows' close paths store through its
    // connection. Tried again once it returned.
    if (QThread::currentThread()->property(kWaitingForDriverProperty).toInt() == 0)
        return false;
    QTimer::singleShot(kRetryMs, this, &SessionEnd::closeNext);
    return true;
}

void SessionEnd::queueNext()
{
    QMetaObject::invokeMethod(this, &SessionEnd::closeNext, Qt::QueuedConnection);
}

bool SessionEnd::refused(QWidget *widget) const
{
    for (const QPointer<QWidget> &form : m_refused) {
        if (form == widget)
            return true;
    }
    return false;
}

void SessionEnd::closeNext()
{
    if (underAWait())
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && m_closing.contains(modal))
        return;  // its close is still running; the step queued after it goes on
    if (modal && !refused(modal))
        closeModal(modal);
    else
        closeWindows();
}

void SessionEnd::closeModal(QWidget *modal)
{
    const QPointer<QWidget> guard(modal);
    m_closing.insert(modal);
    // A close that waits in an event loop of its own (a pause, a form it opens) meets this
    // step there, so a form opened now is closed too instead of waiting for an answer.
    queueNext();
    modal->close();
    m_closing.remove(modal);
    if (guard && guard->isVisible())
        m_refused.append(guard);
    queueNext();
}

void SessionEnd::closeWindows()
{
    if (m_windowsClosed)
        return;
    m_windowsClosed = true;
    queueNext();
    // A form before the window that owns it: the owner may hold what the form stores into.
    QList<QWidget *> open;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            open.append(window);
    }
    std::stable_sort(open.begin(), open.end(), [](QWidget *a, QWidget *b) { return ownerDepth(a) > ownerDepth(b); });
    const QList<QPointer<QWidget>> windows(open.begin(), open.end());
    for (const QPointer<QWidget> &window : windows) {
        if (window && window->isVisible() && !refused(window))
            window->close();
    }
    // Not quit(): that asks the windows again, and one that said no would keep the program.
    QCoreApplication::exit(0);
}

} // namespace lx::ui
