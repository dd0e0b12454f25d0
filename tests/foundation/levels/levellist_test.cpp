/*
 * Checks LevelList, a folder of level lines "number|name|kind|page|tick|", where kind 2 marks a
 * main heading, 1 a sub heading and 0 an item. The folder helper builds one fixed eight-line
 * folder whose ticks come from a mask, and mask reads the ticks back the same way. The table tests
 * then compare the mask before and after a heading click, an item click, select all or none, or a
 * search. The current level is passed as a level number from the first field, not as a line index.
 */
#include "foundation/levels/levellist.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::levels::LevelList;

namespace {

// A folder as a teacher arranges it; the ticks come from a mask, one character per line.
//   0 Groep 4 (main)  1 Klankgroepen (sub)  2 ei en ij  3 au en ou
//   4 Groep 5 (main)  5 d of t              6 Lettergrepen (sub)  7 open
LevelList folder(const char *mask)
{
    // The last field of each line is left as %1 so that the mask character fills in the tick.
    // Headings leave the page field empty.
    const QStringList lines = {u"100|Groep 4|2||%1|"_s, u"101|Klankgroepen|1||%1|"_s, u"102|ei en ij|0|1|%1|"_s,
                               u"103|au en ou|0|2|%1|"_s, u"104|Groep 5|2||%1|"_s,   u"105|d of t|0|3|%1|"_s,
                               u"106|Lettergrepen|1||%1|"_s, u"107|open|0|4|%1|"_s};
    QString text;
    // Reads mask[i] for all eight lines, so the mask must be at least eight characters long. Lines
    // are joined with CR LF.
    for (int i = 0; i < lines.size(); ++i)
        text += lines[i].arg(QChar::fromLatin1(mask[i])) + u"\r\n"_s;
    return LevelList(text);
}

std::string mask(const LevelList &list)
{
    // Collects field 4, the tick, of each line into a string that compares directly with the masks
    // in the rows.
    std::string m;
    for (int i = 0; i < list.Count(); ++i)
        m += list.Field(i, 4).toStdString();
    return m;
}

// A heading click: the ticks before, the line clicked, the current level number, and the ticks
// expected after.
struct HeadingRow
{
    const char *name;
    const char *before;
    int line;
    int current;
    const char *after;
};

void PrintTo(const HeadingRow &row, std::ostream *out) { *out << row.name; }

class HeadingClick : public ::testing::TestWithParam<HeadingRow> {};

TEST_P(HeadingClick, SetsTheLinesBelowIt)
{
    const HeadingRow row = GetParam();
    LevelList list = folder(row.before);
    list.ToggleHeading(row.line, row.current);
    EXPECT_EQ(mask(list), row.after) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, HeadingClick, ::testing::Values(
    HeadingRow{"main heading ticks up to the next main heading", "00000000", 0, 0, "11110000"},
    HeadingRow{"main heading unticks when it was ticked", "11111111", 0, 0, "00001111"},
    HeadingRow{"sub heading passes over a main heading", "00000000", 1, 0, "01111100"},
    HeadingRow{"last main heading reaches the end", "00000000", 4, 0, "00001111"},
    HeadingRow{"the current level keeps its tick", "11111111", 0, 102, "00101111"},
    HeadingRow{"the current level keeps no tick it did not have", "00000000", 0, 103, "11100000"}),
    lx::test::RowName());

// An item click: the ticks before, the line, tick or untick, the current level number, whether the
// click is accepted, and the ticks after.
struct ItemRow
{
    const char *name;
    const char *before;
    int line;
    bool select;
    int current;
    bool accepted;
    const char *after;
};

void PrintTo(const ItemRow &row, std::ostream *out) { *out << row.name; }

class ItemClick : public ::testing::TestWithParam<ItemRow> {};

TEST_P(ItemClick, TicksOrRefuses)
{
    const ItemRow row = GetParam();
    LevelList list = folder(row.before);
    // SetItemSelected returns whether the click took effect. A refused click must leave every tick
    // as it was.
    EXPECT_EQ(list.SetItemSelected(row.line, row.select, row.current), row.accepted) << row.name;
    EXPECT_EQ(mask(list), row.after) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, ItemClick, ::testing::Values(
    ItemRow{"tick an item", "00000000", 3, true, 102, true, "00010000"},
    ItemRow{"untick an item", "00110000", 3, false, 102, true, "00100000"},
    ItemRow{"the current level cannot be unticked", "00110000", 2, false, 102, false, "00110000"},
    ItemRow{"an unticked current level can be ticked", "00000000", 2, true, 102, true, "00100000"}),
    lx::test::RowName());

TEST(LevelListRules, AllOnAndAllOffKeepTheCurrentLevel)
{
    LevelList list = folder("00100000");
    list.SelectAll();
    EXPECT_EQ(mask(list), "11111111");
    list.SelectNone(105);
    EXPECT_EQ(mask(list), "00000100");
}

// A search case: the ticks, the current level number, and the expected count, start line and first
// item line.
struct SearchRow
{
    const char *name;
    const char *ticks;
    int current;
    int count;
    int startLevel;
    int firstItem;
};

void PrintTo(const SearchRow &row, std::ostream *out) { *out << row.name; }

class Search : public ::testing::TestWithParam<SearchRow> {};

TEST_P(Search, FindsTheLevelsThatCount)
{
    const SearchRow row = GetParam();
    const LevelList list = folder(row.ticks);
    // SelectedCount counts ticked headings too. FindSelectedStartLevel gives the line of the
    // current level only when it is ticked, otherwise -1. FindFirstSelectedItem skips headings, so
    // "11001010" ticks only headings and gives -1.
    EXPECT_EQ(list.SelectedCount(), row.count) << row.name;
    EXPECT_EQ(list.FindSelectedStartLevel(row.current), row.startLevel) << row.name;
    EXPECT_EQ(list.FindFirstSelectedItem(), row.firstItem) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, Search, ::testing::Values(
    SearchRow{"current level ticked", "00100100", 105, 2, 5, 2},
    SearchRow{"current level not ticked", "00100000", 105, 1, -1, 2},
    SearchRow{"headings count as selected but are no first item", "11010000", 999, 3, -1, 3},
    SearchRow{"only headings ticked: no item to start with", "11001010", 102, 4, -1, -1},
    SearchRow{"nothing ticked", "00000000", 102, 0, -1, -1}),
    lx::test::RowName());

TEST(LevelListText, RoundTripsLinesAndKeepsEmptyFields)
{
    // The heading's page is an empty field, and it reads back as a null string.
    const QString text = u"100|Groep 4|2||0|\r\n808|-a-: Vul het woord aan|0|3|1|\r\n"_s;
    const LevelList list(text);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Text(), text);
    EXPECT_EQ(list.Page(0), QString());
    EXPECT_EQ(list.Name(1), u"-a-: Vul het woord aan"_s);
    // The empty line between the two records is dropped, LF becomes CR LF, and the last line gains
    // a line end.
    EXPECT_EQ(LevelList(u"1|a|0|1|1|\n\n2|b|0|2|0|"_s).Text(), u"1|a|0|1|1|\r\n2|b|0|2|0|\r\n"_s);
}

TEST(LevelListText, ABarInANameCannotShiftTheFieldsOfATemplateLine)
{
    // TemplateLine turns the bar in the name into "/", so the tag and page stay in their own
    // fields and the line starts unticked.
    const LevelList list(LevelList::TemplateLine(808, u"d|t"_s, 0, u"3"_s));
    EXPECT_EQ(list.Name(0), u"d/t"_s);
    EXPECT_EQ(list.Tag(0), 0);
    EXPECT_EQ(list.Page(0), u"3"_s);
    EXPECT_FALSE(list.Selected(0));
}

} // namespace
