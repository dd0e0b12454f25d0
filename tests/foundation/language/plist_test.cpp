/*
 * Tests TPList, a list of pipe-separated records (error count, word, date, answers, times
 * offered). AddWord merges a repeated word into its line and drops lines more than 28 days old.
 * Dates come from lx::Clock, which the fixture fixes at 7 March 2011 so the expected lines are
 * exact. The global DoSavePWords is set on for each test and restored afterwards.
 */
#include "foundation/language/plist.h"
#include "foundation/settings/settings.h"
#include "platform/base/clock.h"

#include "tests/foundation/language/printers.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lx::Clock::setFixed(QDateTime(QDate(2011, 3, 7), QTime(14, 30)));
        // DoSavePWords is global, so it is saved here and restored in TearDown to stop one test
        // changing another.
        savedFlag = DoSavePWords;
        DoSavePWords = true;
    }
    void TearDown() override
    {
        DoSavePWords = savedFlag;
        // An empty source puts the default clock back.
        lx::Clock::setSource({});
    }
    static QString DaysAgo(int days)
    {
        // Gives a date the given number of days before the fixed day, written the way TPList
        // writes it.
        return TPList::DateText(QDate(2011, 3, 7).addDays(-days));
    }

    bool savedFlag = true;
    TPList list;
};

TEST_F(PListTest, SameWordTwiceIsOneLine)
{
    EXPECT_EQ(list.Schema(), u"ErrorCount|WordStr|Date|AnswerStr|CAangeboden|"_s);
    list.AddWord(u"huis"_s, u"hius"_s);
    EXPECT_EQ(list, QStringList{u"1|huis|7-3-2011|hius|1|"_s});
    list.AddWord(u"HUIS"_s, u"huiz"_s);
    // The word matches regardless of case and keeps its first spelling; both counts rise, and
    // answers are joined with ", ".
    EXPECT_EQ(list, QStringList{u"2|huis|7-3-2011|hius, huiz|2|"_s});
}

TEST_F(PListTest, EmptyAnswerIsReplacedNotJoined)
{
    // An empty answer field takes the new answer with no leading ", ".
    list.SetText(u"1|huis|7-3-2011||1|\r\n"_s);
    list.AddWord(u"huis"_s, u"hœs"_s);
    EXPECT_EQ(list.at(0), u"2|huis|7-3-2011|hœs|2|"_s);
}

struct RecordedRow
{
    QString item;
    QString recorded;
};

void PrintTo(const RecordedRow &row, std::ostream *os)
{
    *os << row.item.toStdString();
}

class PListRecordedWordTest : public ::testing::TestWithParam<RecordedRow>
{
};

// The rows show that only the first bracketed pair is dropped, that an unmatched bracket stays,
// and that double blanks collapse to one.
TEST_P(PListRecordedWordTest, BracketsAndDoubleBlanks)
{
    EXPECT_EQ(TPList::RecordedWord(GetParam().item), GetParam().recorded);
}

INSTANTIATE_TEST_SUITE_P(Rows, PListRecordedWordTest,
    ::testing::Values(RecordedRow{u"ko[e]k"_s, u"kok"_s}, RecordedRow{u"de [hond]  blaft"_s, u"de blaft"_s},
                      RecordedRow{u"[a] en [b]"_s, u" en [b]"_s}, RecordedRow{u"koe]k"_s, u"koe]k"_s},
                      RecordedRow{u"ko[ek"_s, u"ko[ek"_s}, RecordedRow{u"een  twee"_s, u"een twee"_s}),
    lx::test::NamedBy(&RecordedRow::item));

TEST_F(PListTest, BracketedPartIsDropped)
{
    list.AddWord(u"ko[e]k"_s, u"kook"_s);
    EXPECT_EQ(list.GetValueAsString(u"WordStr"_s), u"kok"_s);
}

struct AgeRow
{
    int daysAgo;
    bool stays;
};

void PrintTo(const AgeRow &row, std::ostream *os)
{
    *os << row.daysAgo << " days";
}

class PListAgeTest : public PListTest, public ::testing::WithParamInterface<AgeRow>
{
};

// Ageing runs at the next AddWord: 28 days stays and 29 goes, while a future date stays.
TEST_P(PListAgeTest, OldWordsDropAtTheNextWrongAnswer)
{
    list.SetText(u"4|oud|%1|x|4|\r\n"_s.arg(DaysAgo(GetParam().daysAgo)));
    list.AddWord(u"nieuw"_s, u"nieu"_s);
    EXPECT_EQ(list.size(), GetParam().stays ? 2 : 1);
    EXPECT_EQ(list.last(), u"1|nieuw|7-3-2011|nieu|1|"_s);
}

INSTANTIATE_TEST_SUITE_P(Rows, PListAgeTest,
    ::testing::Values(AgeRow{0, true}, AgeRow{27, true}, AgeRow{28, true}, AgeRow{29, false},
                      AgeRow{400, false}, AgeRow{-3, true}),
    lx::test::NamedBy([](const AgeRow &r) { return u"%1 days ago"_s.arg(r.daysAgo); }));

// With recording off, no line is added, yet the 29-day line is still dropped.
TEST_F(PListTest, RecordingOffStillAges)
{
    DoSavePWords = false;
    list.SetText(u"1|oud|%1|x|1|\r\n1|jong|%2|y|1|\r\n"_s.arg(DaysAgo(29), DaysAgo(2)));
    list.AddWord(u"nieuw"_s, u"nieu"_s);
    EXPECT_EQ(list, QStringList{u"1|jong|%1|y|1|"_s.arg(DaysAgo(2))});
}

// Unreadable or impossible dates and a line missing its date are stamped with today, while the
// 40-day line is dropped.
TEST_F(PListTest, UnreadableDateDoesNotBreakTheList)
{
    list.SetText(u"1|kapot|gisteren|x|1|\r\n1|oud|%1|y|1|\r\n2|raar|31-2-2011|z|2|\r\n1|kort|\r\n"_s
                     .arg(DaysAgo(40)));
    EXPECT_NO_THROW(list.AddWord(u"kapot"_s, u"kappot"_s));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0), u"2|kapot|7-3-2011|x, kappot|2|"_s);
    EXPECT_EQ(list.at(1), u"2|raar|7-3-2011|z|2|"_s);
    EXPECT_EQ(list.at(2), u"1|kort|7-3-2011"_s);
    // The stamped lines now age like any other.
    lx::Clock::setFixed(QDateTime(QDate(2011, 4, 4), QTime(9, 0)));
    // 4 April is 28 days after 7 March (24 days left in March plus 4), so all three lines stay; on
    // 5 April, 29 days, all of them go.
    list.RemoveOldWords();
    EXPECT_EQ(list.size(), 3);
    lx::Clock::setFixed(QDateTime(QDate(2011, 4, 5), QTime(9, 0)));
    list.RemoveOldWords();
    EXPECT_EQ(list.size(), 0);
}

TEST_F(PListTest, TypedSeparatorsStayInTheirField)
{
    // A pipe in an answer becomes "/" and the line break becomes a blank, so the record keeps its
    // five fields.
    list.AddWord(u"huis"_s, u"hu|is\r\n"_s);
    list.AddWord(u"huis"_s, u"\"huis"_s);
    EXPECT_EQ(list, QStringList{u"2|huis|7-3-2011|hu/is , \"huis|2|"_s});
    list.AddWord(u"kat"_s, u"  \"kat"_s);
    // A double quote at the start of a new answer, after its blanks, is stored as a single quote.
    EXPECT_EQ(list.last(), u"1|kat|7-3-2011|  'kat|1|"_s);
    // A pipe in the word is stored as "/", and the second call still finds that line.
    list.AddWord(u"a|b"_s, u"ab"_s);
    list.AddWord(u"a|b"_s, u"ab"_s);
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(list.last(), u"2|a/b|7-3-2011|ab, ab|2|"_s);
}

TEST_F(PListTest, DeleteWord)
{
    list.AddWord(u"huis"_s, u"hius"_s);
    list.AddWord(u"boom"_s, u"bom"_s);
    // Deleting ignores case, and an unknown word leaves the list as it was.
    list.DeleteWord(u"HUIS"_s);
    EXPECT_EQ(list, QStringList{u"1|boom|7-3-2011|bom|1|"_s});
    list.DeleteWord(u"kat"_s);
    EXPECT_EQ(list.size(), 1);
}

TEST(PListDateTest, DatesWithoutLeadingZeros)
{
    // Dates are written without leading zeros; parsing accepts them but rejects dates that are
    // short, non-numeric, impossible or empty.
    EXPECT_EQ(TPList::DateText(QDate(2011, 3, 7)), u"7-3-2011"_s);
    EXPECT_EQ(TPList::ParseDate(u"7-3-2011"_s), QDate(2011, 3, 7));
    EXPECT_EQ(TPList::ParseDate(u"07-03-2011"_s), QDate(2011, 3, 7));
    EXPECT_FALSE(TPList::ParseDate(u"7-3"_s).isValid());
    EXPECT_FALSE(TPList::ParseDate(u"7-x-2011"_s).isValid());
    EXPECT_FALSE(TPList::ParseDate(u"30-2-2011"_s).isValid());
    EXPECT_FALSE(TPList::ParseDate(QString()).isValid());
}

} // namespace
