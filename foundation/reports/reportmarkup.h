#pragma once

#include <QString>

// The markup of a turn's report (the Report memo of Results, a stick's "results.txt"): a line
// may begin with one of four tags. Every reader classifies lines here, so they all agree on
// what a tag is: exactly "{h}", "{b}", "{w}" or "{i}" as the first three characters.
namespace Reports {

enum class TReportTag {
    Heading, // "{h}": the exercise and date of the turn
    Asked,   // "{b}": the item asked
    Wrong,   // "{w}": a wrong answer
    Note,    // "{i}": a remark on the pupil's doing
    Plain,   // no tag: a right answer or other text
};

struct TReportLine
{
    TReportTag Tag = TReportTag::Plain;
    QString Text; // the line without its tag
};

TReportLine ClassifyReportLine(const QString &line);
// The line of a tag and its text.
QString ReportLine(TReportTag tag, const QString &text);

} // namespace Reports
