#pragma once

#include "platform/ui/sessionend.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace lx::test {

// The desktop session ends now: the signal a logout or a shutdown sends to the program. Only
// inside RunToSessionEnd, whose watcher takes it; elsewhere it would end the test process.
inline void EndSession()
{
    ::raise(SIGTERM);
}

// Runs the event loop as a program's main does, with the program's watcher of the session's end,
// after queuing start. True when the end of the session ended the loop; when it does not within
// the limit, the loop is ended anyway and the test fails.
inline bool RunToSessionEnd(const std::function<void()> &start, int limitMs = 120000)
{
    lx::ui::SessionEnd watcher;
    bool gaveUp = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&gaveUp] {
        gaveUp = true;
        QCoreApplication::exit(1);
    });
    limit.start(limitMs);
    QTimer::singleShot(0, &watcher, start);
    const int code = QCoreApplication::exec();
    if (gaveUp)
        ADD_FAILURE() << "the end of the session did not end the program within " << limitMs << " ms";
    return !gaveUp && code == 0;
}

} // namespace lx::test
