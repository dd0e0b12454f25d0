#pragma once

#include <cstdint>

// Stop watch and task timer on the system's tick count, in milliseconds.
class TStopWatch
{
public:
    void Reset();
    void Start();
    void Resume();
    void Update();
    void Stop();
    std::int64_t Elapsed() const { return FElapsed; }

protected:
    std::int64_t FStartTick = 0;
    std::int64_t FElapsed = 0;
};

class TTaskTimer : public TStopWatch
{
public:
    void SetDuration(std::int64_t milliseconds) { FDuration = milliseconds; }
    std::int64_t Duration() const { return FDuration; }
    bool Expired();
    std::int64_t Remaining();

private:
    std::int64_t FDuration = 0;
};
