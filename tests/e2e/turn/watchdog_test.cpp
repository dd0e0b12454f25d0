// The watchdog that ends a stuck turn says what was stuck: what the driver last saw, how long ago
// it changed, whether the event loop still ran, and the stack of every thread.

#include "tests/support/watchdog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Stands for a module call that never comes back: the main thread sleeps in a function of its own.
[[gnu::noinline]] void StuckInTheModule()
{
    for (;;)
        QThread::sleep(1);
}

// The stacks come from gdb; without it the report says so.
std::string stacksPattern(const char *frame)
{
    if (QStandardPaths::findExecutable(u"gdb"_s).isEmpty())
        return "No thread stacks: gdb cannot be started";
    return std::string("Thread stacks of process .*Thread 1 .*") + frame;
}

TEST(StuckTurnReport, ABlockedEventLoopEndsTheProcessWithWhatWasSeenAndEveryThreadsStack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string expected = "probe: the turn did not move; the test fails\\..*"
                                 "Last seen \\(unchanged for [0-9.]+ s\\): board B\\|3.*"
                                 "the test's timer last ran [0-9.]+ s ago \\(the event loop is blocked\\).*"
                                 + stacksPattern("StuckInTheModule");
    EXPECT_EXIT(
        {
            lx::test::Watchdog watchdog("probe");
            watchdog.start(3000, "the turn did not move");
            watchdog.note(u"board B|3"_s);
            watchdog.tick();
            StuckInTheModule();
        },
        ::testing::ExitedWithCode(1), expected);
}

TEST(StuckTurnReport, AnEventLoopThatStillRunsIsToldApartFromABlockedOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            lx::test::Watchdog watchdog("probe");
            watchdog.start(1500, "the turn did not move");
            QTimer ticks;
            QObject::connect(&ticks, &QTimer::timeout, [&] { watchdog.tick(); });
            ticks.start(25);
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        },
        ::testing::ExitedWithCode(1), "Last seen \\(unchanged for [0-9.]+ s\\): nothing.*\\(the event loop runs\\)");
}

TEST(StuckTurnReport, AWatchdogStoppedInTimeLetsTheTestGoOn)
{
    lx::test::Watchdog watchdog("probe");
    watchdog.start(200, "the turn did not move");
    watchdog.moveLimit(60000, "the turn did not move");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    watchdog.stop();
    SUCCEED();
}

} // namespace
