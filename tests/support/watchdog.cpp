/*
 * Runs a timer thread that ends the test process once the limit set by start() or moveLimit()
 * passes, unless stop() comes first. The test's thread and the watch thread share one mutex and
 * condition variable: the test's thread sets the limit and notes what it sees, and the watch
 * thread sleeps until the limit or a change. At the limit the watch thread reports the noted text,
 * the last tick and every thread's stack through gdb, then ends the process with code 1.
 */
#include "tests/support/watchdog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace lx::test {

Watchdog::Watchdog(std::string name)
    : m_name(std::move(name))
    , m_start(std::chrono::steady_clock::now())
{
}

Watchdog::~Watchdog()
{
    // Without this, destroying a thread that is still joinable would terminate the process.
    stop();
}

void Watchdog::start(qint64 limitMs, std::string why)
{
    // Assigning a new thread to a joinable std::thread terminates the process, so the previous
    // watch thread is stopped and joined first.
    stop();
    std::lock_guard lock(m_mutex);
    // The clock restarts here, so this limit and any later moveLimit() count from this call.
    m_start = std::chrono::steady_clock::now();
    m_lastTickMs = -1;
    m_limitMs = limitMs;
    m_why = std::move(why);
    m_seen.clear();
    m_seenSinceMs = 0;
    m_running = true;
    m_thread = std::thread([this] { watch(); });
}

void Watchdog::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Watchdog::moveLimit(qint64 limitMs, std::string why)
{
    {
        std::lock_guard lock(m_mutex);
        m_limitMs = limitMs;
        m_why = std::move(why);
    }
    // Wakes the watch thread so it recomputes how long to wait under the new limit.
    m_changed.notify_all();
}

qint64 Watchdog::elapsed() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
}

void Watchdog::note(const QString &seen)
{
    std::string text = seen.toStdString();
    std::lock_guard lock(m_mutex);
    // The same text leaves m_seenSinceMs alone, so the report's "unchanged for" counts from the
    // last different text.
    if (text == m_seen)
        return;
    m_seen = std::move(text);
    m_seenSinceMs = elapsed();
}

void Watchdog::watch()
{
    std::unique_lock lock(m_mutex);
    while (m_running) {
        const qint64 left = m_limitMs - elapsed();
        if (left <= 0)
            report();
        // Wakes on timeout or on stop() or moveLimit(), and the loop then recomputes the rest: a
        // limit of 60000 at elapsed 59000 waits 1000 ms.
        m_changed.wait_for(lock, std::chrono::milliseconds(left));
    }
}

void Watchdog::report()
{
    // Called with the mutex held: nothing it reads changes any more.
    const qint64 now = elapsed();
    const qint64 tick = m_lastTickMs;
    std::fprintf(stderr, "%s: %s; the test fails.\n", m_name.c_str(), m_why.c_str());
    std::fprintf(stderr, "%s: after %.1f s. Last seen (unchanged for %.1f s): %s\n", m_name.c_str(), now / 1000.0,
                 (now - m_seenSinceMs) / 1000.0, m_seen.empty() ? "nothing" : m_seen.c_str());
    // A tick more than 2 s old counts as a blocked loop: at 60.0 s with the last tick at 57.5 s,
    // the report says the loop is blocked.
    if (tick < 0)
        std::fprintf(stderr, "%s: the test's timer never ran.\n", m_name.c_str());
    else
        std::fprintf(stderr, "%s: the test's timer last ran %.1f s ago%s.\n", m_name.c_str(), (now - tick) / 1000.0,
                     now - tick > 2000 ? " (the event loop is blocked)" : " (the event loop runs)");
    std::fflush(stderr);
    WriteThreadStacks(45);
    std::fflush(nullptr);
    // _Exit ends the process here without running destructors, so ~Watchdog never tries to join
    // this very thread.
    std::_Exit(1);
}

void WriteThreadStacks(int limitSecs)
{
    const std::string pid = std::to_string(::getpid());
    std::vector<std::string> args = {"gdb", "-nx", "-batch", "-p", pid,
                                     "-ex", "set debuginfod enabled off",
                                     "-ex", "set pagination off",
                                     "-ex", "set print thread-events off",
                                     "-ex", "thread apply all bt 100"};
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Where only an ancestor may trace a process, the test names its own child as allowed to.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // gdb reads /dev/null and writes its output to the test's stderr, so it never waits on a
    // terminal.
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    pid_t child = 0;
    // posix_spawnp returns the error number itself instead of setting errno.
    const int spawned = ::posix_spawnp(&child, "gdb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "No thread stacks: gdb cannot be started (%s).\n", std::strerror(spawned));
        return;
    }
    std::fprintf(stderr, "Thread stacks of process %s (gdb, at most %d s):\n", pid.c_str(), limitSecs);
    std::fflush(stderr);
    // Polls every 100 ms, so a limitSecs of 45 allows 450 polls before gdb is killed and reaped.
    for (int waited = 0; waited < limitSecs * 10; ++waited) {
        const pid_t done = ::waitpid(child, nullptr, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            return;
        ::usleep(100000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::fprintf(stderr, "gdb did not finish within %d s and was ended.\n", limitSecs);
}

} // namespace lx::test
