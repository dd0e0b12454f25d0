/*
 * Tests the report helpers that need no database: the rule that decides whether a group's report
 * is due, the rewrite of RTF underline-off words, the mail subject and the HTML mail body built
 * from RTF, the list of a pupil's recent difficult words, and recognising dictation exercises by
 * name. Each area is a parameterised suite whose rows hold inputs and the expected answer. Every
 * row carries a name that becomes the test name and is also what a failure message prints.
 */
#include "foundation/reports/duereports.h"
#include "foundation/reports/resultrules.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// 2026-03-01 is a Sunday.
QDate day(int d)
{
    // All dates fall in March 2026, so a row gives only the day. With the 1st a Sunday, day 8 is a
    // Sunday and day 9 a Monday.
    return QDate(2026, 3, d);
}

// One schedule case. Its fields are filled in declaration order by aggregate initialisation, so
// the address default applies to every row that gives no eighth value.
struct DueRow
{
    const char *name;
    int frequency;
    int period;
    int lastSentDay;   // 0: never sent; else the day of March 2026
    int today;         // day of March 2026
    bool hasPupils;
    bool due;
    const char *address = "juf@school.nl";
};

// Googletest calls this to print a parameter, so a failure shows the row's name rather than a dump
// of its bytes.
void PrintTo(const DueRow &row, std::ostream *os) { *os << row.name; }

class DueRule : public ::testing::TestWithParam<DueRow>
{};

TEST_P(DueRule, DecidesWhetherTheReportGoesOut)
{
    const DueRow &row = GetParam();
    Reports::TReportSchedule schedule;
    schedule.eMailAddress = QString::fromUtf8(row.address);
    schedule.frequency = row.frequency;
    schedule.period = row.period;
    // When lastSentDay is 0, lastSent keeps its default value, and that default is what these rows
    // treat as never sent.
    if (row.lastSentDay > 0)
        schedule.lastSent = day(row.lastSentDay);
    // Worked rows: frequency 2 with period 2, sent on the 1st, is due on the 15th (14 days later)
    // but not on the 14th. Period 3 sent on the 1st is due on the 31st. Period 5 is due only on
    // day 9, a Monday, and not twice on one Monday. Period 4 sent on the 1st is already due on the
    // 9th, eight days later, but only if there are pupils. A last-sent date five days in the
    // future still yields due.
    EXPECT_EQ(Reports::IsReportDue(schedule, day(row.today), row.hasPupils), row.due);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, DueRule,
    ::testing::Values(
        DueRow{"NeverSentFortnightlyDaysIsDueAtOnce", 14, 1, 0, 4, true, true},
        DueRow{"NeverSentWithoutPupilsWaits", 14, 1, 0, 4, false, false},
        DueRow{"TwoWeeksAfterFourteenDays", 2, 2, 1, 15, true, true},
        DueRow{"TwoWeeksNotAfterThirteenDays", 2, 2, 1, 14, true, false},
        DueRow{"MonthlyWithoutPupilsNever", 1, 3, 0, 4, false, false},
        DueRow{"MonthlyAfterThirtyDays", 1, 3, 1, 31, true, true},
        DueRow{"MondayDueOnMonday", 1, 5, 6, 9, true, true},
        DueRow{"MondayNotOnSunday", 1, 5, 6, 8, true, false},
        DueRow{"MondayNotTwiceOnOneMonday", 1, 5, 9, 9, true, false},
        DueRow{"MondayWithoutPupilsStillOnMonday", 1, 5, 6, 9, false, true},
        DueRow{"SundayDueOnSunday", 1, 4, 2, 8, true, true},
        DueRow{"SundayMailedOnMondayAfterAWeek", 1, 4, 1, 9, true, true},
        DueRow{"SundayNotOnMondayWithinAWeek", 1, 4, 3, 9, true, false},
        DueRow{"AfterAWeekWithoutPupilsWaitsForItsDay", 1, 4, 1, 9, false, false},
        DueRow{"FrequencyZeroNever", 0, 1, 0, 4, true, false},
        DueRow{"NegativeFrequencyNever", -1, 2, 0, 4, true, false},
        DueRow{"NoAddressNever", 1, 1, 0, 4, true, false, ""},
        DueRow{"UnsetPeriodAfterAWeek", 1, 0, 1, 9, true, true},
        DueRow{"LastSentInTheFutureCountsItsDistance", 1, 1, 9, 4, true, true}),
    lx::test::RowName());

struct MailTextRow
{
    const char *name;
    QString rtf;
    QString expected;
};

void PrintTo(const MailTextRow &row, std::ostream *os) { *os << row.name; }

class NoneRewrite : public ::testing::TestWithParam<MailTextRow>
{};

TEST_P(NoneRewrite, TouchesOnlyControlWords)
{
    EXPECT_EQ(Reports::RewriteNoneControlWords(GetParam().rtf), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NoneRewrite,
    ::testing::Values(MailTextRow{"UnderlineOff", u"{\\ul Sanne\\ulnone  kan}"_s, u"{\\ul Sanne\\ul0  kan}"_s},
                      MailTextRow{"WordNoneInText", u"none of none\\par"_s, u"none of none\\par"_s},
                      MailTextRow{"EscapedBackslash", u"a\\\\ulnone b"_s, u"a\\\\ulnone b"_s},
                      MailTextRow{"ControlWordNone", u"\\none x"_s, u"\\none x"_s},
                      MailTextRow{"HexEscape", u"\\'e9none"_s, u"\\'e9none"_s}),
    [](const ::testing::TestParamInfo<MailTextRow> &info) { return std::string(info.param.name); });

TEST(MailText, SubjectStaysOnOneLine)
{
    // The CR LF pair is expected to collapse into a single space, so the subject stays one header
    // line and the Bcc text remains part of the subject.
    EXPECT_EQ(Reports::MailSubject(u"Groep 7"_s), u"Rapportage Lexvane - groep Groep 7"_s);
    EXPECT_EQ(Reports::MailSubject(u"Groep 7\r\nBcc: iedereen@school.nl"_s),
              u"Rapportage Lexvane - groep Groep 7 Bcc: iedereen@school.nl"_s);
}

TEST(MailText, PupilTextIsEscapedAndTheWordTableBecomesHtml)
{
    // The text mixes a pupil name containing HTML-special characters with escape markup that must
    // become a one-row table.
    const QString rtf = u"{\\rtf1\\ansi {\\ul Fenna <Klein> & none\\ulnone}\\par "
                        u"\\'02\\'05\\'0Ehond (hont: 2)\\'0F\\'0E\\tab \\'0F\\'06\\'03\\par}"_s;
    const QString html = Reports::MailHtmlFromRtf(rtf);
    EXPECT_TRUE(html.startsWith(u"<html>\r\n<font face=\"Arial\" size=\"2\">\r\n"_s)) << html.toStdString();
    EXPECT_TRUE(html.endsWith(u"\r\n</html>"_s));
    EXPECT_TRUE(html.contains(u"<U>Fenna &lt;Klein&gt; &amp; none</U>"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"<table><tr><td><font face=\"Arial\" size=\"2\">hond (hont: 2)</td>"_s))
        << html.toStdString();
    EXPECT_TRUE(html.contains(u"</tr></table>"_s));
}

struct WordsRow
{
    const char *name;
    QString personalWords;
    // Only the word fields are compared, so the order of the list is part of the expectation.
    QStringList words; // most mistakes first
};

void PrintTo(const WordsRow &row, std::ostream *os) { *os << row.name; }

class DifficultWords : public ::testing::TestWithParam<WordsRow>
{};

// Today is 29-3-2026: 28 days back is 1-3-2026.
TEST_P(DifficultWords, KeepsTheRecentReadableLines)
{
    QStringList words;
    // The lines use | as separator: count, word, day-month-year date, misspelling, count.
    for (const Reports::TDifficultWord &w : Reports::CurrentDifficultWords(GetParam().personalWords, day(29)))
        words << w.word;
    EXPECT_EQ(words, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DifficultWords,
    ::testing::Values(
        WordsRow{"TwentyEightDaysStays", u"1|hond|1-3-2026|hont|1|\r\n"_s, {u"hond"_s}},
        WordsRow{"TwentyNineDaysGoes", u"1|hond|28-2-2026|hont|1|\r\n"_s, {}},
        WordsRow{"MostMistakesFirst", u"1|a|29-3-2026|x|1|\r\n3|b|29-3-2026|x|1|\r\n2|c|29-3-2026|x|1|\r\n"_s,
                 {u"b"_s, u"c"_s, u"a"_s}},
        WordsRow{"MalformedLinesAreSkipped",
                 u"1|hond|32-13-2026|hont|1|\r\nkapot\r\nx|boom|29-3-2026|bom|1|\r\n2|raam|29-3-2026|ram|1|\r\n"_s,
                 {u"raam"_s}},
        WordsRow{"Empty", QString(), {}}),
    [](const ::testing::TestParamInfo<WordsRow> &info) { return std::string(info.param.name); });

} // namespace

namespace {

struct DictationRow
{
    QString exerciseName;
    bool dictation;
};

class DictationName : public testing::TestWithParam<DictationRow>
{
};

TEST_P(DictationName, IsKnownByItsNameInAnyCase)
{
    // The rows expect the phrase typ het woord to be found in any letter case. A double blank or a
    // shortened word does not match, and an empty name is not a dictation.
    EXPECT_EQ(Reports::IsDictation(GetParam().exerciseName), GetParam().dictation)
        << GetParam().exerciseName.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, DictationName,
                         testing::Values(DictationRow{u"8. Typ het woord dat de juffrouw zegt"_s, true},
                                         DictationRow{u"TYP HET WOORD"_s, true},
                                         DictationRow{u"typ het woord"_s, true},
                                         DictationRow{u"Typ het  woord"_s, false},
                                         DictationRow{u"Typ het woor"_s, false},
                                         DictationRow{u"3. Vul de letter in"_s, false},
                                         DictationRow{QString(), false}),
    lx::test::NamedBy([](const DictationRow &r) {
        // Spells out the double blank so that row's generated name cannot read the same as the
        // single-blank row's.
        return QString(r.exerciseName).replace(u"  "_s, u" two blanks "_s);
    }));

} // namespace
