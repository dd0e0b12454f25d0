/*
 * Support for cell tests. FakeTimers makes newly created cells get FakeTimer instances until it is
 * destroyed, and glideTimer and caretTimer cast a cell's timers back so tests can fire them.
 * makeForm, render and boundsOf give a flat coloured surface, a grabbed RGB32 image of it and the
 * box around pixels of one colour.
 */
#include "celltestsupport.h"

#include <QPalette>

namespace lx::cells::test {

FakeTimers::FakeTimers()
{
    SetCellTimerFactory([] { return std::make_unique<FakeTimer>(); });
}

FakeTimers::~FakeTimers()
{
    // Clears the factory set in the constructor, so cells made after the fixture ends no longer
    // get fake timers.
    SetCellTimerFactory({});
}

FakeTimer *glideTimer(TWordBankCell &cell)
{
    // Null when the cell has no glide timer or its timer is not a FakeTimer.
    return dynamic_cast<FakeTimer *>(cell.GlideTimer());
}

FakeTimer *caretTimer(TWordBankCell &cell)
{
    return dynamic_cast<FakeTimer *>(cell.CaretTimer());
}

int glideToEnd(TWordBankCell &cell, int limit)
{
    FakeTimer *timer = glideTimer(cell);
    int ticks = 0;
    // Stops when there is no timer, when the glide stops its timer or after limit ticks, so a
    // glide that never ends cannot hang the test.
    while (timer && timer->IsActive() && ticks < limit) {
        timer->Fire();
        ++ticks;
    }
    return ticks;
}

std::unique_ptr<QWidget> makeForm(int width, int height, QColor background)
{
    auto form = std::make_unique<QWidget>();
    form->resize(width, height);
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, background);
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    return form;
}

QFont crispFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QImage render(QWidget &widget)
{
    // Converted to RGB32 so pixels compare directly with QColor::rgb values.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect boundsOf(const QImage &image, QColor color)
{
    QRect bounds;
    const QRgb wanted = color.rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == wanted)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace lx::cells::test
