#include "platform/ui/sessionend.h"

#include <QApplication>
#include <QSocketNotifier>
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
        begin();
    });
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
    if (m_begun && QCoreApplication::instance())
        QCoreApplication::instance()->setProperty(kEndingProperty, QVariant());
}

void SessionEnd::begin()
{
    if (m_begun)
        return;
    m_begun = true;
    QCoreApplication::instance()->setProperty(kEndingProperty, true);
    closeNext();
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
