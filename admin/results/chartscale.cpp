/*
 * Lays out the shared chart scale, with a step, an even number of grid lines and their spacing,
 * and maps values to pixels.
 */
#include "admin/results/chartscale.h"

#include "platform/text/numbers.h"

namespace lx::admin {

int TChartScale::Map(int value) const
{
    if (Top == 0)
        return 0;
    return int(lx::roundHalfEven(double(PixelsPerLine) * Lines * (double(value) / Top)));
}

TChartScale ChartScale(int maxValue, int divisor, int extent)
{
    TChartScale scale;
    // For maxValue 57, divisor 10 and extent 517: Step is 5.7+10=15.7, rounded to 16, truncated to
    // 10. Top is the next multiple of 20 above 57, which is 60, so Lines is 6. PixelsPerLine is
    // 477/6=79.5, rounded to 80, and Map(57)=456.
    scale.Step = int(lx::roundHalfEven(double(maxValue) / divisor + 10) / 10) * 10;
    const int twoSteps = 2 * scale.Step;
    scale.Top = ((twoSteps + maxValue) / twoSteps) * twoSteps;
    scale.Lines = scale.Top / scale.Step;
    scale.PixelsPerLine = int(lx::roundHalfEven(double(extent - 40) / scale.Lines));
    return scale;
}

} // namespace lx::admin
