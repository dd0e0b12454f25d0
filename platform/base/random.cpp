/*
 * Every draw shares one Mersenne Twister, seeded from the steady clock on first use. below and
 * between map it onto integer ranges, and the flag set through setFixed keeps reseedFromClock from
 * undoing a test's seed.
 */
#include "platform/base/random.h"

#include <chrono>

namespace lx {
namespace {
bool g_fixed = false;
} // namespace

std::mt19937 &Random::generator()
{
    static std::mt19937 gen{static_cast<std::uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count())};
    return gen;
}

int Random::below(int bound)
{
    // Bounds of 1 or less have only 0 to give, so no number is drawn.
    if (bound <= 1)
        return 0;
    return std::uniform_int_distribution<int>(0, bound - 1)(generator());
}

int Random::between(int low, int high)
{
    if (high <= low)
        return low;
    return std::uniform_int_distribution<int>(low, high)(generator());
}

void Random::seed(std::uint32_t value)
{
    generator().seed(value);
}

void Random::reseedFromClock()
{
    if (!g_fixed)
        generator().seed(static_cast<std::uint32_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

void Random::setFixed(bool fixed)
{
    g_fixed = fixed;
}

} // namespace lx
