/*
 * Supplies cell timers through a replaceable factory kept in a function-local static.
 * MakeCellTimer calls the installed factory when one is set, and otherwise builds a TMessageTimer,
 * which forwards interval, start, stop and activity to a QTimer.
 */
#include "foundation/cells/celltimer.h"

#include <QTimer>

namespace lx::cells {

namespace {

class TMessageTimer : public TCellTimer
{
public:
    TMessageTimer()
    {
        // The lambda looks at OnTimer on every tick, so a handler assigned after construction
        // still fires, and an empty one is skipped.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (OnTimer)
                OnTimer();
        });
    }
    void SetInterval(int msecs) override { FTimer.setInterval(msecs); }
    int Interval() const override { return FTimer.interval(); }
    void Start() override { FTimer.start(); }
    void Stop() override { FTimer.stop(); }
    bool IsActive() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

TCellTimerFactory &factory()
{
    static TCellTimerFactory current;
    return current;
}

} // namespace

std::unique_ptr<TCellTimer> MakeCellTimer()
{
    if (factory())
        return factory()();
    return std::make_unique<TMessageTimer>();
}

void SetCellTimerFactory(TCellTimerFactory newFactory)
{
    factory() = std::move(newFactory);
}

} // namespace lx::cells
