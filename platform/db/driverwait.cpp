#include "platform/db/driverwait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QVariant>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

namespace lx::db {
namespace {

// Most statements answer well within this: only a slow one lets the event loop run, so what
// it runs meanwhile seldom meets a waiting connection.
constexpr int QuietWaitMs = 200;
constexpr int SliceMs = 20;

// The mark lives on the thread's own QThread object, which both copies of the engine (the
// launcher's and its module's) see.
constexpr const char *WaitingProperty = "lx-db-waiting-for-driver";

// The end of the desktop session, as its watcher (platform/ui/sessionend.h) marks it on the
// application object: whether it is asked, since when (QElapsedTimer's reference), and the pipe
// its signal writes to, for a dispatcher that holds the watcher's notifier during a wait.
constexpr const char *SessionEndingProperty = "lxSessionEnding";
constexpr const char *SessionEndAtProperty = "lxSessionEndAt";
constexpr const char *SessionEndSignalProperty = "lxSessionEndSignal";
// What waits at the end of the session has this long, from the end on, to answer: the open
// edits are stored on a server that answers, and a halted one keeps the program no longer.
constexpr qint64 SessionEndGraceMs = 3000;

// The thread that makes the driver's calls for one calling thread, and ends with it.
struct CallerState
{
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> job;
    bool done = true;
    bool stop = false;
};

class DriverThread
{
public:
    DriverThread()
        : m_state(std::make_shared<CallerState>())
        , m_thread([state = m_state] {
            std::unique_lock lock(state->mutex);
            for (;;) {
                state->changed.wait(lock, [&] { return state->stop || state->job; });
                if (!state->job)
                    return;
                std::function<void()> job = std::move(state->job);
                state->job = nullptr;
                lock.unlock();
                job();
                lock.lock();
                state->done = true;
                state->changed.notify_all();
            }
        })
    {
    }
    // The thread's end tears down what libpq and OpenSSL keep for it. That is over before its
    // caller's thread ends: at the process's exit, OpenSSL's own teardown of the same state at
    // that moment frees it twice. Only a thread that ends inside a wait (its call still runs)
    // leaves it behind, as it must not wait for a server that does not answer.
    ~DriverThread()
    {
        bool idle = false;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->stop = true;
            idle = m_state->done;
            m_state->changed.notify_all();
        }
        if (idle)
            m_thread.join();
        else
            m_thread.detach();
    }
    DriverThread(const DriverThread &) = delete;
    DriverThread &operator=(const DriverThread &) = delete;

    CallerState &state() { return *m_state; }

private:
    std::shared_ptr<CallerState> m_state; // shared with a thread left behind
    std::thread m_thread;
};

DriverThread &driverThread()
{
    thread_local DriverThread thread;
    return thread;
}

class WaitingMark
{
public:
    WaitingMark()
        : m_thread(QThread::currentThread())
    {
        m_thread->setProperty(WaitingProperty, m_thread->property(WaitingProperty).toInt() + 1);
    }
    ~WaitingMark() { m_thread->setProperty(WaitingProperty, m_thread->property(WaitingProperty).toInt() - 1); }
    WaitingMark(const WaitingMark &) = delete;
    WaitingMark &operator=(const WaitingMark &) = delete;

private:
    QThread *m_thread;
};

// The server gets the cancel request as soon as it runs again (the request itself waits for
// that, so it goes on a thread of its own); the socket is shut at once, which wakes the driver.
void giveUp(PGconn *conn)
{
    if (PGcancel *cancel = PQgetCancel(conn)) {
        std::thread([cancel] {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }).detach();
    }
    const int socket = PQsocket(conn);
    if (socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

qint64 monotonicNow()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

bool endSignalled(const QCoreApplication *app)
{
    bool known = false;
    const int fd = app->property(SessionEndSignalProperty).toInt(&known);
    if (!known || fd < 0)
        return false;
    pollfd signalled{fd, POLLIN, 0};
    return ::poll(&signalled, 1, 0) > 0 && (signalled.revents & POLLIN);
}

// Whether the session's end has left a wait no more time: then it is given up as on a dropped
// connection, and so is every later one, at once.
bool sessionEndGraceOver(QCoreApplication *app)
{
    if (!app->property(SessionEndingProperty).toBool() && !endSignalled(app))
        return false;
    const QVariant at = app->property(SessionEndAtProperty);
    if (!at.isValid()) {
        app->setProperty(SessionEndAtProperty, monotonicNow());
        return false;
    }
    return monotonicNow() - at.toLongLong() >= SessionEndGraceMs;
}

} // namespace

bool WaitingForDriver()
{
    return QThread::currentThread()->property(WaitingProperty).toInt() > 0;
}

bool RunBounded(const std::function<PGconn *()> &conn, int boundMs, const std::function<bool()> &call)
{
    if (WaitingForDriver())
        return call();
    CallerState &state = driverThread().state();
    bool result = false;
    std::unique_lock lock(state.mutex);
    state.job = [&] { result = call(); };
    state.done = false;
    state.changed.notify_all();
    if (state.changed.wait_for(lock, std::chrono::milliseconds(QuietWaitMs), [&] { return state.done; }))
        return result;

    WaitingMark mark;
    QElapsedTimer waited;
    waited.start();
    QCoreApplication *app = QCoreApplication::instance();
    const bool mainThread = app && app->thread() == QThread::currentThread();
    bool givenUp = false;
    while (!state.done) {
        lock.unlock();
        if (mainThread)
            // The user's input waits: what it does may send a statement to this connection.
            // Socket news wait where the dispatcher holds them (glib's does not); the end of the
            // desktop session waits for the statement in its watcher, and cuts the wait short here.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        if (!givenUp && (waited.elapsed() + QuietWaitMs >= boundMs || (mainThread && sessionEndGraceOver(app)))) {
            if (PGconn *connection = conn()) {
                giveUp(connection);
                givenUp = true;
            }
        }
        lock.lock();
        state.changed.wait_for(lock, std::chrono::milliseconds(SliceMs), [&] { return state.done; });
    }
    lock.unlock();
    // What was held stays in the window system's queues, and xcb's source looks there only when
    // woken: without this the input made during the wait acts only at the next, unrelated event.
    if (mainThread) {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
    }
    return result;
}

} // namespace lx::db
