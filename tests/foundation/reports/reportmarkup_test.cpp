/*
 * Checks that one line of the Results memo or the stick log is classified the same way by
 * ClassifyReportLine and StickFiles::ParseResultLine. It also checks that ReportLine rebuilds
 * exactly the original line from the tag and text. The rows show that only an exact lowercase tag
 * in the first three characters counts. An uppercase letter, a leading space, a tag in the middle
 * or an unclosed brace leaves the whole line Plain with its text untouched, and a bare tag yields
 * empty text.
 */
#include "foundation/homework/stickfiles.h"
#include "foundation/reports/reportmarkup.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Reports::TReportTag;

namespace {

struct MarkupRow
{
    QString line;
    TReportTag tag;
    QString text;
};

class ReportMarkup : public ::testing::TestWithParam<MarkupRow>
{
};

// The Results memo and the stick's log are read by one classifier, so the same line means the
// same thing to the results overview, the progress view and the stick viewers.
TEST_P(ReportMarkup, TagIsTheFirstThreeCharactersExactly)
{
    const MarkupRow &row = GetParam();
    const Reports::TReportLine classified = Reports::ClassifyReportLine(row.line);
    EXPECT_EQ(classified.Tag, row.tag) << row.line.toStdString();
    EXPECT_EQ(classified.Text, row.text) << row.line.toStdString();
    const StickFiles::TResultLine stick = StickFiles::ParseResultLine(row.line);
    EXPECT_EQ(stick.Tag, classified.Tag);
    EXPECT_EQ(stick.Text, classified.Text);
    // The round trip holds for Plain lines too, since their text is the whole line.
    EXPECT_EQ(Reports::ReportLine(classified.Tag, classified.Text), row.line);
}

std::string rowName(const ::testing::TestParamInfo<MarkupRow> &info)
{
    // The array is indexed by the enum's integer value, so its order must follow TReportTag's.
    static const char *const tags[] = {"heading", "asked", "wrong", "note", "plain"};
    // The row index is appended because several rows share a tag and test names must be unique.
    return std::string(tags[static_cast<int>(info.param.tag)]) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Lines, ReportMarkup, ::testing::Values(
    MarkupRow{u"{h}Dictee - 3-2-2026"_s, TReportTag::Heading, u"Dictee - 3-2-2026"_s},
    MarkupRow{u"{b}tafel"_s, TReportTag::Asked, u"tafel"_s},
    MarkupRow{u"{w}tavel (overgeslagen)"_s, TReportTag::Wrong, u"tavel (overgeslagen)"_s},
    MarkupRow{u"{i}Sanne herhaalt het woord: tafel"_s, TReportTag::Note, u"Sanne herhaalt het woord: tafel"_s},
    MarkupRow{u"{w}"_s, TReportTag::Wrong, QString()},
    MarkupRow{u"tafel"_s, TReportTag::Plain, u"tafel"_s},
    MarkupRow{u"ta{w}fel"_s, TReportTag::Plain, u"ta{w}fel"_s},
    MarkupRow{u" {w}tafel"_s, TReportTag::Plain, u" {w}tafel"_s},
    MarkupRow{u"{W}tafel"_s, TReportTag::Plain, u"{W}tafel"_s},
    MarkupRow{u"{w"_s, TReportTag::Plain, u"{w"_s},
    MarkupRow{QString(), TReportTag::Plain, QString()}),
    rowName);

} // namespace
