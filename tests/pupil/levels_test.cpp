/*
 * Checks FindNextLevel, which takes a teacher's pipe-separated level list, the current id and a
 * set of ids without a screen, and returns the id of the next ticked item after the current line,
 * or -1. Each LevelRow is one case, and RowName names the run after its name field.
 */
#include "pupil/launcher/levels.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::pupil::FindNextLevel;

namespace {

// A folder as a teacher arranges it: main heading, sub heading, items, unticked items.
const QString kList = u"100|Groep 4|2||1|\r\n"
                      u"101|Klankgroepen|1||1|\r\n"
                      u"102|ei en ij|0|1|1|\r\n"
                      u"103|au en ou|0|2|0|\r\n"
                      u"104|Groep 5|2||1|\r\n"
                      u"105|d of t|0|3|1|\r\n"
                      u"106|open|0|4|1|\r\n"
                      u"107|gesloten|0|5|0|\r\n"_s;

struct LevelRow
{
    const char *name;
    QString list;
    int current;
    int next;
    QSet<int> unfinished = {}; // exercises without a screen yet: no module runs them
};

class NextLevel : public ::testing::TestWithParam<LevelRow> {};

TEST_P(NextLevel, Advance)
{
    const LevelRow row = GetParam();
    EXPECT_EQ(FindNextLevel(row.list, row.current, row.unfinished), row.next) << row.name;
}

// From 102 the search passes 103 (last field 0, unticked) and 104 (third field 2, a heading) to
// land on 105. The search never wraps to the start, and an unknown current id gives -1 rather than
// the first item.
INSTANTIATE_TEST_SUITE_P(Rows, NextLevel, ::testing::Values(
    LevelRow{"skips unticked item and heading", kList, 102, 105},
    LevelRow{"next ticked item", kList, 105, 106},
    LevelRow{"nothing ticked after the last", kList, 106, -1},
    LevelRow{"last line", kList, 107, -1},
    LevelRow{"current not in the list", kList, 999, -1},
    LevelRow{"current is a heading", kList, 100, 102},
    LevelRow{"empty list", QString(), 102, -1},
    LevelRow{"no wrap to the start", u"1|a|0|1|1|\r\n2|b|0|2|1|\r\n"_s, 2, -1},
    LevelRow{"passes over a ticked exercise without screen", kList, 102, 106, {105}},
    LevelRow{"nothing left but one without screen", kList, 105, -1, {106}},
    LevelRow{"from one without screen to the next", kList, 105, 106, {105}}),
    lx::test::RowName());

} // namespace
