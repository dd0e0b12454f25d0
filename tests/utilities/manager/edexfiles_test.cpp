/*
 * Tests the edex reader. Born dates are parsed against a fixed today, and pupil lines in fixed
 * columns are built by pupilLine and given to ParsePupilLine and EdexDisplayName. A whole group is
 * refused for one bad date. ReadFolder is run on prepared data folders and on temporary folders
 * written in several encodings or with damaged bytes. Each parameterised suite takes its rows from
 * a struct whose name field labels the case.
 */
#include "utilities/manager/edexfiles.h"

#include "platform/text/cp1252.h"
#include "tests/support/rowname.h"

#include <QDate>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Zandor::Edex;

namespace {

const QString Data = QStringLiteral(LX_TEST_DATA_DIR);
// A fixed today keeps the two-digit-year cases stable: 31-12-26 lies after it and is read as 1926,
// while 13-12-26 lies before it and stays in 2026.
const QDate Today(2026, 12, 14);

// A pupil line in fixed columns; a shorter line stops where the fields given end.
QString pupilLine(const QString &last, const QString &particle, const QString &first, const QString &born,
                  const QString &code, const QString &street = {}, const QString &number = {})
{
    // The widths are last name 40, particle 10, first name 20 and born date 8, then 7 blank
    // columns and the code in 5. The code therefore starts at column 85, and a full line with
    // address is 140 columns wide.
    QString line = last.leftJustified(40, u' ') + particle.leftJustified(10, u' ') + first.leftJustified(20, u' ')
                   + born.leftJustified(8, u' ') + QString(7, u' ') + code.leftJustified(5, u' ');
    // The address columns are added only when street or number is given, so other lines end after
    // the code. A missing street is still padded to 40 columns.
    if (!street.isEmpty() || !number.isEmpty())
        line += street.leftJustified(40, u' ') + number.leftJustified(10, u' ');
    return line;
}

// The ok field is the expected return value. The expected field is the date expected in the out
// parameter, a null QDate where none should be set.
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
    // The date starts null, so rows expecting QDate() check that blank and failing texts leave no
    // date behind.
    QDate date;
    EXPECT_EQ(ParseBornDate(r.text, Today, &date), r.ok);
    EXPECT_EQ(date, r.expected);
}

// The digits are read as day, month, year, so 3/11/2012 is 3 November. A two-digit year goes to
// this century unless that date falls after Today: 1-7-12 gives 2012, but 1-1-85 gives 1985. Blank
// text and only separators succeed without a date. An impossible day, letters, or only two parts
// fail.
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
    lx::test::RowName());

// The display field is the expected EdexDisplayName. The address field is street and number joined
// by one space, or whichever of them is given.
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
    // Every row must parse; on failure its error text is printed.
    const auto pupil = ParsePupilLine(r.line, 1, Today, &error);
    ASSERT_TRUE(pupil) << error.toStdString();
    EXPECT_EQ(pupil->FirstName, r.first);
    EXPECT_EQ(pupil->InBetween, r.particle);
    EXPECT_EQ(pupil->LastName, r.last);
    EXPECT_EQ(pupil->Address, r.address);
    EXPECT_EQ(pupil->BornDate, r.born);
}

// The display name is first name, particle and last name, each followed by a space, so a blank
// first name gives "Kok ". A line cut inside the first-name field still yields "Lo". A line
// holding only a last name gets no trailing space.
INSTANTIATE_TEST_SUITE_P(
    Lines, PupilLine,
    ::testing::Values(
        LineRow{"NoParticle", pupilLine(u"Smit"_s, {}, u"Jan"_s, u"12032016"_s, u"8A"_s, u"Dorpsstraat"_s, u"12"_s),
                u"Jan Smit "_s, u"Jan"_s, {}, u"Smit"_s, u"Dorpsstraat 12"_s, QDate(2016, 3, 12)},
        LineRow{"StreetWithoutNumber", pupilLine(u"Smit"_s, {}, u"Jan"_s, {}, u"8A"_s, u"Dorpsstraat"_s, {}),
                u"Jan Smit "_s, u"Jan"_s, {}, u"Smit"_s, u"Dorpsstraat"_s, QDate()},
        LineRow{"NumberWithoutStreet", pupilLine(u"Smit"_s, {}, u"Jan"_s, {}, u"8A"_s, {}, u"12a"_s),
                u"Jan Smit "_s, u"Jan"_s, {}, u"Smit"_s, u"12a"_s, QDate()},
        LineRow{"ParticleAndAccents", pupilLine(u"Brouwer"_s, u"van"_s, u"Renée"_s, u"3/11/12"_s, u"8A"_s),
                u"Renée van Brouwer "_s, u"Renée"_s, u"van"_s, u"Brouwer"_s, {}, QDate(2012, 11, 3)},
        LineRow{"BlankFirstName", pupilLine(u"Kok"_s, {}, {}, {}, u"3"_s), u"Kok "_s, {}, {}, u"Kok"_s, {}, QDate()},
        LineRow{"CutInsideTheFirstName", u"Dijk"_s.leftJustified(40, u' ') + u"van       Lo"_s, u"Lo van Dijk "_s, u"Lo"_s,
                u"van"_s, u"Dijk"_s, {}, QDate()},
        LineRow{"OnlyALastName", u"Visser"_s, u"Visser"_s, {}, {}, u"Visser"_s, {}, QDate()}),
    lx::test::RowName());

// The second line's date, 31022016, has no such day, so the whole list is refused. The error names
// that pupil first name first and quotes the date as written.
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

// The school data has two groups named Groep 8; the choices tell them apart by adding their codes.
// The third group line's code selects two pupils of 8B.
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

// Without a group file, the group choices are the distinct codes found in the pupil lines.
TEST(EdexFolder, WithoutGroupsTheGroupsAreThePupilsCodes)
{
    QStringList errors;
    const TEdexFiles files = ReadFolder(Data + u"/onlypupils"_s, &errors);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(GroupChoiceTexts(files.GroupLines), (QStringList{u"5A"_s, u"5B"_s}));
    EXPECT_EQ(PupilLinesOf(files, u"5B"_s).size(), 2);
}

// The same two files as each encoding writes them; what is read is the same names.
struct EncodingRow
{
    const char *name;
    QByteArray bom;
    const char *codec; // QStringConverter name; empty: Windows-1252
};

// gtest prints this name for the parameter in test names and failure messages instead of its raw
// bytes.
void PrintTo(const EncodingRow &row, std::ostream *out) { *out << row.name; }

class EdexEncoding : public ::testing::TestWithParam<EncodingRow> {};

// An empty codec name selects the Windows-1252 encoder. Otherwise the mark, if any, is put before
// the encoded text, so rows without a mark leave the reader to recognise the encoding alone.
QByteArray encoded(const EncodingRow &row, const QString &text)
{
    if (!*row.codec)
        return lx::cp1252::encode(text);
    QStringEncoder encoder(row.codec);
    return row.bom + QByteArray(encoder.encode(text));
}

TEST_P(EdexEncoding, IsRecognisedAndGivesTheSameNames)
{
    QTemporaryDir dir;
    // The names hold characters outside ASCII, so a wrong decoding would change them. Lines end in
    // CR LF as in the real files.
    const QString pupils = pupilLine(u"Müller"_s, u"van 't"_s, u"Zoë"_s, u"12032016"_s, u"8A"_s, u"Dorpsstraat"_s, u"12"_s)
                           + u"\r\n"_s;
    // The group name is padded to 31 columns, and the code follows it there.
    const QString groups = u"Groep 8 één"_s.leftJustified(31, u' ') + u"8A\r\n"_s;
    // Both files of a row are written in that row's encoding.
    for (const auto &[name, text] : {std::pair{PupilFileName, pupils}, std::pair{GroupFileName, groups}}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encoded(GetParam(), text));
    }
    QStringList errors;
    const TEdexFiles files = ReadFolder(dir.path(), &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(GroupChoiceTexts(files.GroupLines), QStringList{u"Groep 8 één"_s});
    const QStringList lines = PupilLinesOf(files, u"8A"_s);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(EdexDisplayName(lines.at(0)), u"Zoë van 't Müller "_s);
    QString error;
    const auto pupil = ParsePupilLine(lines.at(0), 1, Today, &error);
    ASSERT_TRUE(pupil) << error.toStdString();
    EXPECT_EQ(pupil->Address, u"Dorpsstraat 12"_s);
}

// These cover Windows-1252, UTF-8 with and without its mark, and UTF-16 in both byte orders with
// and without a mark.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EdexEncoding,
    ::testing::Values(EncodingRow{"Windows1252", {}, ""}, EncodingRow{"Utf8", {}, "UTF-8"},
                      EncodingRow{"Utf8WithMark", "\xEF\xBB\xBF", "UTF-8"},
                      EncodingRow{"Utf16LEWithMark", "\xFF\xFE", "UTF-16LE"},
                      EncodingRow{"Utf16BEWithMark", "\xFE\xFF", "UTF-16BE"},
                      EncodingRow{"Utf16LE", {}, "UTF-16LE"}, EncodingRow{"Utf16BE", {}, "UTF-16BE"}),
    lx::test::RowName());

struct DamagedTextRow
{
    const char *name;
    QByteArray bytes;
};

void PrintTo(const DamagedTextRow &row, std::ostream *out) { *out << row.name; }

class EdexDamagedText : public ::testing::TestWithParam<DamagedTextRow> {};

// Only the pupil file is written. Only the first message is checked, and it must name the pupil
// file and say nothing was taken over.
TEST_P(EdexDamagedText, IsRefusedInDutchAndGivesNoPupils)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(PupilFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().bytes);
    file.close();
    QStringList errors;
    const TEdexFiles files = ReadFolder(dir.path(), &errors);
    EXPECT_TRUE(files.AllPupilLines.isEmpty());
    EXPECT_TRUE(files.GroupLines.isEmpty());
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.at(0).startsWith(u"Het edex-leerlingenbestand ("_s)) << errors.at(0).toStdString();
    EXPECT_TRUE(errors.at(0).endsWith(u"Ik heb er niets uit overgenomen."_s)) << errors.at(0).toStdString();
}

// The rows are UTF-16 with a mark but an odd number of bytes, UTF-8 with an invalid sequence after
// its mark, bytes containing NULs, and text with control characters.
INSTANTIATE_TEST_SUITE_P(
    Texts, EdexDamagedText,
    ::testing::Values(DamagedTextRow{"Utf16CutInAChar", QByteArray("\xFF\xFEG\0r\0o", 7)},
                      DamagedTextRow{"BrokenUtf8AfterItsMark", QByteArray("\xEF\xBB\xBFM\xC3\x28ller\r\n")},
                      DamagedTextRow{"Binary", QByteArray("PK\x03\x04\0\0\x14\0", 8)},
                      DamagedTextRow{"ControlCharacters", QByteArray("Smit\x01\x02\x03\r\n")}),
    lx::test::RowName());

// A missing folder gives exactly two messages: first the pupil file, named as edexll.txt, then the
// group file. No groups are returned.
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
