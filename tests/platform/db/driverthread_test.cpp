// The server's driver makes its calls on a thread of its own per calling thread. What the
// driver's libraries keep for that thread (libpq's and OpenSSL's state) is torn down when it
// ends; that is over before its caller ends, so never at the same time as the process's exit
// tears the same libraries down (OpenSSL then freed its list of a thread's handlers twice).

#include "platform/db/driverwait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

std::atomic<bool> tornDown{false};

// Stands for a library's state for the thread, whose teardown takes a while on a busy machine.
struct LibraryThreadState
{
    ~LibraryThreadState()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tornDown = true;
    }
};

void callThatLeavesThreadState()
{
    tornDown = false;
    lx::db::RunBounded([] { return nullptr; }, 15000, [] {
        thread_local LibraryThreadState state;
        (void)state;
        return true;
    });
}

// Registered before the call: runs after the exiting thread's own thread-local objects, where
// OpenSSL's teardown runs.
void checkTornDownBeforeTheLibrariesAre()
{
    if (!tornDown) {
        std::fputs("the driver's thread was still being torn down when the process's exit went on\n", stderr);
        std::fflush(stderr);
        ::_exit(3);
    }
}

TEST(DriverThreadEnd, IsOverWhenTheThreadThatCalledHasEnded)
{
    std::thread caller(callThatLeavesThreadState);
    caller.join();
    EXPECT_TRUE(tornDown) << "the driver's thread outlived the thread that called";
}

TEST(DriverThreadEnd, IsOverBeforeTheProcessExitTearsDownTheLibraries)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(checkTornDownBeforeTheLibrariesAre);
            callThatLeavesThreadState();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
