/*
 * Tests the number and date helpers in lx: roundHalfEven, integer percentages, Dutch short dates
 * and times, and numbers with a decimal comma. Table rows are named through NamedBy, either from
 * the value itself or from a formatted pair.
 */
#include "platform/text/numbers.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx;

struct RoundRow
{
    double value;
    std::int64_t expected;
};

void PrintTo(const RoundRow &row, std::ostream *os)
{
    *os << row.value;
}

class RoundHalfEven : public ::testing::TestWithParam<RoundRow> {};

TEST_P(RoundHalfEven, TakesHalvesToTheEvenNeighbour)
{
    // Only exact halves go to the even neighbour: 62.5 gives 62, 63.5 gives 64 and -1.5 gives -2,
    // while 2.4999 and 2.5001 round to the nearest integer.
    EXPECT_EQ(roundHalfEven(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RoundHalfEven, ::testing::Values(
    RoundRow{62.5, 62}, RoundRow{63.5, 64}, RoundRow{0.5, 0}, RoundRow{1.5, 2},
    RoundRow{2.4999, 2}, RoundRow{2.5001, 3}, RoundRow{-0.5, 0}, RoundRow{-1.5, -2}, RoundRow{7.0, 7}),
    lx::test::NamedBy(&RoundRow::value));

struct PercentRow
{
    std::int64_t part, total;
    int expected;
};

void PrintTo(const PercentRow &row, std::ostream *os)
{
    *os << row.part << " of " << row.total;
}

class Percentage : public ::testing::TestWithParam<PercentRow> {};

TEST_P(Percentage, IsExactInIntegers)
{
    const PercentRow row = GetParam();
    // The expected values round exact halves to even: 23 of 40 is 57.5, giving 58; 29 of 200 is
    // 14.5, giving 14. A total of 0 gives 0.
    EXPECT_EQ(percentage(row.part, row.total), row.expected) << row.part << " of " << row.total;
}

INSTANTIATE_TEST_SUITE_P(Table, Percentage, ::testing::Values(
    PercentRow{23, 40, 58},  // 57.5
    PercentRow{1, 8, 12},    // 12.5
    PercentRow{3, 8, 38},    // 37.5
    PercentRow{5, 8, 62},    // 62.5
    PercentRow{1, 3, 33}, PercentRow{2, 3, 67}, PercentRow{0, 0, 0}, PercentRow{0, 12, 0},
    PercentRow{40, 40, 100}, PercentRow{29, 200, 14}  /* 14.5 */),
    lx::test::NamedBy([](const PercentRow &r) { return u"%1 of %2"_s.arg(r.part).arg(r.total); }));

TEST(DutchTexts, ShortDate)
{
    // Day and month have no leading zero and are separated by hyphens.
    EXPECT_EQ(shortDate(QDate(2026, 1, 3)), u"3-1-2026"_s);
    EXPECT_EQ(shortDate(QDate(2026, 12, 14)), u"14-12-2026"_s);
    EXPECT_EQ(shortDate(QDate()), QString());
    EXPECT_EQ(parseShortDate(u"3-1-2026"_s), QDate(2026, 1, 3));
    EXPECT_EQ(parseShortDate(u" 14-12-2026 "_s), QDate(2026, 12, 14));
    // 31 February is refused rather than rolled over; slashes and non-digits also give an invalid
    // date.
    EXPECT_FALSE(parseShortDate(u"31-2-2026"_s).isValid());
    EXPECT_FALSE(parseShortDate(u"3/1/2026"_s).isValid());
    EXPECT_FALSE(parseShortDate(u"a-b-c"_s).isValid());
    // The hour has no leading zero; minutes and seconds keep theirs.
    EXPECT_EQ(shortTime(QTime(9, 5, 7)), u"9:05:07"_s);
}

TEST(DutchTexts, DecimalComma)
{
    EXPECT_EQ(dutchNumber(1.5, 1), u"1,5"_s);
    EXPECT_EQ(dutchNumber(2, 2), u"2,00"_s);
    bool ok = false;
    EXPECT_DOUBLE_EQ(parseDutchNumber(u"1,5"_s, &ok), 1.5);
    EXPECT_TRUE(ok);
    // A point is accepted as well as a comma.
    EXPECT_DOUBLE_EQ(parseDutchNumber(u"0.25"_s, &ok), 0.25);
    EXPECT_TRUE(ok);
    // Text that is not a number sets ok to false.
    parseDutchNumber(u"een"_s, &ok);
    EXPECT_FALSE(ok);
}
