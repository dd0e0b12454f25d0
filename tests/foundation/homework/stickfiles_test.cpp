/*
 * Tests the files kept in a stick folder: the word list written from syllable-split lines with a
 * one-byte checksum, the results log appended in Windows-1252, the tags on its lines, the identity
 * read from info.ini, and the size limits checked before reading. The fixture writes vowel and
 * consonant phoneme files into a temporary folder and loads them with Fonems::ReadFonemStrings, so
 * units such as oe and ch split as one. TearDown loads from a path that does not exist, so these
 * phoneme files are not the last ones loaded for later tests.
 */
#include "foundation/homework/pupildat.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/language/fonemparser.h"
#include "foundation/language/syllables.h"
#include "tests/support/rowname.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace StickFiles;

namespace {

class StickFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        write(u"vowels.fon"_s, "oe\r\nie\r\n");
        write(u"consonan.fon"_s, "ch\r\nng\r\n");
        Fonems::ReadFonemStrings(m_dir.path());
    }
    void TearDown() override { Fonems::ReadFonemStrings(m_dir.path() + u"/none"_s); }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(StickFolder, WordListLinesSplitIntoSyllablesOrLetterUnitsWithTheirGoldenChecksum)
{
    TSyllables syllables;
    // olifant is split by the table; boek is not in it and splits into letter units, with the
    // loaded oe kept whole.
    syllables.OpenWith({{u"olifant"_s, u"o-li-fant"_s}});
    const QStringList lines =
        WordListLines(u"boek takken olifant\r\nSint_Maarten zingen,"_s, syllables);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{u"b-oe-k"_s, u"tak-ken"_s, u"o-li-fant"_s}));
    // "_" joins the words of one item; punctuation stays with its word.
    EXPECT_EQ(lines.at(3), syllables.Split(u"Sint Maarten"_s));
    EXPECT_EQ(QString(lines.at(4)).remove(u'-'), u"zingen,"_s);

    // Writes 0.txt with CRLF after every line, the last included, and returns the checksum.
    const std::uint8_t checksum = WriteWordList(m_dir.path(), {u"b-oe-k"_s, u"tak-ken"_s});
    EXPECT_EQ(read(u"0.txt"_s), QByteArray("b-oe-k\r\ntak-ken\r\n"));
    // 507 and 683: 251 + 171 = 422, less 256.
    EXPECT_EQ(checksum, 166);
    // Each call replaces 0.txt, so the read below sees only the last list written.
    EXPECT_EQ(WriteWordList(m_dir.path(), {u"boek"_s}), 161);
    EXPECT_EQ(WriteWordList(m_dir.path(), {u"b-oe-k"_s}), 251);
    QStringList back;
    ASSERT_TRUE(ReadWordList(m_dir.path(), back));
    EXPECT_EQ(back, QStringList{u"b-oe-k"_s});
}

TEST_F(StickFolder, ClosedSyllableTableGivesEmptyLines)
{
    TSyllables closed;
    // A table never opened still yields one line per word, each empty.
    EXPECT_EQ(WordListLines(u"boek takken"_s, closed), (QStringList{QString(), QString()}));
}

TEST_F(StickFolder, ResultsAppendedRunAfterRunInWindows1252)
{
    // Each call appends to results.txt instead of overwriting it, and é is written as the single
    // byte e9.
    AppendResults(m_dir.path(), {u"{h}14-12-2026 \"Op en neer\""_s, u"{b}café"_s, u"café"_s, u" "_s});
    AppendResults(m_dir.path(), {u"{w}fout"_s, u" "_s});
    EXPECT_EQ(read(u"results.txt"_s),
              QByteArray("{h}14-12-2026 \"Op en neer\"\r\n{b}caf\xe9\r\ncaf\xe9\r\n \r\n{w}fout\r\n \r\n"));
    QStringList lines;
    ASSERT_TRUE(ReadResults(m_dir.path(), lines));
    // Six lines come back: four from the first run and two from the second.
    EXPECT_EQ(lines.size(), 6);
}

struct TagRow
{
    QString line;
    TResultTag tag;
    QString text;
};

class ResultTags : public ::testing::TestWithParam<TagRow> {};

TEST_P(ResultTags, ParsedAndWrittenBack)
{
    const TResultLine parsed = ParseResultLine(GetParam().line);
    EXPECT_EQ(parsed.Tag, GetParam().tag);
    EXPECT_EQ(parsed.Text, GetParam().text);
    // ResultLine must rebuild the exact input line, so parsing and writing back are inverses on
    // every row, unknown tags included.
    EXPECT_EQ(ResultLine(parsed.Tag, parsed.Text), GetParam().line);
}

// An unknown tag such as {x} is not stripped: that line is Plain and keeps its full text.
INSTANTIATE_TEST_SUITE_P(Lines, ResultTags, ::testing::Values(
    TagRow{u"{h}1-2-2026 \"Zoek het woord\""_s, TResultTag::Heading, u"1-2-2026 \"Zoek het woord\""_s},
    TagRow{u"{b}boek"_s, TResultTag::Asked, u"boek"_s},
    TagRow{u"{w}boek (overgeslagen)"_s, TResultTag::Wrong, u"boek (overgeslagen)"_s},
    TagRow{u"{i}noot"_s, TResultTag::Note, u"noot"_s},
    TagRow{u"boek"_s, TResultTag::Plain, u"boek"_s},
    TagRow{u" "_s, TResultTag::Plain, u" "_s},
    TagRow{u"{x}anders"_s, TResultTag::Plain, u"{x}anders"_s}),
    lx::test::NamedBy([](const TagRow &r) { return r.line.trimmed().isEmpty() ? u"blank"_s : r.line; }));

TEST_F(StickFolder, IdentityFromInfoIni)
{
    // No info.ini gives an empty identity; a Name entry under [Info] gives ProductIdentity.
    EXPECT_EQ(StickIdentity(m_dir.path()), QString());
    write(u"info.ini"_s, "[Info]\r\nName=lexvane\r\n");
    EXPECT_EQ(StickIdentity(m_dir.path()), ProductIdentity);
}

TEST_F(StickFolder, ARunAfterALogCutOffMidLineStartsOnALineOfItsOwn)
{
    // The log ends mid-line without CRLF; the next run must still begin on a fresh line, leaving
    // afgebr a line of its own.
    write(u"results.txt"_s, "{h}oud\r\n{w}afgebr");
    AppendResults(m_dir.path(), {u"{h}nieuw"_s, u" "_s});
    QStringList lines;
    ASSERT_TRUE(ReadResults(m_dir.path(), lines));
    EXPECT_EQ(lines, (QStringList{u"{h}oud"_s, u"{w}afgebr"_s, u"{h}nieuw"_s, u" "_s}));
}

// A stick file larger than its format allows, or a device in its place, is refused with a
// Dutch reason before it is read into memory.
TEST_F(StickFolder, FilesBeyondTheirSizeAreRefusedWithAReason)
{
    // Each file is one byte over its limit.
    write(u"results.txt"_s, QByteArray(ResultsMaxBytes + 1, 'x'));
    write(u"0.txt"_s, QByteArray(WordListMaxBytes + 1, 'x'));
    QStringList lines{u"blijft"_s};
    QString error;
    EXPECT_FALSE(ReadResults(m_dir.path(), lines, &error));
    EXPECT_TRUE(error.contains(u"te groot"_s)) << error.toStdString();
    // A refused read leaves the caller's list unchanged.
    EXPECT_EQ(lines, QStringList{u"blijft"_s});
    error.clear();
    EXPECT_FALSE(ReadWordList(m_dir.path(), lines, &error));
    EXPECT_TRUE(error.contains(u"te groot"_s)) << error.toStdString();

    // Exactly WordListMaxBytes is still accepted.
    write(u"0.txt"_s, QByteArray(WordListMaxBytes, 'x'));
    EXPECT_TRUE(ReadWordList(m_dir.path(), lines));
    QFile::remove(m_dir.filePath(u"results.txt"_s));
    // A link to /dev/zero now stands where results.txt was, and reading it must fail with some
    // message.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, m_dir.filePath(u"results.txt"_s)));
    error.clear();
    EXPECT_FALSE(ReadResults(m_dir.path(), lines, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(StickFolder, UnwritableResultsGiveTheStickMessage)
{
    // Appending under a folder that does not exist throws the same EStickFileError the pupil
    // record uses.
    EXPECT_THROW(AppendResults(m_dir.filePath(u"weg"_s), {u"x"_s}), PupilDat::EStickFileError);
}

} // namespace
