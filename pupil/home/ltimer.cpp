/*
 * Measures elapsed milliseconds on the program clock. A start tick of zero marks a stopped watch,
 * and Update adds the time since the start tick to FElapsed and moves the start tick on.
 * TTaskTimer compares that total with a set duration.
 */
#include "pupil/home/ltimer.h"

#include "platform/base/clock.h"

namespace {

// Ticks from the program's clock, so tests can move time on.
std::int64_t tickCount()
{
    return lx::Clock::now().toMSecsSinceEpoch();
}

} // namespace

void TStopWatch::Reset()
{
    FStartTick = 0;
    FElapsed = 0;
}

void TStopWatch::Start()
{
    Reset();
    FStartTick = tickCount();
}

void TStopWatch::Resume()
{
    FStartTick = tickCount();
}

void TStopWatch::Update()
{
    if (FStartTick == 0)
        return;
    const std::int64_t now = tickCount();
    FElapsed += now - FStartTick;
    FStartTick = now;
}

void TStopWatch::Stop()
{
    Update();
    FStartTick = 0;
}

bool TTaskTimer::Expired()
{
    Update();
    return FElapsed >= FDuration;
}

std::int64_t TTaskTimer::Remaining()
{
    Update();
    return FDuration - FElapsed;
}
