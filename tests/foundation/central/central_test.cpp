/*
 * Tests the central helpers: joining a full name, reading and writing the options file in a
 * temporary folder, and drawing central numbers from an empty central database. The Options
 * fixture gives each test a fresh temporary folder, writes options.ini as Latin-1 bytes and reads
 * it back, so tests can compare the file byte for byte. ReadOptions fills a TZANDORCFG and marks
 * it Loaded, and WriteOptions writes only a record that has been loaded. The Counter fixture
 * builds a new central database for each test and deactivates the session in TearDown.
 */
#include "foundation/central/centralregister.h"
#include "foundation/central/zandorcfg.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"

#include "platform/text/inifile.h"
#include "tests/support/rowname.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One case for FullName: the gtest row name, the three name parts and the exact string expected.
struct FullNameRow
{
    const char *name;
    QString first, inBetween, last, expected;
};

class FullName : public ::testing::TestWithParam<FullNameRow>
{};

TEST_P(FullName, JoinsTheNamesAsTheListsShowThem)
{
    const FullNameRow &r = GetParam();
    EXPECT_EQ(Zandor::FullName(r.first, r.inBetween, r.last), r.expected);
}

// The last row shows the result is cut to 60 characters: 40 a's, one blank and 40 b's make 81, and
// the first 60 keep only 19 b's. The other rows show the parts are joined with single blanks, an
// empty in-between part adds no blank, a missing first name still leaves its blank, and nothing is
// trimmed.
INSTANTIATE_TEST_SUITE_P(
    Names, FullName,
    ::testing::Values(FullNameRow{"FirstAndLast", u"Jan"_s, {}, u"Smit"_s, u"Jan Smit"_s},
                      FullNameRow{"WithParticle", u"Jan"_s, u"van der"_s, u"Berg"_s, u"Jan van der Berg"_s},
                      FullNameRow{"NoFirstNameBeginsWithABlank", {}, {}, u"Smit"_s, u" Smit"_s},
                      FullNameRow{"NothingIsTrimmed", u"Jan "_s, {}, u"Smit"_s, u"Jan  Smit"_s},
                      FullNameRow{"CutToSixty", QString(40, u'a'), {}, QString(40, u'b'),
                                  QString(40, u'a') + u' ' + QString(19, u'b')}),
    lx::test::RowName());

class Options : public ::testing::Test
{
protected:
    // Writes Latin-1 bytes so the file holds exactly the CR LF text given; the ASSERT here ends
    // only this helper, not the test.
    void write(const QString &text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
    }
    // Gives a null QString when the file can't be opened, so a missing file is told apart from an
    // empty one.
    QString read()
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QString path() const { return dir.path() + u"/options.ini"_s; }
    QTemporaryDir dir;
};

// A null ini means no file is written at all, which is not the same as an empty string.
struct OptionsRow
{
    const char *name;
    QString ini;
    QString edexPath;
    bool group, pupil, canAbort;
};

class ReadOptionsCases : public Options, public ::testing::WithParamInterface<OptionsRow>
{};

// ReadOptions sets Loaded even when there is no file, and every key it doesn't find keeps its
// default.
TEST_P(ReadOptionsCases, ReadsWhatTheFileSaysAndDefaultsTheRest)
{
    const OptionsRow &r = GetParam();
    if (!r.ini.isNull())
        write(r.ini);
    TZANDORCFG cfg;
    Zandor::ReadOptions(cfg, dir.path());
    EXPECT_TRUE(cfg.Loaded);
    EXPECT_EQ(cfg.EdexPath, r.edexPath);
    EXPECT_EQ(cfg.ExtraGroupOptions, r.group);
    EXPECT_EQ(cfg.ExtraPupilOptions, r.pupil);
    EXPECT_EQ(Zandor::ReadPupilOptions(dir.path()).canAbort, r.canAbort);
}

// AllSet shows the two flags accept true in any letter case and canabort accepts 1. The third row
// capitalises the section and swaps those spellings, and every value it expects is false.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadOptionsCases,
    ::testing::Values(
        OptionsRow{"MissingFile", QString(), {}, false, false, false},
        OptionsRow{"AllSet", u"[options]\r\nedexpath=/school/export/\r\nextragroupoptions=true\r\nextrapupiloptions=TRUE\r\ncanabort=1\r\n"_s,
                   u"/school/export/"_s, true, true, true},
        OptionsRow{"OneReadsAsFalse", u"[Options]\r\nExtraGroupOptions=1\r\ncanabort=true\r\n"_s, {}, false, false, false}),
    lx::test::RowName());

// canabort=true is read as false, so it is written back as 0. Keys this code does not use, such as
// other, survive the rewrite.
TEST_F(Options, WritingBackKeepsTheOtherKeysAndWritesCanAbortAsOneOrZero)
{
    write(u"[options]\r\np=geheim\r\ncanabort=true\r\nother=kept\r\n"_s);
    TZANDORCFG cfg;
    Zandor::ReadOptions(cfg, dir.path());
    cfg.EdexPath = u"/media/stick/"_s;
    cfg.ExtraPupilOptions = true;
    ASSERT_TRUE(Zandor::WriteOptions(cfg, dir.path()));
    Zandor::TPupilOptions pupilOptions = Zandor::ReadPupilOptions(dir.path());
    ASSERT_TRUE(Zandor::WritePupilOptions(pupilOptions, dir.path()));
    const lx::IniFile ini(path());
    EXPECT_EQ(ini.readString(u"options"_s, u"edexpath"_s), u"/media/stick/"_s);
    EXPECT_EQ(ini.readString(u"options"_s, u"extragroupoptions"_s), u"false"_s);
    EXPECT_EQ(ini.readString(u"options"_s, u"extrapupiloptions"_s), u"true"_s);
    EXPECT_EQ(ini.readString(u"options"_s, u"canabort"_s), u"0"_s);
    EXPECT_EQ(ini.readString(u"options"_s, u"other"_s), u"kept"_s);
    // It holds the teacher password's hash: other accounts may not read it.
    EXPECT_FALSE(QFile::permissions(path()) & QFileDevice::ReadOther);
}

TEST_F(Options, ARecordThatWasNeverReadWritesNothing)
{
    const QString before = u"[options]\r\nedexpath=/kept/\r\nextragroupoptions=true\r\n"_s;
    write(before);
    TZANDORCFG cfg; // a start that failed before reading its options
    // WriteOptions reports success for a record that was never loaded, yet leaves the file byte
    // for byte as it was.
    EXPECT_TRUE(Zandor::WriteOptions(cfg, dir.path()));
    EXPECT_EQ(read(), before);
}

class Counter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lx::schema::CreateEmptyDatabase(session, Aliases::Central, dir.path(), lx::schema::DatabaseKind::Central);
    }
    void TearDown() override { session.SetActive(false); }
    QTemporaryDir dir;
    lx::db::TSession session{u"counter"_s};
};

// A block draw of 10 returns its first number, n + 2, and reserves n + 2 to n + 11, so the next
// single draw is n + 12.
TEST_F(Counter, SingleDrawsFollowEachOtherAndABlockDrawSkipsItsSize)
{
    const int n = Zandor::GetNextCentralNo(session);
    EXPECT_EQ(Zandor::GetNextCentralNo(session), n + 1);
    EXPECT_EQ(Zandor::GetNextCentralNos(session, 10), n + 2);
    EXPECT_EQ(Zandor::GetNextCentralNo(session), n + 12);
}

} // namespace
