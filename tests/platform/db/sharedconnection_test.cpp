// The sessions of one process (the launcher and the module it loads) share one connection per
// server database, and stay two users to each other on it.

#include "tests/platform/db/backendcase.h"
#include "tests/support/serversettings.h"
#include "tests/support/serverwait.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace lxtest {
namespace {

class SharedConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!serverAvailable())
            GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server for the remote cases";
        for (QString &name : databases) {
            name = uniqueDatabaseName();
            CreateRemoteDatabase(serverAccount(), name);
        }
        configure(launcher);
        configure(module);
        launcher.Database(u"A"_s).CreateTable(itemsTable());
        launcher.Database(u"B"_s).CreateTable(itemsTable());
    }

    void TearDown() override { QSqlDatabase::removeDatabase(u"sharedconnection-count"_s); }

    // "A" and "B" in use; "Unused" set up as the programs set up every database, never opened.
    void configure(TSession &session)
    {
        session.SetRemoteAccount(serverAccount());
        session.Database(u"A"_s).SetRemoteDatabase(databases[0]);
        session.Database(u"B"_s).SetRemoteDatabase(databases[1]);
        session.Database(u"Unused"_s).SetRemoteDatabase(databases[2]);
    }

    std::unique_ptr<TTable> open(TSession &session, const QString &alias)
    {
        auto t = std::make_unique<TTable>(alias, u"Items"_s);
        t->SetSession(session);
        t->Open();
        return t;
    }

    // The connections of this process to the test's databases, as the server counts them.
    int connectionsOfThisProcess()
    {
        QSqlDatabase db = lx::test::AddServerConnection(u"sharedconnection-count"_s, serverAccount(), u"postgres"_s);
        if (!db.isOpen() && !db.open()) {
            ADD_FAILURE() << db.lastError().text().toStdString();
            return -1;
        }
        QSqlQuery q(db);
        q.prepare(u"SELECT count(*) FROM pg_stat_activity WHERE datname IN (?, ?, ?) AND application_name LIKE ?"_s);
        q.addBindValue(databases[0]);
        q.addBindValue(databases[1]);
        q.addBindValue(databases[2]);
        q.addBindValue(u"%-"_s + QString::number(QCoreApplication::applicationPid()));
        if (!q.exec() || !q.next()) {
            ADD_FAILURE() << q.lastError().text().toStdString();
            return -1;
        }
        return q.value(0).toInt();
    }

    void addItem(TTable &items, int id)
    {
        items.Append();
        items.FieldByName(u"Id"_s).SetAsInteger(id);
        items.FieldByName(u"Code"_s).SetAsString(u"c"_s);
        items.Post();
    }

    QString databases[3];
    TSession launcher{u"launcher"_s};
    TSession module{u"module"_s};
};

TEST_F(SharedConnection, TwoSessionsOnTwoDatabasesHoldOneConnectionPerDatabase)
{
    auto launcherA = open(launcher, u"A"_s);
    auto launcherB = open(launcher, u"B"_s);
    auto moduleA = open(module, u"A"_s);
    auto moduleB = open(module, u"B"_s);
    addItem(*moduleA, 1);
    addItem(*launcherB, 2);
    EXPECT_EQ(launcherA->RecordCount(), 1);
    EXPECT_EQ(moduleB->RecordCount(), 1);
    EXPECT_EQ(connectionsOfThisProcess(), 2);

    // The module's turn ends: its tables close, the connections stay for the next turn, and the
    // launcher's go on working on them.
    module.CloseTables();
    EXPECT_EQ(connectionsOfThisProcess(), 2);
    addItem(*launcherA, 3);
    EXPECT_EQ(launcherA->RecordCount(), 2);

    // A session that goes leaves the connection to the one that stays.
    module.SetActive(false);
    EXPECT_EQ(connectionsOfThisProcess(), 2);
    EXPECT_NO_THROW(launcherB->Refresh());
    // The last session closes the connections; the server ends their backends a moment later.
    launcher.SetActive(false);
    const auto closed = lx::test::AwaitServer([&] { return connectionsOfThisProcess(); }, 0);
    EXPECT_TRUE(closed) << closed;
}

TEST_F(SharedConnection, SessionsOnOneConnectionAreStillTwoUsers)
{
    auto mine = open(launcher, u"A"_s);
    addItem(*mine, 1);
    auto theirs = std::make_unique<TTable>(u"A"_s, u"Items"_s);
    theirs->SetSession(module);
    theirs->SetExclusive(true);
    EXPECT_THROW(theirs->Open(), EDBEngineError);
    theirs->SetExclusive(false);
    theirs->Open();

    ExpectRowLocksKeepTwoUsersApart(*mine, *theirs);

    // One session's transaction is its own: the other does not see its rows before the commit,
    // and none after a rollback.
    TDatabase &db = launcher.Database(u"A"_s);
    db.StartTransaction({u"Items"_s});
    addItem(*mine, 2);
    theirs->Refresh();
    EXPECT_EQ(theirs->RecordCount(), 1);
    addItem(*theirs, 3); // stored at once, whatever becomes of the other's transaction
    db.Rollback();
    mine->Refresh();
    theirs->Refresh();
    EXPECT_EQ(mine->RecordCount(), 2);
    EXPECT_EQ(theirs->RecordCount(), 2);
    EXPECT_FALSE(mine->Locate(u"Id"_s, 2));

    db.StartTransaction({u"Items"_s});
    addItem(*mine, 4);
    db.Commit();
    theirs->Refresh();
    EXPECT_TRUE(theirs->Locate(u"Id"_s, 4));

    // Both close; the exclusive open of one is then refused to the other.
    mine->Close();
    theirs->Close();
    theirs->SetExclusive(true);
    theirs->Open();
    EXPECT_THROW(mine->Open(), EDBEngineError);
    theirs->Close();
    EXPECT_NO_THROW(mine->Open());
}

} // namespace
} // namespace lxtest
