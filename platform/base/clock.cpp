/*
 * Keeps one replaceable time source in a function-local static: now() calls it when one is set and
 * otherwise reads the system clock.
 */
#include "platform/base/clock.h"

namespace lx {
namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime Clock::now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

void Clock::setSource(std::function<QDateTime()> newSource)
{
    source() = std::move(newSource);
}

void Clock::setFixed(const QDateTime &moment)
{
    source() = [moment] { return moment; };
}

} // namespace lx
