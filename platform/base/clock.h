#pragma once

#include <QDateTime>

#include <functional>

namespace lx {

// The one source of "now" for the whole program. Tests set a fixed time; the program never does.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Replaces the time source; an empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);
    // Convenience for tests: a clock that stands still at the given moment.
    static void setFixed(const QDateTime &moment);
};

} // namespace lx
