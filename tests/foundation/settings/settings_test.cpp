/*
 * Tests how SetUpDatabases chooses local folders or a remote server from dbsrvr.ini, how remote
 * database names and booleans are read from ini files, how CFG round-trips through the registry
 * section, and how the voice path is repaired. The Settings fixture treats a temporary folder as
 * the installation root, with "lxnet3" as the product folder; dbsrvr and cdbzandor sit beside it.
 * The registry is redirected into a folder under the root and reset in TearDown. Table-driven
 * tests rewrite the same ini file for every row and reuse one session, so each row also checks
 * that the earlier row's choice is replaced.
 */
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/xmeminifile.h"

#include "platform/base/clock.h"
#include "platform/db/dberror.h"
#include "platform/desktop/registry.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::db::TSession;
using lx::db::TSessionType;

namespace {

// Makes the parent folder, writes each (section, key, value) triple and saves. A failed ASSERT in
// this void helper returns only from the helper, and the calling test goes on.
void writeIni(const QString &path, const QList<std::array<QString, 3>> &values)
{
    QDir().mkpath(QFileInfo(path).path());
    lx::IniFile ini(path);
    for (const auto &v : values)
        ini.writeString(v[0], v[1], v[2]);
    ASSERT_TRUE(ini.save());
}

// An installation root with the product folder as MainDir.
class Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mainDir = dir.path() + u"/lxnet3"_s;
        QDir().mkpath(mainDir);
        // Registry reads and writes go to files under the temporary root, so tests never touch
        // real settings.
        lx::desktop::setRegistryFolder(dir.path() + u"/registry"_s);
    }
    void TearDown() override { lx::desktop::setRegistryFolder(QString()); }

    QTemporaryDir dir;
    QString mainDir;
    TSession session{u"settings"_s};
};

// Without dbsrvr.ini the session is local. CDBZANDOR lives in the root's cdbzandor/data, beside
// the product folder, while Lexvane and SpraakLexvane live under the product folder.
TEST_F(Settings, WithoutDbsrvrIniTheThreeLocalFoldersAreUsed)
{
    SetUpDatabases(mainDir, session);
    EXPECT_EQ(session.SessionType(), TSessionType::Local);
    EXPECT_EQ(session.Database(u"CDBZANDOR"_s).Directory(), dir.path() + u"/cdbzandor/data"_s);
    EXPECT_EQ(session.Database(u"Lexvane"_s).Directory(), mainDir + u"/data"_s);
    EXPECT_EQ(session.Database(u"SpraakLexvane"_s).Directory(), mainDir + u"/spraak"_s);
}

struct ModeRow
{
    QString database;
    bool remote;
};

TEST_F(Settings, OnlyTheExactWordRemoteSelectsTheServer)
{
    // Only lower-case "remote" selects the server; "Remote" does not, so the comparison is
    // case-sensitive. "remote " still does, because the trailing blank is trimmed.
    const ModeRow rows[] = {{u"remote"_s, true}, {u"Remote"_s, false}, {u"local"_s, false}, {u"remote "_s, true}};
    for (const ModeRow &row : rows) {
        writeIni(dir.path() + u"/dbsrvr/dbsrvr.ini"_s, {{u"setup"_s, u"database"_s, row.database}});
        // "Remote" follows "remote" in the rows, so this call must switch a remote session back to
        // local.
        SetUpDatabases(mainDir, session);
        // Blanks around a value are not part of it under the ini rules.
        EXPECT_EQ(session.SessionType() == TSessionType::Remote, row.remote) << row.database.toStdString();
    }
}

TEST_F(Settings, RemoteModeWithoutDatabaseIniUsesTheStartUpNames)
{
    writeIni(dir.path() + u"/dbsrvr/dbsrvr.ini"_s,
             {{u"setup"_s, u"database"_s, u"remote"_s}, {u"Server Parameters"_s, u"Server Address"_s, u"school-server"_s}});
    // The third argument is the alias used for the central database.
    SetUpDatabases(mainDir, session, u"CDZANDOR"_s);
    EXPECT_EQ(session.SessionType(), TSessionType::Remote);
    EXPECT_EQ(session.RemoteAddress(), u"school-server"_s);
    // With no port or user in the ini, the port 12005 and the user "Admin" are expected.
    EXPECT_EQ(session.RemotePort(), 12005);
    EXPECT_EQ(session.RemoteUser(), u"Admin"_s);
    EXPECT_EQ(session.Database(u"CDZANDOR"_s).RemoteDatabase(), u"Zandor Centrale Leerlingen Database"_s);
    EXPECT_EQ(session.Database(u"Lexvane"_s).RemoteDatabase(), u"Zandor Lexvane"_s);
    EXPECT_EQ(session.Database(u"SpraakLexvane"_s).RemoteDatabase(), u"Zandor Spraak Lexvane"_s);
    EXPECT_TRUE(session.Database(u"Lexvane"_s).Directory().isEmpty());
    // Without database.ini, the name lookups fall back to "local" and "clocal".
    EXPECT_EQ(Zibrel::GetDatabaseName(mainDir), u"local"_s);
    EXPECT_EQ(Zibrel::GetCDatabaseName(mainDir), u"clocal"_s);
}

// The port is read in remote mode only: a damaged port stops nothing in local mode.
TEST_F(Settings, ANonNumericPortIsAConversionErrorInRemoteModeOnly)
{
    struct Row
    {
        QString mode;
        bool fails;
    };
    // The port is read only for lower-case "remote". "local" and "Remote" stay local despite the
    // damaged port.
    const Row rows[] = {{u"remote"_s, true}, {u"local"_s, false}, {u"Remote"_s, false}};
    for (const Row &row : rows) {
        writeIni(dir.path() + u"/dbsrvr/dbsrvr.ini"_s,
                 {{u"setup"_s, u"database"_s, row.mode}, {u"Server Parameters"_s, u"Server Port"_s, u"12x05"_s}});
        try {
            SetUpDatabases(mainDir, session);
            EXPECT_FALSE(row.fails) << "a port of 12x05 was accepted in mode " << row.mode.toStdString();
            EXPECT_EQ(session.SessionType(), TSessionType::Local);
        } catch (const lx::db::EDBEngineError &e) {
            EXPECT_TRUE(row.fails) << row.mode.toStdString() << ": " << e.Message().toStdString();
            // The error message quotes the bad text, here '12x05'.
            EXPECT_TRUE(e.Message().contains(u"'12x05'"_s));
        }
    }
}

TEST_F(Settings, DatabaseIniNamesTheRemoteDatabases)
{
    writeIni(mainDir + u"/database.ini"_s,
             {{u"RemoteDatabase"_s, u"Pupils"_s, u"School Lexvane"_s}, {u"remotedatabase"_s, u"cdbzandor"_s, u"Centraal"_s}});
    EXPECT_EQ(Zibrel::GetDatabaseName(mainDir), u"School Lexvane"_s);
    EXPECT_EQ(Zibrel::GetCDatabaseName(mainDir), u"Centraal"_s);
    // A missing ini file gives the default value.
    EXPECT_EQ(Zibrel::ReadFromIni(mainDir + u"/geen.ini"_s, u"a"_s, u"b"_s, u"standaard"_s), u"standaard"_s);
}

struct BooleanRow
{
    QString text;
    bool expected;
};

TEST_F(Settings, IniBooleansAreTheWordTrue)
{
    // Only the word "true" counts as true, in any case; "1" and "ja" are false.
    const BooleanRow rows[] = {{u"true"_s, true}, {u"TRUE"_s, true}, {u"True"_s, true}, {u"1"_s, false},
                               {u"false"_s, false}, {u"ja"_s, false}};
    for (const BooleanRow &row : rows) {
        writeIni(mainDir + u"/lx.ini"_s, {{u"reports"_s, u"savepwords"_s, row.text}});
        Misc::ReadSettings(mainDir);
        EXPECT_EQ(DoSavePWords, row.expected) << row.text.toStdString();
    }
    // With lx.ini removed the defaults return: DoSavePWords and FlyingInfo are true,
    // CanAbortExercises is false.
    QFile::remove(mainDir + u"/lx.ini"_s);
    Misc::ReadSettings(mainDir);
    EXPECT_TRUE(DoSavePWords);
    EXPECT_TRUE(FlyingInfo);
    EXPECT_FALSE(CanAbortExercises);
    // canabort in cdbzandor/options.ini accepts "1" as true, unlike savepwords in lx.ini.
    writeIni(dir.path() + u"/cdbzandor/options.ini"_s, {{u"options"_s, u"canabort"_s, u"1"_s}});
    Misc::ReadSettings(mainDir);
    EXPECT_TRUE(CanAbortExercises);

    // TXMemIniFile writes booleans as "true" and gives the default for a missing key.
    TXMemIniFile ini(mainDir + u"/x.ini"_s);
    ini.WriteBoolean(u"s"_s, u"k"_s, true);
    EXPECT_EQ(ini.readString(u"s"_s, u"k"_s), u"true"_s);
    EXPECT_TRUE(ini.ReadBoolean(u"s"_s, u"k"_s, false));
    EXPECT_TRUE(ini.ReadBoolean(u"s"_s, u"missing"_s, true));
}

TEST_F(Settings, RegistryValuesRoundTripWithTheirRules)
{
    {
        // The block ends the registry object's life after sync, before ReadRegistry opens the
        // section again.
        auto reg = lx::desktop::openRegistrySection();
        reg->setValue(u"SetPupilFilter"_s, u"true"_s);
        reg->setValue(u"SetFilterOnCreate"_s, u"false"_s);
        reg->setValue(u"EdexLastDir"_s, QString(100, u'x'));
        reg->sync();
    }
    // CFG is reset so every value checked comes from the registry or from the reader's defaults.
    CFG = TCFG();
    Misc::ReadRegistry(mainDir);
    // SetPupilFilter is stored as "true" but must read false while SetFilterOnCreate is "false";
    // once both are written as true it reads true.
    EXPECT_FALSE(CFG.SetPupilFilter);
    // The 100-character EdexLastDir is cut to 80 characters.
    EXPECT_EQ(CFG.EdexLastDir, QString(80, u'x'));
    // These keys were never written, so the reader's defaults show: true, -1, 20 and true.
    EXPECT_TRUE(CFG.ShowLastResults);
    EXPECT_EQ(CFG.LimitResults, -1);
    EXPECT_EQ(CFG.MaxSizeTypeList, 20);
    EXPECT_TRUE(CFG.HideDesktop);

    CFG.LastPupil = 321;
    CFG.SetFilterOnCreate = true;
    CFG.SetPupilFilter = true;
    CFG.LastDrive = u"/media/stick"_s;
    lx::Clock::setFixed(QDateTime(QDate(2026, 1, 3), QTime(9, 0)));
    Misc::WriteRegistry();
    lx::Clock::setSource({});
    CFG = TCFG();
    Misc::ReadRegistry(mainDir);
    EXPECT_EQ(CFG.LastPupil, 321);
    EXPECT_TRUE(CFG.SetPupilFilter);
    EXPECT_EQ(CFG.LastDrive, u"/media/stick"_s);
    // LastWorked is written from the fixed clock as day-month-year without leading zeros: 3
    // January 2026 gives "3-1-2026".
    EXPECT_EQ(lx::desktop::openRegistrySection()->value(u"LastWorked"_s).toString(), u"3-1-2026"_s);
}

TEST_F(Settings, VoicePathIsKeptInCfgAndRepaired)
{
    // The default session is used and deactivated at the end, because it outlives this test.
    SetUpDatabases(mainDir, TSession::Default());
    lx::schema::CreateMissingTables(TSession::Default().Database(u"Lexvane"_s), lx::schema::DatabaseKind::Product);
    EXPECT_EQ(Misc::GetVoicePath(), QString());
    // No voice.dat yet: nothing to repair.
    Misc::RepairVoicePath(mainDir);
    EXPECT_EQ(Misc::GetVoicePath(), QString());
    QDir().mkpath(mainDir + u"/spraak"_s);
    QFile voice(mainDir + u"/spraak/voice.dat"_s);
    ASSERT_TRUE(voice.open(QIODevice::WriteOnly));
    voice.close();
    Misc::SetVoicePath(mainDir); // an existing folder without the speech table is no speech folder
    Misc::RepairVoicePath(mainDir);
    // The path pointed at a folder without voice.dat, so repair moves it to the product folder's
    // spraak, which now holds one.
    EXPECT_EQ(Misc::GetVoicePath(), mainDir + u"/spraak"_s);
    // A speech folder elsewhere (a school's shared recordings) is valid and stays.
    QDir().mkpath(mainDir + u"/gedeeld"_s);
    QFile shared(mainDir + u"/gedeeld/voice.dat"_s);
    ASSERT_TRUE(shared.open(QIODevice::WriteOnly));
    shared.close();
    Misc::SetVoicePath(mainDir + u"/gedeeld"_s);
    Misc::RepairVoicePath(mainDir);
    // A folder outside spraak that holds voice.dat is kept as set.
    EXPECT_EQ(Misc::GetVoicePath(), mainDir + u"/gedeeld"_s);
    TSession::Default().SetActive(false);
}

} // namespace
