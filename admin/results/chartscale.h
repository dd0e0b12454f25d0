#pragma once

namespace lx::admin {

// The scale both progress charts share: grid lines every Step, the axis up to Top, Lines lines
// PixelsPerLine apart. The bar chart divides its largest value by 10, the line diagram by 7.
struct TChartScale
{
    int Step = 0;
    int Top = 0;
    int Lines = 0;
    int PixelsPerLine = 0;

    // Pixels from the axis for a value; 0 when the scale has no top.
    int Map(int value) const;
};

// maxValue: the largest value shown; extent: the chart area's width (bars) or height (line).
TChartScale ChartScale(int maxValue, int divisor, int extent);

} // namespace lx::admin
