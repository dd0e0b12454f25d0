#pragma once

#include "foundation/reports/resultrules.h"

#include <QDate>
#include <QList>
#include <QString>

namespace lx::printing {
class TMakeRTF;
}

// What the progress view computes, apart from its widgets.
namespace lx::pupil {

// The vertical scale of the progress chart (the teacher program's line diagram uses the same).
struct TChartScale
{
    int step = 10;
    int top = 10;
    int lines = 1;
    int pixelsPerLine = 0;
    // Pixels above the chart's base line for a value.
    int Y(int value) const;
};
TChartScale ChartScale(const QList<int> &values, int paintBoxHeight);

struct TProgressFacts
{
    bool locked = false;
    QString firstName;
    QString fullName;
    int dictationNorm = 0;
    QList<Reports::TTurnFacts> turns; // his turns in his current folder, oldest first
    QString personalWords;
};

// The advice addressed to the pupil, in the builder's current font.
void BuildAdvice(lx::printing::TMakeRTF &rtf, const TProgressFacts &facts, const QDate &today);

// The title over the chart for this many turns.
QString ChartTitle(int turns);

// The wrong answers of a turn's report ("{w}" lines), without their tag and first bracketed part.
QStringList WrongWords(const QString &report);

} // namespace lx::pupil
