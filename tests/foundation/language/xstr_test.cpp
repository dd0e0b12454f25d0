/*
 * Checks the XStr text helpers and TDice. XStr positions are 1-based, with 0 for not found.
 * GetStrPartAt counts field indexes from 0, while GetParameter counts them from 1. Fields split on
 * a separator can be quoted to hold that separator. TDice hands out every value of its range once
 * per round, in an order set by lx::Random's seed, and it rejects ranges that are reversed or too
 * wide.
 */
#include "foundation/language/dice.h"
#include "foundation/language/xstr.h"
#include "platform/base/random.h"

#include "tests/foundation/language/printers.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

struct CountRow
{
    // Text searched for.
    QString sub;
    QString text;
    // Expected number of matches.
    int expected;
};

void PrintTo(const CountRow &row, std::ostream *os)
{
    *os << row.sub.toStdString() << " in " << row.text.toStdString();
}

class CountCharTest : public ::testing::TestWithParam<CountRow>
{
};

// Matches do not overlap: "aa" is found twice in "aaaa" but once in "aaa", and an empty search
// text counts zero.
TEST_P(CountCharTest, CountsNonOverlapping)
{
    const CountRow &row = GetParam();
    EXPECT_EQ(XStr::CountChar(row.sub, row.text), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, CountCharTest,
    ::testing::Values(CountRow{u"aa"_s, u"aaaa"_s, 2}, CountRow{u"aa"_s, u"aaa"_s, 1},
                      CountRow{u"-"_s, u""_s, 0}, CountRow{u""_s, u"abc"_s, 0},
                      CountRow{u"abc"_s, u"ab"_s, 0}, CountRow{u"-"_s, u"kin-de-ren"_s, 2}),
    lx::test::NamedBy([](const CountRow &r) {
        return QString(r.sub).replace(u'-', u" dash "_s) + u" in "_s + r.text;
    }));

TEST(XStrTest, PosFromSearchesFromThePositionOn)
{
    // "banaan" has "a" at 2, 4 and 5. Searching from 3, the first is at 4; from 5 only "an" is
    // left, so "aa" is not found.
    EXPECT_EQ(XStr::PosFrom(u"a", u"banaan", 1), 2);
    EXPECT_EQ(XStr::PosFrom(u"a", u"banaan", 3), 4);
    EXPECT_EQ(XStr::PosFrom(u"aa", u"banaan", 5), 0);
    // An empty search text and a start past the end both give 0.
    EXPECT_EQ(XStr::PosFrom(u"", u"banaan", 1), 0);
    EXPECT_EQ(XStr::PosFrom(u"n", u"banaan", 99), 0);
}

TEST(XStrTest, SmallTextHelpers)
{
    EXPECT_EQ(XStr::GetRightStr(u"boeken"_s, 3), u"ken"_s);
    // Asking for more characters than the text has returns all of it.
    EXPECT_EQ(XStr::GetRightStr(u"en"_s, 3), u"en"_s);
    EXPECT_EQ(XStr::GetRightStr(u"en"_s, 0), QString());
    EXPECT_EQ(XStr::StripLast(u"kat"_s), u"ka"_s);
    EXPECT_EQ(XStr::StripLast(QString()), QString());
    EXPECT_EQ(XStr::GetLastChar(u"kat"_s), u"t"_s);
    EXPECT_EQ(XStr::GetLastChar(QString()), QString());
    EXPECT_EQ(XStr::GetLeftStrToChar(u"huis|boom"_s, u"|"_s), u"huis"_s);
    EXPECT_EQ(XStr::GetLeftStrToChar(u"huis"_s, u"|"_s), u"huis"_s);
    EXPECT_EQ(XStr::ChangeInStr(u"a-b-c"_s, u"-"_s, QString()), u"abc"_s);
    // Replacement is case-sensitive, and an empty search text leaves the text as it was.
    EXPECT_EQ(XStr::ChangeInStr(u"Aa"_s, u"a"_s, u"x"_s), u"Ax"_s);
    EXPECT_EQ(XStr::ChangeInStr(u"abc"_s, QString(), u"x"_s), u"abc"_s);
}

TEST(XStrTest, IsNumeric)
{
    EXPECT_FALSE(XStr::IsNumeric(u""));
    EXPECT_TRUE(XStr::IsNumeric(u"012"));
    // Only a non-empty run of digits counts, so a sign or a space fails.
    EXPECT_FALSE(XStr::IsNumeric(u"-1"));
    EXPECT_FALSE(XStr::IsNumeric(u"1 2"));
}

struct PartRow
{
    QString text;
    int index;
    QString expected;
};

void PrintTo(const PartRow &row, std::ostream *os)
{
    *os << row.text.toStdString() << " #" << row.index;
}

class GetStrPartAtTest : public ::testing::TestWithParam<PartRow>
{
};

TEST_P(GetStrPartAtTest, ReadsTheField)
{
    const PartRow &row = GetParam();
    // In "3|huis|1-2-2008|", index 3 is the empty field after the trailing separator, and further
    // or negative indexes also give empty. A quoted field loses its quotes but keeps the "|"
    // inside.
    EXPECT_EQ(XStr::GetStrPartAt(row.text, u"|"_s, row.index), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, GetStrPartAtTest,
    ::testing::Values(PartRow{u"3|huis|1-2-2008|"_s, 1, u"huis"_s},
                      PartRow{u"3|huis|1-2-2008|"_s, 2, u"1-2-2008"_s},
                      PartRow{u"3|huis|1-2-2008|"_s, 3, QString()},
                      PartRow{u"3|huis|1-2-2008|"_s, 4, QString()},
                      PartRow{u"3|huis|1-2-2008|"_s, -1, QString()},
                      PartRow{u"a|b"_s, 1, u"b"_s}, PartRow{QString(), 0, QString()},
                      PartRow{u"\"a|b\"|c|"_s, 0, u"a|b"_s}, PartRow{u"\"a|b\"|c|"_s, 1, u"c"_s}),
    lx::test::NamedBy([](const PartRow &r) { return u"part %1 of %2"_s.arg(r.index).arg(r.text); }));

TEST(XStrTest, SplitStrAtCharKeepsQuotedSeparators)
{
    QString left = u"old"_s;
    QString right = u"old"_s;
    // The result is the 1-based position of the separator used: in "\"a|b\"|c" the "|" inside the
    // quotes is skipped, and the one at 6 splits.
    EXPECT_EQ(XStr::SplitStrAtChar(u"\"a|b\"|c"_s, u"|"_s, left, right), 6);
    EXPECT_EQ(left, u"a|b"_s);
    EXPECT_EQ(right, u"c"_s);

    EXPECT_EQ(XStr::SplitStrAtChar(u"\"ab\"|c|d"_s, u"|"_s, left, right), 7);
    EXPECT_EQ(left, u"ab|c"_s);
    EXPECT_EQ(right, u"d"_s);

    // Without quotes the first separator, at 5, splits the text.
    EXPECT_EQ(XStr::SplitStrAtChar(u"huis|boom"_s, u"|"_s, left, right), 5);
    EXPECT_EQ(left, u"huis"_s);
    EXPECT_EQ(right, u"boom"_s);

    left = u"kept"_s;
    // With no usable separator, including an unclosed quote, the result is 0 and left keeps its
    // old value.
    EXPECT_EQ(XStr::SplitStrAtChar(u"huis"_s, u"|"_s, left, right), 0);
    EXPECT_EQ(left, u"kept"_s);
    EXPECT_EQ(XStr::SplitStrAtChar(u"\"huis|"_s, u"|"_s, left, right), 0);
    EXPECT_EQ(left, u"kept"_s);
}

TEST(XStrTest, SplitStrAtCharIntoAList)
{
    QStringList fields;
    // A trailing separator adds an empty last field, so "a|b|" gives three fields.
    EXPECT_EQ(XStr::SplitStrAtChar(u"a|b|"_s, u"|"_s, fields), 3);
    EXPECT_EQ(fields, (QStringList{u"a"_s, u"b"_s, QString()}));
    fields.clear();
    XStr::SplitStrAtChar(u"a|b"_s, u"|"_s, fields);
    EXPECT_EQ(fields, (QStringList{u"a"_s, u"b"_s}));
    fields.clear();
    // Empty text gives no fields at all, not one empty field.
    EXPECT_EQ(XStr::SplitStrAtChar(QString(), u"|"_s, fields), 0);
    EXPECT_TRUE(fields.isEmpty());
}

TEST(XStrTest, SetStrPartAtKeepsTheShape)
{
    EXPECT_EQ(XStr::SetStrPartAt(u"3|huis|"_s, u"|"_s, 1, u"boom"_s), u"3|boom|"_s);
    // Index 2 is the empty field after the trailing separator and can be filled; an index past it
    // leaves the text unchanged.
    EXPECT_EQ(XStr::SetStrPartAt(u"3|huis|"_s, u"|"_s, 2, u"x"_s), u"3|huis|x"_s);
    EXPECT_EQ(XStr::SetStrPartAt(u"3|huis|"_s, u"|"_s, 3, u"x"_s), u"3|huis|"_s);
    EXPECT_EQ(XStr::SetStrPartAt(u"1|2|"_s, u"|"_s, 5, u"x"_s), u"1|2|"_s);
}

TEST(XStrTest, GetParameter)
{
    // Parameters are counted from 1, and an index past the last gives an empty string.
    EXPECT_EQ(XStr::GetParameter(u"x, y ,z"_s, 2, u','), u"y"_s);
    EXPECT_EQ(XStr::GetParameter(u"x, y ,z"_s, 3, u','), u"z"_s);
    EXPECT_EQ(XStr::GetParameter(u" x , y"_s, 1, u','), u" x "_s);
    EXPECT_EQ(XStr::GetParameter(u"x"_s, 3, u','), QString());
    EXPECT_EQ(XStr::GetParameter(u"x"_s, 1, u','), u"x"_s);
}

TEST(XStrTest, MarkedText)
{
    EXPECT_EQ(XStr::GetMarkedText(u"een [gat] hier"_s, u"[]"_s), u"gat"_s);
    // The opening marker must come first: a closer before it, or a missing closer, gives an empty
    // string.
    EXPECT_EQ(XStr::GetMarkedText(u"een gat] [hier"_s, u"[]"_s), QString());
    EXPECT_EQ(XStr::GetMarkedText(u"een [gat hier"_s, u"[]"_s), QString());
    // Equal markers: up to the next one, not the rest of the text.
    EXPECT_EQ(XStr::GetMarkedText(u"zeg \"hallo\" en \"dag\""_s, u"\"\""_s), u"hallo"_s);
    // Nothing between the markers also gives an empty string.
    EXPECT_EQ(XStr::GetMarkedText(u"zeg \"\" niets"_s, u"\"\""_s), QString());
    EXPECT_EQ(XStr::GetMarkedText(u"zeg \"hallo"_s, u"\"\""_s), QString());
    // With the last argument set, the markers are dropped along with the old text; with it
    // cleared, they stay around the new text.
    EXPECT_EQ(XStr::SetMarkedText2(u"een [gat] hier"_s, u"["_s, u"]"_s, u"..."_s, true),
              u"een ... hier"_s);
    EXPECT_EQ(XStr::SetMarkedText2(u"een [gat] hier"_s, u"["_s, u"]"_s, u"..."_s, false),
              u"een [...] hier"_s);
    // Without a closing marker the text is returned unchanged.
    EXPECT_EQ(XStr::SetMarkedText2(u"een [gat hier"_s, u"["_s, u"]"_s, u"..."_s, true),
              u"een [gat hier"_s);
    // Only the first bracketed part is replaced, brackets included, and a closing bracket alone
    // changes nothing.
    EXPECT_EQ(XStr::ReplaceMarkedText(u"ko[e]k"_s, QString()), u"kok"_s);
    EXPECT_EQ(XStr::ReplaceMarkedText(u"[a] [b]"_s, u"x"_s), u"x [b]"_s);
    EXPECT_EQ(XStr::ReplaceMarkedText(u"koek]"_s, QString()), u"koek]"_s);
}

TEST(XStrTest, LetterSets)
{
    // The letter set holds lowercase é, capital Z, the apostrophe and the hyphen, but not É or
    // digits.
    EXPECT_TRUE(XStr::Letters.contains(u'é'));
    EXPECT_FALSE(XStr::Letters.contains(u'É'));
    EXPECT_TRUE(XStr::Letters.contains(u'Z'));
    EXPECT_TRUE(XStr::Letters.contains(u'\''));
    EXPECT_TRUE(XStr::Letters.contains(u'-'));
    EXPECT_FALSE(XStr::Letters.contains(u'0'));
    EXPECT_EQ(XStr::Letters.size(), 113);
    EXPECT_EQ(XStr::InterPunction, u"`!&():;\",.?¿"_s);
    // LowerAZ lowers only A to Z, so É stays a capital.
    EXPECT_EQ(XStr::LowerAZ(u"ÉCHT Kat"_s), u"Écht kat"_s);
}

TEST(DiceTest, EveryValueOncePerRound)
{
    // The seed fixes the order of draws, though this test checks only which values come out.
    lx::Random::seed(7);
    TDice dice;
    dice.SetRange(1, 3);
    std::multiset<int> round;
    // Three draws over 1 to 3 give each value once, and GetTotalList counts the three draws of the
    // round.
    for (int k = 0; k < 3; ++k)
        round.insert(dice.GetRandom());
    EXPECT_EQ(round, (std::multiset<int>{1, 2, 3}));
    EXPECT_EQ(dice.GetTotalList(), 3);
    // The fourth draw starts a new round, so the count drops back to 1, and LastSelected holds
    // that draw.
    const int fourth = dice.GetRandom();
    EXPECT_GE(fourth, 1);
    EXPECT_LE(fourth, 3);
    EXPECT_EQ(dice.GetTotalList(), 1);
    EXPECT_EQ(dice.LastSelected, fourth);
}

TEST(DiceTest, SameSeedSameOrder)
{
    // Seeding 42 inside the lambda makes both calls draw the same sequence.
    const auto draw = [] {
        lx::Random::seed(42);
        TDice dice;
        dice.SetRange(10, 19);
        QList<int> order;
        for (int k = 0; k < 10; ++k)
            order.append(dice.GetRandom());
        return order;
    };
    const QList<int> first = draw();
    EXPECT_EQ(first, draw());
    // Ten draws over the ten values 10 to 19 are all distinct.
    EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 10u);
}

TEST(DiceTest, ResetStartsANewRound)
{
    TDice dice;
    dice.SetRange(0, 1);
    dice.GetRandom();
    // Reset empties the count of the round.
    dice.Reset();
    EXPECT_EQ(dice.GetTotalList(), 0);
}

TEST(DiceTest, RejectsEmptyRanges)
{
    TDice dice;
    // Drawing before SetRange throws a logic_error.
    EXPECT_THROW(dice.GetRandom(), std::logic_error);
    EXPECT_THROW(dice.SetRange(5, 4), std::invalid_argument);
    // 0 to 65535 is 65536 values and is refused, while 1 to 65535, one value fewer, is accepted; a
    // reversed range is refused as well.
    EXPECT_THROW(dice.SetRange(0, 65535), std::invalid_argument);
    EXPECT_NO_THROW(dice.SetRange(1, 65535));
}

} // namespace
