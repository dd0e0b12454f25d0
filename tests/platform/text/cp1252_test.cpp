/*
 * Tests the Windows-1252 codec in lx::cp1252. It covers decoding and encoding single bytes and
 * whole strings, the substitution of characters outside the code page, and the file helpers that
 * write CR LF and read any line end. Table rows are named by their byte in hex through NamedBy.
 */
#include "platform/text/cp1252.h"
#include "tests/support/rowname.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx;

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray all;
    // All 256 byte values, so every byte, including the undefined ones, must decode to one
    // character and encode back.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = cp1252::decode(all);
    // One character per byte: nothing is dropped or expanded.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp1252::encode(text), all);
    EXPECT_TRUE(cp1252::canEncode(text));
}

struct CharRow
{
    unsigned char byte;
    char16_t unicode;
};

void PrintTo(const CharRow &row, std::ostream *os)
{
    *os << "0x" << std::hex << int(row.byte);
}

class Cp1252Chars : public ::testing::TestWithParam<CharRow> {};

TEST_P(Cp1252Chars, MapsBothWays)
{
    const CharRow row = GetParam();
    const QString text = cp1252::decode(QByteArray(1, static_cast<char>(row.byte)));
    EXPECT_EQ(text.at(0).unicode(), row.unicode);
    EXPECT_EQ(static_cast<unsigned char>(cp1252::encode(QString(QChar(row.unicode))).at(0)), row.byte);
}

// 0x81 is undefined in Windows-1252; the row expects it to map to U+0081, so the round trip still
// holds.
INSTANTIATE_TEST_SUITE_P(Table, Cp1252Chars, ::testing::Values(
    CharRow{0x41, u'A'}, CharRow{0x80, u'\u20AC'}, CharRow{0x85, u'\u2026'},
    CharRow{0x8A, u'\u0160'}, CharRow{0x81, u'\u0081'}, CharRow{0x93, u'\u201C'},
    CharRow{0x9F, u'\u0178'}, CharRow{0xE9, u'\u00E9'}, CharRow{0xEB, u'\u00EB'},
    CharRow{0xEF, u'\u00EF'}, CharRow{0xFF, u'\u00FF'}),
    lx::test::NamedBy([](const CharRow &r) { return u"0x%1"_s.arg(r.byte, 2, 16, u'0'); }));

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    const QString text = u"a\u0151b\u4E2D"_s; // ő and a CJK character
    EXPECT_FALSE(cp1252::canEncode(text));
    // Each unencodable character becomes one '?', and canEncode reports false beforehand.
    EXPECT_EQ(cp1252::encode(text), QByteArray("a?b?"));
}

TEST(Cp1252, LinesAreWrittenWithCrLfAndReadFromAnyLineEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"lijst.txt"_s);
    ASSERT_TRUE(cp1252::writeLines(path, {u"één"_s, u""_s, u"café"_s}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // é is byte 0xE9, and every line, the last one included, ends in CR LF.
    EXPECT_EQ(file.readAll(), QByteArray("\xE9\xE9n\r\n\r\ncaf\xE9\r\n"));
    file.close();

    QStringList lines;
    ASSERT_TRUE(cp1252::readLines(path, lines));
    EXPECT_EQ(lines, (QStringList{u"één"_s, u""_s, u"café"_s}));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Mixed line ends, LF, CR and CR LF, and none at the end: each one ends a line, and CR LF
    // counts once.
    file.write("a\nb\rc\r\nd");
    file.close();
    // The list from the previous read is replaced, not appended to.
    ASSERT_TRUE(cp1252::readLines(path, lines));
    EXPECT_EQ(lines, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
}

TEST(Cp1252, MissingFileAndUnwritablePathReportFailure)
{
    QTemporaryDir dir;
    QStringList lines{u"blijft"_s};
    EXPECT_FALSE(cp1252::readLines(dir.filePath(u"bestaat-niet.txt"_s), lines));
    // A failed read leaves the list as it was.
    EXPECT_EQ(lines, QStringList{u"blijft"_s});

    QString error;
    // Fails when the folder does not exist; no folders are created.
    EXPECT_FALSE(cp1252::writeText(dir.filePath(u"geen/map/hier.txt"_s), u"x"_s, &error));
    EXPECT_TRUE(error.contains(u"niet schrijven"_s)) << error.toStdString();
}
