/*
 * Checks how SetUpSyllables and SetUpHomeSyllables pick the SYLLABLE table for the shared
 * Syllables() instance. Each test builds a temporary installation and writes tables through a
 * separate "maker" session. It then hands the product folder and the "program" session to the
 * set-up calls. The cases cover the product table winning over the central "cdbzandor" one, the
 * central table used when the product has none, no table at all, refreshing after new rows, and a
 * missing or damaged file. When environment variables name a PostgreSQL server, remote databases
 * are also chosen by whether the local product file exists.
 */
#include "foundation/helpers/xdos.h"
#include "foundation/language/syllables.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "tests/foundation/language/printers.h"
#include "tests/support/serversettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::db::TSession;
using lx::db::TTable;

namespace {

// An installation with the product folder "lxnet3" beside the central register's "cdbzandor".
class SyllableTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QTemporaryDir can fail to create its folder, and nothing after this would work then.
        ASSERT_TRUE(root.isValid());
        mainDir = root.filePath(u"lxnet3"_s);
        // Both data folders must exist before any table file is created in them.
        ASSERT_TRUE(QDir().mkpath(mainDir + u"/data"_s));
        ASSERT_TRUE(QDir().mkpath(root.filePath(u"cdbzandor/data"_s)));
    }
    // Syllables() outlives the test, so it is closed to keep one test's table from serving the
    // next.
    void TearDown() override { Syllables().Close(); }

    // A SYLLABLE table with these rows in the folder.
    void CreateTable(const QString &folder, const QList<std::pair<QString, QString>> &rows)
    {
        // A separate session writes the table, so the session under test opens it fresh.
        TSession session(u"maker"_s);
        const lx::db::TTableDef *def = lx::schema::FindTable(lx::schema::DatabaseKind::Product, u"SYLLABLE"_s);
        ASSERT_NE(def, nullptr);
        lx::db::TDatabase &db = session.Database(u"Maker"_s);
        // The "Maker" alias is pointed at the folder before CreateTable, which places the table
        // file there.
        db.SetDirectory(folder);
        db.CreateTable(*def);
        AddRows(session, rows);
    }
    // Opens the table through the "Maker" alias of the given session and posts one record per
    // pair, TextStr holding the word and InSyllables its split.
    static void AddRows(TSession &session, const QList<std::pair<QString, QString>> &rows)
    {
        TTable table(u"Maker"_s, u"SYLLABLE"_s);
        table.SetSession(session);
        table.Open();
        for (const auto &[word, split] : rows) {
            table.Append();
            table.FieldByName(u"TextStr"_s).SetAsString(word);
            table.FieldByName(u"InSyllables"_s).SetAsString(split);
            table.Post();
        }
        table.Close();
    }

    QTemporaryDir root;
    QString mainDir;
    // Session handed to SetUpSyllables, kept for the life of the fixture.
    TSession session{u"program"_s};
};

TEST_F(SyllableTableTest, ProductTableServesFirst)
{
    CreateTable(mainDir + u"/data"_s, {{u"theater"_s, u"the-a-ter"_s}});
    CreateTable(root.filePath(u"cdbzandor/data"_s), {{u"theater"_s, u"central"_s}});
    SetUpSyllables(mainDir, session);
    EXPECT_TRUE(Syllables().Active());
    // The name is the cleaned path of the lowercase "syllable.dat" in the product data folder, not
    // the central one.
    EXPECT_EQ(Syllables().TableName(), QDir::cleanPath(mainDir + u"/data/syllable.dat"_s));
    EXPECT_EQ(Syllables().Split(u"theater"_s), u"the-a-ter"_s);
    EXPECT_TRUE(Syllables().Found);
    // A word missing from the table is split by the rule, so Found is false.
    EXPECT_EQ(Syllables().Split(u"kinderen"_s), u"kin-de-ren"_s);
    EXPECT_FALSE(Syllables().Found);
}

TEST_F(SyllableTableTest, ProgramFolderByDefault)
{
    CreateTable(mainDir + u"/data"_s, {{u"theater"_s, u"the-a-ter"_s}});
    // The set-up calls without arguments look in XDos::MainDir, so it is pointed at the product
    // folder and put back afterwards.
    const QString saved = XDos::MainDir();
    XDos::SetMainDir(mainDir);
    SetUpSyllables();
    EXPECT_EQ(Syllables().Split(u"theater"_s), u"the-a-ter"_s);
    Syllables().Close();
    SetUpHomeSyllables();
    // The main directory is restored before the check, showing that the open table no longer
    // depends on it.
    XDos::SetMainDir(saved);
    EXPECT_EQ(Syllables().Split(u"theater"_s), u"the-a-ter"_s);
}

TEST_F(SyllableTableTest, CentralTableServesWithoutAProductTable)
{
    CreateTable(root.filePath(u"cdbzandor/data"_s), {{u"bioscoop"_s, u"bi-o-scoop"_s}});
    // The server settings file sits in a "dbsrvr" folder beside the product and central folders.
    lx::IniFile ini(QDir(root.filePath(u"dbsrvr"_s)).filePath(u"dbsrvr.ini"_s));
    QDir().mkpath(root.filePath(u"dbsrvr"_s));
    ini.writeString(u"setup"_s, u"database"_s, u"Remote"_s); // other case: local folders
    ASSERT_TRUE(ini.save());
    SetUpSyllables(mainDir, session);
    // With no product table, the table comes from the central data folder.
    EXPECT_EQ(Syllables().TableName(), QDir::cleanPath(root.filePath(u"cdbzandor/data/syllable.dat"_s)));
    EXPECT_EQ(Syllables().Split(u"bioscoop"_s), u"bi-o-scoop"_s);
}

TEST_F(SyllableTableTest, NoTableAnywhereLeavesItClosed)
{
    // Neither folder holds a table, so the instance stays closed.
    SetUpSyllables(mainDir, session);
    EXPECT_FALSE(Syllables().Active());
    // A closed table splits to an empty string and counts one syllable.
    EXPECT_EQ(Syllables().Split(u"kinderen"_s), QString());
    EXPECT_EQ(Syllables().GetSyllableCount(u"kinderen"_s), 1);
    SetUpHomeSyllables(mainDir);
    EXPECT_FALSE(Syllables().Active());
}

TEST_F(SyllableTableTest, HomeSetUpReadsTheLocalFile)
{
    CreateTable(mainDir + u"/data"_s, {{u"mooie"_s, u"mooi-e"_s}});
    SetUpHomeSyllables(mainDir);
    EXPECT_EQ(Syllables().Split(u"mooie"_s), u"mooi-e"_s);
}

TEST_F(SyllableTableTest, RefreshSeesNewRows)
{
    // The table starts empty, so the first split comes from the rule.
    CreateTable(mainDir + u"/data"_s, {});
    SetUpSyllables(mainDir, session);
    EXPECT_EQ(Syllables().Split(u"abrikoos"_s), u"ab-ri-koos"_s);
    // Rows are added by another session while the table stays open in Syllables().
    TSession maker(u"maker"_s);
    maker.Database(u"Maker"_s).SetDirectory(mainDir + u"/data"_s);
    AddRows(maker, {{u"abrikoos"_s, u"a-bri-koos"_s}});
    // Refresh makes the new row visible, so the stored split replaces the rule's answer.
    Syllables().Refresh();
    EXPECT_EQ(Syllables().Split(u"abrikoos"_s), u"a-bri-koos"_s);
}

TEST_F(SyllableTableTest, MissingFileKeepsTheTableAsItWas)
{
    CreateTable(mainDir + u"/data"_s, {{u"mooie"_s, u"mooi-e"_s}});
    TSyllables syllables;
    // Opens the real file first, so there is a table to keep.
    syllables.SetTableName(mainDir + u"/data/syllable.dat"_s);
    syllables.SetTableName(mainDir + u"/data/weg.dat"_s);
    // The new name is taken even though no file has it, while the table opened before stays active
    // and keeps answering.
    EXPECT_EQ(syllables.TableName(), mainDir + u"/data/weg.dat"_s);
    EXPECT_TRUE(syllables.Active());
    EXPECT_EQ(syllables.Split(u"mooie"_s), u"mooi-e"_s);
}

TEST_F(SyllableTableTest, DamagedFileFailsWithTheEngineErrorAndStaysClosed)
{
    QFile file(mainDir + u"/data/syllable.dat"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes that the table engine cannot read as a table.
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_THROW(SetUpSyllables(mainDir, session), lx::db::EDBEngineError);
    EXPECT_FALSE(Syllables().Active());
    // The failed open leaves the file at its size, so it was neither rewritten nor truncated.
    EXPECT_EQ(file.size(), 4096);
}

TEST_F(SyllableTableTest, RemoteDatabaseByTheLocalFileTest)
{
    // Without a server address the remote case is skipped, not failed.
    const QString host = qEnvironmentVariable("LX_PG_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server for this test";
    lx::db::TServerAccount account;
    account.host = host;
    account.port = qEnvironmentVariableIntValue("LX_PG_PORT");
    account.user = qEnvironmentVariable("LX_PG_USER");
    account.password = qEnvironmentVariable("LX_PG_PASSWORD");
    // The database names carry a per-process tag so that parallel runs do not share databases.
    const QString product = u"lx_syllables_product_"_s + lx::test::ProcessTag();
    const QString central = u"lx_syllables_central_"_s + lx::test::ProcessTag();
    lx::db::CreateRemoteDatabase(account, product);
    lx::db::CreateRemoteDatabase(account, central);

    QDir().mkpath(root.filePath(u"dbsrvr"_s));
    lx::IniFile server(root.filePath(u"dbsrvr/dbsrvr.ini"_s));
    // The server settings select remote databases and give the account that reaches them.
    server.writeString(u"setup"_s, u"database"_s, u"remote"_s);
    server.writeString(u"Server Parameters"_s, u"Server Address"_s, account.host);
    server.writeString(u"Server Parameters"_s, u"Server Port"_s, QString::number(account.port));
    server.writeString(u"Server Parameters"_s, u"Server User"_s, account.user);
    server.writeString(u"Server Parameters"_s, u"Server Password"_s, account.password);
    ASSERT_TRUE(server.save());
    lx::IniFile names(mainDir + u"/database.ini"_s);
    // Maps the product's "pupils" name and the central "cdbzandor" name to the two remote
    // databases.
    names.writeString(u"remotedatabase"_s, u"pupils"_s, product);
    names.writeString(u"remotedatabase"_s, u"cdbzandor"_s, central);
    ASSERT_TRUE(names.save());

    // Creates the SYLLABLE table in the named remote database and adds "theater" only when Locate
    // misses, so a rerun against an existing database adds no second row.
    const auto fill = [&](const QString &database, const QString &split) {
        TSession maker(u"maker"_s);
        maker.SetRemoteAccount(account);
        lx::db::TDatabase &db = maker.Database(u"Maker"_s);
        db.SetRemoteDatabase(database);
        db.CreateTable(*lx::schema::FindTable(lx::schema::DatabaseKind::Product, u"SYLLABLE"_s));
        TTable table(u"Maker"_s, u"SYLLABLE"_s);
        table.SetSession(maker);
        table.Open();
        if (!table.Locate(u"TextStr"_s, u"theater"_s)) {
            table.Append();
            table.FieldByName(u"TextStr"_s).SetAsString(u"theater"_s);
            table.FieldByName(u"InSyllables"_s).SetAsString(split);
            table.Post();
        }
    };
    // The two splits differ, so the answer shows which database served.
    fill(product, u"the-a-ter"_s);
    fill(central, u"the-at-er"_s);

    // Database names from database.ini are set up before the syllable table is looked for.
    SetUpDatabases(mainDir, session);
    SetUpSyllables(mainDir, session);
    EXPECT_EQ(Syllables().DatabaseName(), central); // no local product file
    EXPECT_EQ(Syllables().Split(u"theater"_s), u"the-at-er"_s);

    // An empty local syllable.dat is enough to switch the choice to the product database.
    QFile(mainDir + u"/data/syllable.dat"_s).open(QIODevice::WriteOnly);
    SetUpSyllables(mainDir, session);
    EXPECT_EQ(Syllables().DatabaseName(), product);
    EXPECT_EQ(Syllables().Split(u"theater"_s), u"the-a-ter"_s);
}

} // namespace
