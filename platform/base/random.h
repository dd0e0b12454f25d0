#pragma once

#include <cstdint>
#include <random>

namespace lx {

// The one random generator of the program; every draw and shuffle takes its numbers from here,
// so tests can seed it and get the same order every run.
class Random
{
public:
    static std::mt19937 &generator();
    // Uniform integer in [0, bound); bound <= 0 gives 0.
    static int below(int bound);
    // Uniform integer in [low, high]; high < low gives low.
    static int between(int low, int high);
    static void seed(std::uint32_t value);
    // Reseeds from the clock, as the program's start-up does. Ignored while tests hold a seed.
    static void reseedFromClock();
    // While fixed, reseedFromClock() leaves the sequence alone (tests call this after seed()).
    static void setFixed(bool fixed);
};

} // namespace lx
