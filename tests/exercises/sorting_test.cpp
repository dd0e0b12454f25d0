/*
 * Tests TSorting, which builds chests from an item list and judges where a picked word is placed.
 * In the list, a bracketed item opens a section: its text becomes a chest heading and the items
 * after it become that chest's words. The section tests build once, then read the headings, each
 * word's chest number and the offered words. The placing tests build, reset the counters, then mix
 * hints and placements for one item and read its first-try flag.
 */
#include "exercises/support/sorting.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// Chests are numbered from 1. The headings field holds one entry per chest, empty where no section
// filled that chest.
struct SectionRow
{
    const char *name;
    int chests;
    QStringList items;
    QStringList headings;
    QList<std::pair<QString, int>> chestOf;  // word -> chest (0: none)
    QStringList offered;
};

class SortingSections : public ::testing::TestWithParam<SectionRow> {};

TEST_P(SortingSections, HeadingsChestsAndOfferedWords)
{
    const SectionRow row = GetParam();
    TSorting sorting(row.chests);
    sorting.Build(row.items);
    QStringList headings;
    // Heading is asked for every chest from 1 to chests, so a chest without a section must give an
    // empty string.
    for (int chest = 1; chest <= row.chests; ++chest)
        headings << sorting.Heading(chest);
    EXPECT_EQ(headings, row.headings);
    for (const auto &[word, chest] : row.chestOf)
        EXPECT_EQ(sorting.GetCorrectChest(word), chest) << word.toStdString();
    EXPECT_EQ(sorting.Offered(), row.offered);
}

// Underscores become spaces in both the offered word and its lookup, as "de_wijn" shows. A list
// without any heading offers no words and leaves every heading empty.
INSTANTIATE_TEST_SUITE_P(Rows, SortingSections, ::testing::Values(
    SectionRow{"TwoSections", 2, {u"[ei]"_s, u"klei"_s, u"trein"_s, u"[ij]"_s, u"wijn"_s, u"pijl"_s},
               {u"ei"_s, u"ij"_s},
               {{u"klei"_s, 1}, {u"trein"_s, 1}, {u"wijn"_s, 2}, {u"pijl"_s, 2}, {u"boom"_s, 0}},
               {u"klei"_s, u"trein"_s, u"wijn"_s, u"pijl"_s}},
    // An empty first section must not swallow the first word of the second.
    SectionRow{"EmptyFirstSection", 2, {u"[ei]"_s, u"[ij]"_s, u"wijn"_s, u"pijl"_s}, {u"ei"_s, u"ij"_s},
               {{u"wijn"_s, 2}, {u"pijl"_s, 2}}, {u"wijn"_s, u"pijl"_s}},
    SectionRow{"EmptyLastSection", 2, {u"[ei]"_s, u"klei"_s, u"[ij]"_s}, {u"ei"_s, u"ij"_s}, {{u"klei"_s, 1}},
               {u"klei"_s}},
    // A word before the first heading could be picked up but never placed: it is not offered.
    SectionRow{"WordBeforeFirstHeading", 2, {u"klei"_s, u"[ei]"_s, u"trein"_s, u"[ij]"_s, u"wijn"_s},
               {u"ei"_s, u"ij"_s}, {{u"klei"_s, 0}, {u"trein"_s, 1}, {u"wijn"_s, 2}}, {u"trein"_s, u"wijn"_s}},
    // A third heading restarts the second section; its former words belong to no chest.
    SectionRow{"ThirdHeadingRestartsTheLast", 2,
               {u"[ei]"_s, u"klei"_s, u"[ij]"_s, u"wijn"_s, u"[ui]"_s, u"huis"_s}, {u"ei"_s, u"ui"_s},
               {{u"klei"_s, 1}, {u"wijn"_s, 0}, {u"huis"_s, 2}}, {u"klei"_s, u"huis"_s}},
    SectionRow{"ThreeHoles", 3, {u"[aa]"_s, u"maan"_s, u"[ee]"_s, u"been"_s, u"[oo]"_s, u"boom"_s},
               {u"aa"_s, u"ee"_s, u"oo"_s}, {{u"maan"_s, 1}, {u"been"_s, 2}, {u"boom"_s, 3}},
               {u"maan"_s, u"been"_s, u"boom"_s}},
    SectionRow{"TwoSectionsLeaveTheThirdHoleEmpty", 3, {u"[aa]"_s, u"maan"_s, u"[ee]"_s, u"been"_s},
               {u"aa"_s, u"ee"_s, QString()}, {{u"maan"_s, 1}, {u"been"_s, 2}}, {u"maan"_s, u"been"_s}},
    // A word in both sections is judged by its first occurrence, ignoring case.
    SectionRow{"FirstOccurrenceCounts", 2, {u"[ei]"_s, u"Klei"_s, u"[ij]"_s, u"klei"_s, u"de_wijn"_s},
               {u"ei"_s, u"ij"_s}, {{u"KLEI"_s, 1}, {u"de wijn"_s, 2}},
               {u"Klei"_s, u"klei"_s, u"de wijn"_s}},
    SectionRow{"NoHeadings", 2, {u"klei"_s, u"wijn"_s}, {QString(), QString()}, {{u"klei"_s, 0}}, {}}),
    lx::test::RowName());

struct PlacingRow
{
    const char *name;
    QList<int> chestsClicked;  // 0 stands for a "Zeg voor" press
    bool firstTry;
    QList<TSorting::Placing> outcomes;
};

class SortingPlacing : public ::testing::TestWithParam<PlacingRow> {};

// The first argument of Place, Hint and FirstTry identifies the item whose counters are kept.
// ResetCounters runs after Build and before any of them.
TEST_P(SortingPlacing, CountersDecideTheReward)
{
    const PlacingRow row = GetParam();
    TSorting sorting(2);
    sorting.Build({u"[ei]"_s, u"klei"_s, u"[ij]"_s, u"wijn"_s});
    sorting.ResetCounters(10);
    QList<TSorting::Placing> outcomes;
    for (const int chest : row.chestsClicked) {
        // A hint returns the right chest, 2 for "wijn". It yields no outcome of its own, yet it
        // ends the first try just as a wrong chest does.
        if (chest == 0)
            EXPECT_EQ(sorting.Hint(4, u"wijn"_s), 2);
        else
            outcomes << sorting.Place(4, u"wijn"_s, chest);
    }
    EXPECT_EQ(outcomes, row.outcomes);
    EXPECT_EQ(sorting.FirstTry(4), row.firstTry);
}

using P = TSorting::Placing;
// FirstTry stays true only for a right placement with no earlier hint or wrong chest.
INSTANTIATE_TEST_SUITE_P(Rows, SortingPlacing, ::testing::Values(
    PlacingRow{"RightAtOnce", {2}, true, {P::Right}},
    PlacingRow{"WrongChestFirst", {1, 2}, false, {P::Wrong, P::Right}},
    PlacingRow{"HelpFirst", {0, 2}, false, {P::Right}}),
    lx::test::RowName());

TEST(SortingReport, PlacedLinesCarryTheHelpLineWithoutTag)
{
    // With no help asked, Placed gives just the word. With help, the sentence naming the count
    // comes first and has no leading tag.
    EXPECT_EQ(sortreport::Placed(u"wijn"_s, u"Sanne"_s, 0), QStringList{u"wijn"_s});
    EXPECT_EQ(sortreport::Placed(u"wijn"_s, u"Sanne"_s, 2),
              (QStringList{u"Bij het woord \"wijn\" vraagt Sanne 2 keer om hulp."_s, u"wijn"_s}));
    TSorting sorting(2);
    // "klei" stands before any heading and so has no chest: placing it gives NoChest, a hint
    // returns 0, and the item still counts as a first try.
    sorting.Build({u"klei"_s, u"[ei]"_s});
    sorting.ResetCounters(10);
    EXPECT_EQ(sorting.Place(0, u"klei"_s, 1), P::NoChest);
    EXPECT_EQ(sorting.Hint(0, u"klei"_s), 0);
    EXPECT_TRUE(sorting.FirstTry(0));
}

} // namespace
