#include "utilities/manager/edexfiles.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Zandor::Edex;

namespace {

const QString Data = QStringLiteral(LX_TEST_DATA_DIR);
const QDate Today(2026, 12, 14);

// A pupil line in fixed columns; a shorter line stops where the fields given end.
QString pupilLine(const QString &last, const QString &particle, const QString &first, const QString &born,
                  const QString &code, const QString &street = {}, const QString &number = {})
{
    QString line = last.leftJustified(40, u' ') + particle.leftJustified(10, u' ') + first.leftJustified(20, u' ')
                   + born.leftJustified(8, u' ') + QString(7, u' ') + code.leftJustified(5, u' ');
    if (!street.isEmpty() || !number.isEmpty())
        line += street.leftJustified(40, u' ') + number.leftJustified(10, u' ');
    return line;
}

struct DateRow
{
    const char *name;
    QString text;
    bool ok;
    QDate expected;
};

class BornDate : public ::testing::TestWithParam<DateRow>
{};

TEST_P(BornDate, IsReadByItsFixedOrder)
{
    const DateRow &r = GetParam();
    QDate date;
    EXPECT_EQ(ParseBornDate(r.text, Today, &date), r.ok);
    EXPECT_EQ(date, r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BornDate,
    ::testing::Values(DateRow{"EightDigits", u"12032016"_s, true, QDate(2016, 3, 12)},
                      DateRow{"Slashes", u"3/11/2012"_s, true, QDate(2012, 11, 3)},
                      DateRow{"Dashes", u"1-7-2016"_s, true, QDate(2016, 7, 1)},
                      DateRow{"Dots", u"01.07.2016"_s, true, QDate(2016, 7, 1)},
                      DateRow{"TwoDigitYearOfThisCentury", u"1-7-12"_s, true, QDate(2012, 7, 1)},
                      DateRow{"SixDigitsTwoDigitYear", u"010215"_s, true, QDate(2015, 2, 1)},
                      DateRow{"TwoDigitYearAheadIsLastCentury", u"1-1-85"_s, true, QDate(1985, 1, 1)},
                      DateRow{"TwoDigitYearLaterThisYearIsLastCentury", u"31-12-26"_s, true, QDate(1926, 12, 31)},
                      DateRow{"TwoDigitYearEarlierThisYear", u"13-12-26"_s, true, QDate(2026, 12, 13)},
                      DateRow{"Blank", u"        "_s, true, QDate()},
                      DateRow{"OnlySeparators", u"--"_s, true, QDate()},
                      DateRow{"NoSuchDay", u"31022016"_s, false, QDate()},
                      DateRow{"Letters", u"12mrt16"_s, false, QDate()},
                      DateRow{"TwoParts", u"12-2016"_s, false, QDate()}),
    [](const auto &info) { return std::string(info.param.name); });

struct LineRow
{
    const char *name;
    QString line;
    QString display;
    QString first, particle, last, address;
    QDate born;
};

class PupilLine : public ::testing::TestWithParam<LineRow>
{};

TEST_P(PupilLine, GivesItsFieldsAndItsListName)
{
    const LineRow &r = GetParam();
    EXPECT_EQ(EdexDisplayName(r.line), r.display);
    QString error;
    const auto pupil = ParsePupilLine(r.line, 1, Today, &error);
    ASSERT_TRUE(pupil) << error.toStdString();
    EXPECT_EQ(pupil->FirstName, r.first);
    EXPECT_EQ(pupil->InBetween, r.particle);
    EXPECT_EQ(pupil->LastName, r.last);
    EXPECT_EQ(pupil->Address, r.address);
    EXPECT_EQ(pupil->BornDate, r.born);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PupilLine,
    ::testing::Values(
        LineRow{"NoParticle", pupilLine(u"Smit"_s, {}, u"Jan"_s, u"12032016"_s, u"8A"_s, u"Dorpsstraat"_s, u"12"_s),
                u"Jan Smit "_s, u"Jan"_s, {}, u"Smit"_s, u"Dorpsstraat12"_s, QDate(2016, 3, 12)},
        LineRow{"ParticleAndAccents", pupilLine(u"Brouwer"_s, u"van"_s, u"Renée"_s, u"3/11/12"_s, u"8A"_s),
                u"Renée van Brouwer "_s, u"Renée"_s, u"van"_s, u"Brouwer"_s, {}, QDate(2012, 11, 3)},
        LineRow{"BlankFirstName", pupilLine(u"Kok"_s, {}, {}, {}, u"3"_s), u"Kok "_s, {}, {}, u"Kok"_s, {}, QDate()},
        LineRow{"CutInsideTheFirstName", u"Dijk"_s.leftJustified(40, u' ') + u"van       Lo"_s, u"Lo van Dijk "_s, u"Lo"_s,
                u"van"_s, u"Dijk"_s, {}, QDate()},
        LineRow{"OnlyALastName", u"Visser"_s, u"Visser"_s, {}, {}, u"Visser"_s, {}, QDate()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EdexLines, AWrongDateAnywhereStopsTheWholeGroupAndNamesThePupil)
{
    const QStringList lines{pupilLine(u"Smit"_s, {}, u"Jan"_s, u"12032016"_s, u"8A"_s),
                            pupilLine(u"Bos"_s, {}, u"Eva"_s, u"31022016"_s, u"8A"_s)};
    QString error;
    EXPECT_FALSE(ParsePupilLines(lines, Today, &error));
    EXPECT_TRUE(error.contains(u"Eva Bos"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"31022016"_s));
    EXPECT_TRUE(error.contains(u"niets"_s));
}

TEST(EdexFolder, ReadsWindows1252AndKeepsSameNamedGroupsApart)
{
    QStringList errors;
    const TEdexFiles files = ReadFolder(Data + u"/school"_s, &errors);
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(files.GroupLines.size(), 3);
    EXPECT_EQ(GroupChoiceTexts(files.GroupLines), (QStringList{u"Groep 3"_s, u"Groep 8 (8A)"_s, u"Groep 8 (8B)"_s}));
    const QStringList eightB = PupilLinesOf(files, GroupCode(files.GroupLines.at(2)));
    ASSERT_EQ(eightB.size(), 2);
    EXPECT_EQ(EdexDisplayName(eightB.at(0)), u"Loïs van Dijk "_s);
    EXPECT_EQ(PupilLinesOf(files, u"3"_s).size(), 1) << "a line cut before its group code belongs to no group";
}

TEST(EdexFolder, WithoutGroupsTheGroupsAreThePupilsCodes)
{
    QStringList errors;
    const TEdexFiles files = ReadFolder(Data + u"/onlypupils"_s, &errors);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(GroupChoiceTexts(files.GroupLines), (QStringList{u"5A"_s, u"5B"_s}));
    EXPECT_EQ(PupilLinesOf(files, u"5B"_s).size(), 2);
}

TEST(EdexFolder, MissingFilesAreNamedInTheMessages)
{
    QStringList errors;
    const TEdexFiles files = ReadFolder(Data + u"/nothing-here"_s, &errors);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors.at(0).startsWith(u"Ik kan het edex-leerlingenbestand ("_s));
    EXPECT_TRUE(errors.at(0).endsWith(u"edexll.txt) niet openen."_s));
    EXPECT_TRUE(errors.at(1).startsWith(u"Ik kan het edex-groepenbestand ("_s));
    EXPECT_TRUE(files.GroupLines.isEmpty());
}

} // namespace
