/*
 * Pins down the pupil record format byte for byte: Real48 encoding of doubles, the fixed-size
 * record built by ToBytes and parsed by FromBytes, and the pupil.dat file that WritePupilDat and
 * ReadPupilDat keep in a folder. sanne() and sanneBytes() are one record in its two forms, so
 * writing and reading are both checked against the same layout. Damaged or out-of-range records
 * must be refused with EStickFileError, while the limits of every setting a teacher can give must
 * survive a round trip. A last suite checks how StickFolder turns a drive letter or mount root
 * into a folder path.
 */
#include "foundation/homework/pupildat.h"
#include "tests/support/rowname.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PupilDat;

namespace {

struct Real48Row
{
    // Decoding must land within 1e-12 of value, since values such as 0.1 and 2.7 have no exact
    // binary form.
    double value;
    QByteArray bytes;
};

class Real48 : public ::testing::TestWithParam<Real48Row> {};

TEST_P(Real48, EncodesToTheSixBytesAndBack)
{
    const Real48Row row = GetParam();
    // Bytes are compared as spaced hex so a mismatch prints readable strings.
    EXPECT_EQ(EncodeReal48(row.value).toHex(' '), row.bytes.toHex(' '));
    EXPECT_NEAR(DecodeReal48(row.bytes), row.value, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Values, Real48, ::testing::Values(
    Real48Row{1.5, QByteArray::fromHex("810000000040")},
    Real48Row{3.0, QByteArray::fromHex("820000000040")},
    Real48Row{0.0, QByteArray::fromHex("000000000000")},
    Real48Row{1.0, QByteArray::fromHex("810000000000")},
    Real48Row{0.5, QByteArray::fromHex("800000000000")},
    Real48Row{-1.5, QByteArray::fromHex("8100000000c0")},
    Real48Row{0.1, QByteArray::fromHex("7dcdcccccc4c")},
    Real48Row{2.7, QByteArray::fromHex("82cdcccccc2c")}),
    lx::test::NamedBy([](const Real48Row &r) { return u"value %1"_s.arg(r.value); }));

TEST(Real48Range, ValuesBeyondItsRangeAreRefused)
{
    // Values the six-byte format cannot hold, including infinity, throw std::out_of_range.
    EXPECT_THROW(EncodeReal48(1e40), std::out_of_range);
    EXPECT_THROW(EncodeReal48(std::numeric_limits<double>::infinity()), std::out_of_range);
}

TPupilRecord sanne()
{
    // Every field set here has a non-default value, so a field written at the wrong offset shows
    // up against the golden bytes; Ex12ShowCompliments, AllDone and WordListCrc keep their
    // defaults.
    TPupilRecord r;
    r.Name = u"Sanne"_s;
    r.PupilMapNo = 3;
    r.PupilNo = 258;
    r.ExerciseMapNo = 1;
    // Integers are four bytes, low byte first: 258 is 2 + 1 x 256, stored 02 01 00 00, and -2 is
    // stored fe ff ff ff.
    r.ExerciseNo = -2;
    r.Checksum = 251;
    r.Ex7PercCorrect = 80;
    r.Ex7ShowCompliments = true;
    r.Ex7SkipWordCount = 3;
    r.Ex9SkipWordCount = 4;
    r.Ex9PercCorrect = 70;
    r.Ex9MaxItems = 10;
    r.Ex12PercCorrect = 60;
    r.Ex12SkipWordCount = 2;
    r.Ex14PercCorrect = 75;
    r.Ex14SkipWordCount = 5;
    r.Ex14ShowCompliments = true;
    r.Ex8PercCorrect = 90;
    r.Ex8FlashTime = 1.5;
    r.Ex8SkipWordCount = 3;
    r.HomeKind = 7;
    return r;
}

// The record byte for byte, field by field.
QByteArray sanneBytes()
{
    QByteArray b;
    // The name is a length byte and 50 bytes of text padded with zeros: 1 + 5 + 45 = 51, where
    // PupilMapNo begins.
    b += QByteArray::fromHex("05") + "Sanne" + QByteArray(45, '\0'); // 0   name
    b += QByteArray::fromHex("03000000");                             // 51  PupilMapNo
    b += QByteArray::fromHex("02010000");                             // 55  PupilNo 258
    b += QByteArray::fromHex("01000000");                             // 59  ExerciseMapNo
    b += QByteArray::fromHex("feffffff");                             // 63  ExerciseNo -2
    b += QByteArray::fromHex("fb");                                   // 67  checksum
    b += QByteArray::fromHex("50000000");                             // 68  Ex7PercCorrect
    b += QByteArray::fromHex("01");                                   // 72  Ex7ShowCompliments
    b += QByteArray::fromHex("03000000");                             // 73  Ex7SkipWordCount
    b += QByteArray::fromHex("04000000");                             // 77  Ex9SkipWordCount
    b += QByteArray::fromHex("46000000");                             // 81  Ex9PercCorrect
    b += QByteArray::fromHex("0a000000");                             // 85  Ex9MaxItems
    b += QByteArray::fromHex("3c000000");                             // 89  Ex12PercCorrect
    b += QByteArray::fromHex("00");                                   // 93  Ex12ShowCompliments
    b += QByteArray::fromHex("02000000");                             // 94  Ex12SkipWordCount
    b += QByteArray::fromHex("4b000000");                             // 98  Ex14PercCorrect
    b += QByteArray::fromHex("05000000");                             // 102 Ex14SkipWordCount
    b += QByteArray::fromHex("01");                                   // 106 Ex14ShowCompliments
    b += QByteArray::fromHex("5a000000");                             // 107 Ex8PercCorrect
    b += QByteArray::fromHex("810000000040");                         // 111 Ex8FlashTime 1.5
    b += QByteArray::fromHex("03000000");                             // 117 Ex8SkipWordCount
    b += QByteArray::fromHex("00");                                   // 121 reserved
    b += QByteArray::fromHex("00000000");                             // 122 all done
    b += QByteArray::fromHex("0000");                                 // 126 reserved
    // 128 plus the two-byte home kind makes 130 bytes, which the golden test checks against
    // RecordSize.
    b += QByteArray::fromHex("0700");                                 // 128 home kind
    return b;
}

class PupilRecordFile : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary folder, removed together with the fixture.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.filePath(u"pupil.dat"_s); }
    void writeRaw(const QByteArray &bytes)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readRaw() const
    {
        QFile file(path());
        // A missing or unreadable file reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(PupilRecordFile, GoldenBytesWrittenAndReadBack)
{
    ASSERT_EQ(sanneBytes().size(), RecordSize);
    WritePupilDat(m_dir.path(), sanne());
    EXPECT_EQ(readRaw().toHex(' '), sanneBytes().toHex(' '));
    // Write and read are held to the same golden bytes, so both directions must match the layout.
    EXPECT_EQ(ReadPupilDat(m_dir.path()), sanne());
}

TEST_F(PupilRecordFile, FlashTimeThreeAndAllDoneAtTheirOffsets)
{
    TPupilRecord r = sanne();
    r.Ex8FlashTime = 3.0;
    r.AllDone = 1;
    r.HomeKind = 15;
    const QByteArray bytes = ToBytes(r);
    // Changing one field moves only its own bytes: 3.0 at 111, AllDone 1 at 122, and home kind 15
    // at 128 as a low-byte-first 16-bit value.
    EXPECT_EQ(bytes.mid(111, 6).toHex(), "820000000040");
    EXPECT_EQ(bytes.mid(122, 4).toHex(), "01000000");
    EXPECT_EQ(bytes.mid(128, 2).toHex(), "0f00");
}

// The word list's CRC lives in the bytes an earlier writer left 0: such a record has none, and a
// record with one keeps it through lxhome's rewrite.
TEST_F(PupilRecordFile, TheWordListCrcTakesTheFreeBytesAndAnOldRecordHasNone)
{
    // Golden bytes, with 0 at 121, read back with no CRC.
    EXPECT_FALSE(FromBytes(sanneBytes()).WordListCrc);
    TPupilRecord r = sanne();
    r.WordListCrc = 0xBEEF;
    const QByteArray bytes = ToBytes(r);
    // A set CRC puts 1 at byte 121 and the value low byte first at 126 and 127, 0xBEEF as ef be.
    EXPECT_EQ(bytes.mid(121, 1).toHex(), "01");
    EXPECT_EQ(bytes.mid(126, 2).toHex(), "efbe");
    // All the other bytes stay exactly as the golden record has them.
    EXPECT_EQ(bytes.left(121), sanneBytes().left(121));
    EXPECT_EQ(bytes.mid(122, 4), sanneBytes().mid(122, 4));
    EXPECT_EQ(bytes.mid(128), sanneBytes().mid(128));
    TPupilRecord next = FromBytes(bytes);
    EXPECT_EQ(next, r);
    // Changing another field and writing again must keep the CRC intact.
    next.HomeKind = 9;
    EXPECT_EQ(FromBytes(ToBytes(next)).WordListCrc, 0xBEEF);
}

TEST_F(PupilRecordFile, NameCutToFiftyAndWrittenInWindows1252)
{
    TPupilRecord r = sanne();
    // Four characters plus 60 x make 64, and only the first 50 are kept.
    r.Name = u"Zoë "_s + QString(60, u'x');
    const QByteArray bytes = ToBytes(r);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 50);
    // ë takes a single byte in Windows-1252, so it sits at index 3 after the length byte, Z and o.
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 0xEB);
    EXPECT_EQ(FromBytes(bytes).Name, r.Name.left(50));
}

struct DamageRow
{
    const char *what;
    // what doubles as the case name; damage turns the golden bytes into a broken record.
    std::function<QByteArray(QByteArray)> damage;
};

// Reuses the file fixture so each damaged row is written to pupil.dat and read through the real
// file path.
class DamagedRecord : public PupilRecordFile, public ::testing::WithParamInterface<DamageRow> {};

TEST_P(DamagedRecord, RefusedWithADutchMessage)
{
    writeRaw(GetParam().damage(sanneBytes()));
    try {
        ReadPupilDat(m_dir.path());
        FAIL() << "a damaged record was read";
    } catch (const EStickFileError &e) {
        EXPECT_TRUE(e.message().contains(u"beschadigd"_s)) << e.message().toStdString();
    }
}

// Each row breaks one rule on its own: a length of 0, 129 or 131 against 130, a name length over
// 50, a home kind of 8, or a value outside what a teacher's settings can give.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedRecord, ::testing::Values(
    DamageRow{"empty", [](QByteArray) { return QByteArray(); }},
    DamageRow{"short", [](QByteArray b) { return b.left(129); }},
    DamageRow{"long", [](QByteArray b) { return b + '\0'; }},
    DamageRow{"name length 51", [](QByteArray b) { b[0] = 51; return b; }},
    DamageRow{"home kind 8", [](QByteArray b) { b[128] = 8; return b; }},
    // Values no teacher's setting can give: lxhome would compute with them as they stand.
    DamageRow{"flash time of 1e38 and more", [](QByteArray b) { return b.replace(111, 6, EncodeReal48(1.7e38)); }},
    DamageRow{"flash time below 0", [](QByteArray b) { return b.replace(111, 6, EncodeReal48(-0.5)); }},
    DamageRow{"flash time over 99999", [](QByteArray b) { return b.replace(111, 6, EncodeReal48(100000)); }},
    DamageRow{"norm 2147483647", [](QByteArray b) { return b.replace(107, 4, QByteArray::fromHex("ffffff7f")); }},
    DamageRow{"norm 101", [](QByteArray b) { return b.replace(68, 4, QByteArray::fromHex("65000000")); }},
    DamageRow{"norm below 0", [](QByteArray b) { return b.replace(98, 4, QByteArray::fromHex("ffffffff")); }},
    DamageRow{"skip count 32768", [](QByteArray b) { return b.replace(73, 4, QByteArray::fromHex("00800000")); }},
    DamageRow{"maximum below 0", [](QByteArray b) { return b.replace(85, 4, QByteArray::fromHex("00000080")); }}),
    lx::test::NamedBy(&DamageRow::what));

// The accepted edges: percentages 0 and 100, a maximum of 32767, a skip count of 0, and flash
// times of 0 and 99999; 32768 and 100000 appear among the damaged rows.
TEST_F(PupilRecordFile, TheLimitsOfTheTeachersSettingsAreRead)
{
    TPupilRecord r = sanne();
    r.Ex7PercCorrect = 100;
    r.Ex9PercCorrect = 0;
    r.Ex9MaxItems = 32767;
    r.Ex12SkipWordCount = 0;
    r.Ex8FlashTime = 99999;
    EXPECT_EQ(FromBytes(ToBytes(r)), r);
    r.Ex8FlashTime = 0;
    EXPECT_EQ(FromBytes(ToBytes(r)), r);
}

TEST_F(PupilRecordFile, MissingFileAndUnwritableFolderGiveTheirMessagesAndWriteNothing)
{
    try {
        // The fixture's folder holds no pupil.dat yet, so reading must throw the read message.
        ReadPupilDat(m_dir.path());
        FAIL();
    } catch (const EStickFileError &e) {
        EXPECT_TRUE(e.message().startsWith(u"Ik kan de leerlinggegevens niet lezen"_s));
    }
    const QString missing = m_dir.filePath(u"weg"_s);
    // Writing into a folder that does not exist throws and must leave no file behind.
    EXPECT_THROW(WritePupilDat(missing, sanne()), EStickFileError);
    EXPECT_FALSE(QFile::exists(missing + u"/pupil.dat"_s));
}

struct FolderRow
{
    QString drive;
    QString folder;
};

class StickFolders : public ::testing::TestWithParam<FolderRow> {};

TEST_P(StickFolders, DriveLettersAndMountedRoots)
{
    EXPECT_EQ(StickFolder(GetParam().drive), GetParam().folder);
}

// A bare letter gains a colon, an existing colon is kept, and a trailing slash on a mount root is
// not doubled.
INSTANTIATE_TEST_SUITE_P(Drives, StickFolders, ::testing::Values(
    FolderRow{u"e"_s, u"e:/lexvane"_s}, FolderRow{u"E:"_s, u"E:/lexvane"_s},
    FolderRow{u"/media/pupil/STICK"_s, u"/media/pupil/STICK/lexvane"_s},
    FolderRow{u"/media/pupil/STICK/"_s, u"/media/pupil/STICK/lexvane"_s}),
    lx::test::NamedBy([](const FolderRow &r) { return r.drive + (r.drive.endsWith(u'/') ? u" slash"_s : QString()); }));

} // namespace
