#pragma once

#include <functional>
#include <memory>

class QObject;

namespace lx::cells {

// The glide and caret timers of a cell. They run on the user-interface thread; the program
// uses message timers, a test installs its own factory and fires the ticks itself.
class TCellTimer
{
public:
    virtual ~TCellTimer() = default;
    virtual void SetInterval(int msecs) = 0;
    virtual int Interval() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

    std::function<void()> OnTimer;
};

using TCellTimerFactory = std::function<std::unique_ptr<TCellTimer>()>;

// A new timer from the installed factory (message timers unless a test set one).
std::unique_ptr<TCellTimer> MakeCellTimer();
// Replaces the factory for the whole program; an empty function brings back message timers.
void SetCellTimerFactory(TCellTimerFactory factory);

} // namespace lx::cells
