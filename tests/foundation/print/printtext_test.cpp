/*
 * Tests TPrintText's tag language on a fake printer that records each job. Each TagCase prints its
 * lines under the title "Lijst". It compares the rendered output, whose entries read
 * "page:x,y:style:text" with style b, u, i or "-", and the page count. Further tests cover an
 * empty list, a cancelled job, the margins and tab stops set by BeginPrint, and the line advance
 * of NewLine.
 */
#include "foundation/print/printtext.h"

#include "tests/foundation/print/fakecanvas.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::printing;
using namespace lx::printing::testing;

namespace {

// The fake page: left and top margin 2 cm less the offset = 90, bottom 1400 - (50 - 10) = 1360,
// right limit 1000, tab stop i at (i + 1) * 100.
struct TagCase
{
    const char *name;
    QStringList lines;
    QStringList expected;
    // Expected page count; most cases fit on one page.
    int pages = 1;
};

// gtest prints just the case name instead of dumping the whole struct.
void PrintTo(const TagCase &c, std::ostream *os)
{
    *os << c.name;
}

class TagLanguage : public ::testing::TestWithParam<TagCase>
{};

TEST_P(TagLanguage, PrintsAsTheTagsSay)
{
    const TagCase &c = GetParam();
    FakePrinter printer;
    // opener() lets TPrintText open jobs on the fake printer instead of a real one.
    TPrintText text(printer.opener());
    text.PrintStrings(c.lines, u"Lijst"_s);
    ASSERT_EQ(printer.jobs.size(), 1u);
    const FakeJob &job = *printer.jobs.front();
    EXPECT_EQ(job.title, u"Lijst"_s);
    // The job must also be ended, not just filled.
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(rendered(job), c.expected);
    EXPECT_EQ(job.pages, c.pages);
}

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << u"r%1"_s.arg(i);
    return lines;
}

QStringList pageBreakExpectation()
{
    // Lines of 22 pixels from y 90; a line starting below 1360 - 2 * 22 goes to the next page.
    QStringList expected;
    for (int i = 1; i <= 56; ++i)
        expected << u"1:90,%1:-:r%2"_s.arg(90 + 22 * (i - 1)).arg(i);
    for (int i = 57; i <= 60; ++i)
        expected << u"2:90,%1:-:r%2"_s.arg(90 + 22 * (i - 57)).arg(i);
    return expected;
}

const TagCase tagCases[] = {
    {"plain_line", {u"Hallo wereld"_s}, {u"1:90,90:-:Hallo wereld"_s}},
    {"bold_on_and_off_measured_in_bold",
     {u"{b1}vet{b0} niet"_s},
     {u"1:90,90:b:vet"_s, u"1:126,90:-: niet"_s}},
    {"bold_two_changes_nothing", {u"{b2}woord"_s}, {u"1:90,90:-:woord"_s}},
    {"underline_and_italic",
     {u"{u1}a{u0}b{i1}c{i0}d"_s},
     {u"1:90,90:u:a"_s, u"1:100,90:-:b"_s, u"1:110,90:i:c"_s, u"1:120,90:-:d"_s}},
    {"styles_last_across_lines", {u"{b1}een"_s, u"twee{b0}"_s},
     {u"1:90,90:b:een"_s, u"1:90,112:b:twee"_s}},
    {"tab_stop_three", {u"a{p3}b"_s}, {u"1:90,90:-:a"_s, u"1:490,90:-:b"_s}},
    {"tab_stop_ten_two_digits", {u"{p10}x{p0}y"_s}, {u"1:90,110:-:x"_s, u"1:190,110:-:y"_s}},
    {"tab_stop_without_position_goes_to_margin", {u"ab{p20}c"_s},
     {u"1:90,90:-:ab"_s, u"1:90,90:-:c"_s}},
    {"tab_stop_beyond_the_line_starts_a_new_line", {u"a{p9}b"_s},
     {u"1:90,90:-:a"_s, u"1:90,112:-:b"_s}},
    {"dot_leader", {u"ab{z2}c"_s},
     {u"1:90,90:-:ab"_s + QString(28, u'.') + u"c"_s}},
    {"dot_leader_already_past_its_stop", {u"abcdefghijklmnopqrstuvwxyzabcdef{z0}x"_s},
     {u"1:90,90:-:abcdefghijklmnopqrstuvwxyzabcdefx"_s}},
    {"dot_leader_to_an_unreachable_stop_ends_at_the_line_end", {u"{z9}x"_s},
     {u"1:90,90:-:"_s + QString(91, u'.'), u"1:90,112:-:x"_s}},
    {"dot_leader_without_position_prints_nothing", {u"a{z42}b"_s}, {u"1:90,90:-:ab"_s}},
    {"new_page_tag_prints_the_text_at_the_top", {u"voor"_s, u"{n}achter"_s},
     {u"1:90,90:-:voor"_s, u"2:90,90:-:achter"_s}, 2},
    {"new_page_at_the_end_leaves_no_blank_sheet", {u"alleen{n}"_s}, {u"1:90,90:-:alleen"_s}},
    {"form_feed", {u"a\fb"_s}, {u"1:90,90:-:a"_s, u"2:90,90:-:b"_s}, 2},
    {"accepted_letters_do_nothing", {u"{f}{@}{q5}{f12}tekst"_s}, {u"1:90,90:-:tekst"_s}},
    {"tag_without_number_prints_nothing", {u"{bx}vet{p}{z}"_s}, {u"1:90,90:-:vet"_s}},
    {"unterminated_brace_drops_itself_and_one_more", {u"x{b1 y"_s}, {u"1:90,90:-:x1 y"_s}},
    {"brace_at_the_very_end", {u"abc{"_s}, {u"1:90,90:-:abc"_s}},
    {"empty_braces", {u"a{}b"_s}, {u"1:90,90:-:ab"_s}},
    {"closing_brace_beyond_five_characters", {u"{abcd}e"_s}, {u"1:90,90:-:bcd}e"_s}},
    {"long_line_breaks_after_the_last_character_that_fits", {QString(100, u'a')},
     {u"1:90,90:-:"_s + QString(91, u'a'), u"1:90,112:-:"_s + QString(9, u'a')}},
    {"character_wider_than_the_line_prints_alone", {u"#x"_s},
     {u"1:90,90:-:#"_s, u"1:90,112:-:x"_s}},
    {"empty_line_keeps_its_height", {u"a"_s, u""_s, u"b"_s},
     {u"1:90,90:-:a"_s, u"1:90,132:-:b"_s}},
    {"page_break_before_the_bottom", numberedLines(60), pageBreakExpectation(), 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, TagLanguage, ::testing::ValuesIn(tagCases),
                         lx::test::RowName());

TEST(PrintText, EmptyListStartsNoJob)
{
    FakePrinter printer;
    TPrintText text(printer.opener());
    // An empty list must not even ask for a job.
    text.PrintStrings({}, u"Leeg"_s);
    EXPECT_EQ(printer.asked, 0);
}

TEST(PrintText, CancelledJobPrintsNothing)
{
    FakePrinter printer;
    // The job is requested once; cancelling it leaves nothing recorded.
    printer.cancel = true;
    TPrintText text(printer.opener());
    text.PrintStrings({u"tekst"_s}, u"Lijst"_s);
    EXPECT_EQ(printer.asked, 1);
    EXPECT_TRUE(printer.jobs.empty());
}

TEST(PrintText, BeginPrintSetsMarginsFromThePaperEdgeAndElevenStops)
{
    FakePrinter printer;
    TPrintText text(printer.opener());
    // Seeding stop 30 shows that BeginPrint resets all 51 entries, not only the positioned ones.
    text.TabStops[30] = 7;
    ASSERT_TRUE(text.BeginPrint(u"x"_s));
    EXPECT_EQ(text.LeftMargin, 90);
    EXPECT_EQ(text.TopMargin, 90);
    EXPECT_EQ(text.Position.X, 90);
    EXPECT_EQ(text.Position.Y, 90);
    EXPECT_EQ(text.Position.Right, 1000);
    EXPECT_EQ(text.Position.Bottom, 1360);
    EXPECT_EQ(text.Position.LineHeight, 0);
    EXPECT_EQ(text.TabStops.size(), 51u);
    EXPECT_EQ(text.TabStops[30], 0);
    text.EndPrint();
    EXPECT_TRUE(printer.jobs.front()->ended);
}

TEST(PrintText, NewLineUsesTheFontHeightOnAnEmptyLine)
{
    FakePrinter printer;
    TPrintText text(printer.opener());
    ASSERT_TRUE(text.BeginPrint(u"x"_s));
    // With LineHeight 0, NewLine advances by the font height: 90 to 110. With LineHeight 30, it
    // advances by 30, from 110 to 140. Either way it returns X to the 90 margin and clears
    // LineHeight.
    TPrintPosition pos = text.Position;
    text.NewLine(pos);
    EXPECT_EQ(pos.Y, 110);
    pos.LineHeight = 30;
    pos.X = 500;
    text.NewLine(pos);
    EXPECT_EQ(pos.Y, 140);
    EXPECT_EQ(pos.X, 90);
    EXPECT_EQ(pos.LineHeight, 0);
    text.EndPrint();
}

} // namespace
