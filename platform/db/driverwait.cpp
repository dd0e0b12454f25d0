#include "platform/db/driverwait.h"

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
    const QCoreApplication *app = QCoreApplication::instance();
    const bool mainThread = app && app->thread() == QThread::currentThread();
    bool givenUp = false;
    while (!state.done) {
        lock.unlock();
        if (mainThread)
            // A socket's news (the end of the desktop session among them) waits, as the user's
            // input does: closing windows under a statement that still runs leaves none to end on.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        if (!givenUp && waited.elapsed() + QuietWaitMs >= boundMs) {
            if (PGconn *connection = conn()) {
                giveUp(connection);
                givenUp = true;
            }
        }
        lock.lock();
        state.changed.wait_for(lock, std::chrono::milliseconds(SliceMs), [&] { return state.done; });
    }
    return result;
}

} // namespace lx::db
