/*
 * Keeps one table of the four tags and their three-character prefixes, read by ClassifyReportLine
 * and written by ReportLine, so reading and writing use the same text.
 */
#include "foundation/reports/reportmarkup.h"

namespace Reports {

namespace {

struct TagText
{
    TReportTag tag;
    const char16_t *text;
};
constexpr TagText Tags[] = {{TReportTag::Heading, u"{h}"},
                            {TReportTag::Asked, u"{b}"},
                            {TReportTag::Wrong, u"{w}"},
                            {TReportTag::Note, u"{i}"}};

} // namespace

TReportLine ClassifyReportLine(const QString &line)
{
    // The first prefix that matches wins: "{w}huis" gives Wrong with "huis".
    for (const TagText &tag : Tags) {
        const QString text = QString::fromUtf16(tag.text);
        if (line.startsWith(text))
            return {tag.tag, line.mid(text.size())};
    }
    return {TReportTag::Plain, line};
}

QString ReportLine(TReportTag tag, const QString &text)
{
    for (const TagText &t : Tags) {
        if (t.tag == tag)
            return QString::fromUtf16(t.text) + text;
    }
    // Plain has no prefix, so its text comes back as it is.
    return text;
}

} // namespace Reports
