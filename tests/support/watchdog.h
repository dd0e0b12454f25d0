#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace lx::test {

// Ends a test process that stopped moving, on a thread of its own, so it also ends a test whose
// event loop no longer runs. Before it ends the process it says what the test last saw, how long
// ago that changed, whether the event loop still ran, and the stack of every thread: a failure
// that shows up once under load must say what was stuck.
class Watchdog
{
public:
    explicit Watchdog(std::string name);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    // The process ends limitMs from now, unless moveLimit() or stop() comes first.
    void start(qint64 limitMs, std::string why);
    void stop();
    // The process ends limitMs from the start instead, for the reason given.
    void moveLimit(qint64 limitMs, std::string why);
    qint64 elapsed() const;

    // What the test sees now, for the report; a different text counts as a change.
    void note(const QString &seen);
    // The event loop ran the test's own timer: a stuck loop and a stuck exercise differ.
    void tick() { m_lastTickMs = elapsed(); }

private:
    void watch();
    [[noreturn]] void report();

    std::string m_name;
    std::chrono::steady_clock::time_point m_start;
    std::atomic<qint64> m_lastTickMs{-1};
    std::mutex m_mutex; // guards everything below
    std::condition_variable m_changed;
    bool m_running = false;
    qint64 m_limitMs = 0;
    std::string m_why;
    std::string m_seen;
    qint64 m_seenSinceMs = 0;
    std::thread m_thread;
};

// Writes the stack of every thread of this process to stderr through gdb, when it is installed,
// and ends gdb after limitSecs. Callable from any thread.
void WriteThreadStacks(int limitSecs);

} // namespace lx::test
