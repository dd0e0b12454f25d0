#pragma once

#include <QRect>

namespace lx::cells::movement {

// A dragged cell's coordinate on the drag grid: the nearest multiple of step (halves up,
// toward zero below zero).
int Snap(int value, int step);

// The overlap of two cells' bounds; empty unless a left or top edge of one lies inside the
// other's span on both axes (right and bottom edges exclusive).
QRect Intersection(const QRect &a, const QRect &b);

// One glide tick along one axis: the position moves by the increment, or lands on the target
// when the next rounded position would reach or pass it.
double AdvanceAxis(double position, double increment, int target);

} // namespace lx::cells::movement
