#pragma once

#include "foundation/cells/celltimer.h"
#include "foundation/cells/wordbankcell.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lx::cells::test {

// Timers that never fire by themselves: the test fires them.
class FakeTimer : public TCellTimer
{
public:
    void SetInterval(int msecs) override { interval = msecs; }
    int Interval() const override { return interval; }
    void Start() override { active = true; }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    void Fire()
    {
        if (active && OnTimer)
            OnTimer();
    }

    int interval = 0;
    bool active = false;
};

// Installs fake timers for the cells made during one test. The timers are owned by the cells;
// the fixture only fires them.
class FakeTimers
{
public:
    FakeTimers();
    ~FakeTimers();
    FakeTimers(const FakeTimers &) = delete;
    FakeTimers &operator=(const FakeTimers &) = delete;
};

FakeTimer *glideTimer(TWordBankCell &cell);
FakeTimer *caretTimer(TWordBankCell &cell);
// Fires the cell's glide timer until it stops; returns the number of ticks (at most limit).
int glideToEnd(TWordBankCell &cell, int limit = 10000);

// A form surface with a plain background colour, to put cells on.
std::unique_ptr<QWidget> makeForm(int width = 400, int height = 300, QColor background = QColor(0, 128, 128));
QImage render(QWidget &widget);
// A font drawn without smoothing, so its ink has the exact text colour.
QFont crispFont(int pixelSize = 16);
// The smallest rectangle of pixels with this colour, empty when none.
QRect boundsOf(const QImage &image, QColor color);

} // namespace lx::cells::test
