// The school's server restarts while a program has its tables open: what fails meanwhile says
// so in Dutch, and the program's open cursors work again once the server answers.

#include "tests/platform/db/testbackend.h"
#include "tests/support/privatecluster.h"
#include "tests/support/serversettings.h"
#include "tests/support/serverwait.h"

#include "platform/db/transaction.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lxtest {
namespace {

class ServerRestart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!cluster.available())
            GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
        ASSERT_TRUE(lx::test::StartSchoolDatabase(cluster, session)) << cluster.error().toStdString();
        session.Database(u"Test"_s).CreateTable(itemsTable());
        session.Database(u"Test"_s).CreateTable(groupsTable());
        items = open(u"Items"_s);
        groups = open(u"Groups"_s);
        addItem(1);
    }

    std::unique_ptr<TTable> open(const QString &name)
    {
        auto t = std::make_unique<TTable>(u"Test"_s, name);
        t->SetSession(session);
        t->Open();
        return t;
    }

    void addItem(int id)
    {
        items->Append();
        items->FieldByName(u"Id"_s).SetAsInteger(id);
        items->FieldByName(u"Code"_s).SetAsString(u"c"_s);
        items->Post();
    }

    void addGroup(int grp)
    {
        groups->Append();
        groups->FieldByName(u"Grp"_s).SetAsInteger(grp);
        groups->Post();
    }

    // The text of the error the call throws; empty when it throws none.
    template<typename F>
    QString failure(F call)
    {
        try {
            call();
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), ErrorCodes::ServerUnreachable) << e.Message().toStdString();
            return e.Message();
        }
        return {};
    }

    lx::test::PrivateCluster cluster;
    TSession session{u"restart"_s};
    std::unique_ptr<TTable> items;
    std::unique_ptr<TTable> groups;
};

TEST_F(ServerRestart, OpenCursorsReadAndWriteAgainOnceTheServerIsBack)
{
    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    // Reads and writes while the server is away fail with one Dutch message, never the
    // driver's own words, and never with an empty cause.
    const QString read = failure([&] { items->Refresh(); });
    EXPECT_TRUE(read.startsWith(u"De server van de school (127.0.0.1:"_s)) << read.toStdString();
    const QString write = failure([&] { addItem(2); });
    EXPECT_TRUE(write.startsWith(u"De server van de school (127.0.0.1:"_s)) << write.toStdString();
    if (items->State() != TDataSetState::Browse)
        items->Cancel();

    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    // The same cursors, without opening them again.
    EXPECT_NO_THROW(items->Refresh());
    EXPECT_EQ(items->RecordCount(), 1);
    EXPECT_NO_THROW(addItem(3));
    EXPECT_EQ(items->RecordCount(), 2);
    // A table opened now works as well.
    auto again = open(u"Items"_s);
    EXPECT_TRUE(again->Locate(u"Id"_s, 3));
}

TEST_F(ServerRestart, TheFirstReadOrWriteAfterARestartWorksOnANewConnection)
{
    // The server went away and came back between two uses: the first statement after it meets
    // the dropped connection, and is neither lost nor stored twice.
    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    EXPECT_NO_THROW(addItem(2));
    EXPECT_NO_THROW(items->Refresh());
    EXPECT_EQ(items->RecordCount(), 2);
    // And a read first.
    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    EXPECT_NO_THROW(items->Refresh());
    EXPECT_NO_THROW(addItem(3));
    EXPECT_EQ(items->RecordCount(), 3);
}

// The pupil import and the take-over leave their transaction through this guard when the server
// goes away: its rollback fails, and that must not end the program from a destructor.
TEST_F(ServerRestart, ATransactionLeftWhileTheServerIsAwayIsRolledBackWithoutEndingTheProgram)
{
    TDatabase &db = session.Database(u"Test"_s);
    {
        lx::db::TTransaction transaction(db, {u"Items"_s, u"Groups"_s});
        addItem(2);
        ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    }
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_NO_THROW(items->Refresh());
    EXPECT_EQ(items->RecordCount(), 1);
}

TEST_F(ServerRestart, ATransactionCutByTheRestartStoresNothingAndTheNextOneEverything)
{
    TDatabase &db = session.Database(u"Test"_s);
    {
        lx::db::TTransaction transaction(db, {u"Items"_s, u"Groups"_s});
        addItem(2);
        ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
        ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
        // The rows before the restart are gone: what follows must not be stored on its own,
        // and the commit must not report success.
        const QString more = failure([&] { addGroup(7); });
        EXPECT_FALSE(more.isEmpty()) << "a row was written outside its lost transaction";
        if (groups->State() != TDataSetState::Browse)
            groups->Cancel();
        const QString commit = failure([&] { transaction.Commit(); });
        EXPECT_FALSE(commit.isEmpty()) << "the commit of a lost transaction reported success";
    }
    EXPECT_FALSE(db.InTransaction());
    items->Refresh();
    groups->Refresh();
    EXPECT_EQ(items->RecordCount(), 1);
    EXPECT_EQ(groups->RecordCount(), 0);

    lx::db::TTransaction next(db, {u"Items"_s, u"Groups"_s});
    addItem(4);
    addGroup(8);
    EXPECT_NO_THROW(next.Commit());
    items->Refresh();
    groups->Refresh();
    EXPECT_EQ(items->RecordCount(), 2);
    EXPECT_EQ(groups->RecordCount(), 1);
}

TEST_F(ServerRestart, ClosingWhileTheServerIsAwayNeverFails)
{
    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    EXPECT_NO_THROW(items->Close());
    EXPECT_NO_THROW(groups.reset());
    EXPECT_NO_THROW(session.SetActive(false));
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    auto again = open(u"Items"_s);
    EXPECT_EQ(again->RecordCount(), 1);
}

TEST_F(ServerRestart, TheTableLockComesBackWithTheConnection)
{
    items->Close();
    auto held = std::make_unique<TTable>(u"Test"_s, u"Items"_s);
    held->SetSession(session);
    held->SetExclusive(true);
    held->Open();
    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    EXPECT_NO_THROW(held->Refresh());

    // Another user is still kept out.
    TSession other(u"other"_s);
    other.SetRemoteAccount(cluster.account());
    other.Database(u"Test"_s).SetRemoteDatabase(u"school"_s);
    TTable theirs(u"Test"_s, u"Items"_s);
    theirs.SetSession(other);
    try {
        theirs.Open();
        ADD_FAILURE() << "the exclusive open was lost with the connection";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::TableInUse) << e.Message().toStdString();
    }
}

using lx::test::AskServer;

// The table locks the server holds on the test's database, by mode: what another process meets.
QStringList tableLocksOnServer(const TServerAccount &account)
{
    return AskServer(account, u"school"_s,
                     u"SELECT mode FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2 AND objid = 0 "
                     u"AND granted ORDER BY 1"_s);
}

// The launcher and its module on one connection: after a restart the first of them to use it
// opens it again with the locks of both, and the other goes on with its cursors.
TEST_F(ServerRestart, BothSessionsOnTheSharedConnectionGoOnWithTheirLocks)
{
    groups->Close();
    TSession module(u"module"_s);
    module.SetRemoteAccount(cluster.account());
    module.Database(u"Test"_s).SetRemoteDatabase(u"school"_s);
    TTable theirs(u"Test"_s, u"Groups"_s);
    theirs.SetSession(module);
    theirs.SetExclusive(true);
    theirs.Open();
    TTable theirItems(u"Test"_s, u"Items"_s);
    theirItems.SetSession(module);
    theirItems.Open();
    // Groups exclusive and shared (an exclusive open holds both), Items shared once for both.
    const QStringList held{u"ExclusiveLock"_s, u"ShareLock"_s, u"ShareLock"_s};
    ASSERT_EQ(tableLocksOnServer(cluster.account()), held);

    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    EXPECT_NO_THROW(items->Refresh());
    EXPECT_EQ(tableLocksOnServer(cluster.account()), held);
    // The module's first work on the new connection is a transaction: it begins there whole.
    try {
        lx::db::TTransaction transaction(module.Database(u"Test"_s), {u"Items"_s});
        theirItems.Append();
        theirItems.FieldByName(u"Id"_s).SetAsInteger(9);
        theirItems.FieldByName(u"Code"_s).SetAsString(u"c"_s);
        theirItems.Post();
        transaction.Commit();
    } catch (const EDBEngineError &e) {
        ADD_FAILURE() << "the transaction after the restart failed: " << e.Message().toStdString();
    }
    EXPECT_NO_THROW(theirs.Refresh());
    EXPECT_NO_THROW(theirItems.Refresh());
    EXPECT_EQ(theirItems.RecordCount(), 2);
    theirs.Append();
    theirs.FieldByName(u"Grp"_s).SetAsInteger(5);
    EXPECT_NO_THROW(theirs.Post());

    // Each lets go of its own: the server's lock goes with the last holder.
    items->Close();
    EXPECT_EQ(tableLocksOnServer(cluster.account()), held);
    theirItems.Close();
    EXPECT_EQ(tableLocksOnServer(cluster.account()), (QStringList{u"ExclusiveLock"_s, u"ShareLock"_s}));
    theirs.Close();
    EXPECT_TRUE(tableLocksOnServer(cluster.account()).isEmpty());
}

// The row locks the server holds on the test's database ("key row"): what another process meets.
QStringList rowLocksOnServer(const TServerAccount &account)
{
    return AskServer(account, u"school"_s,
                     u"SELECT classid::text || ' ' || objid::text FROM pg_locks WHERE locktype = 'advisory' "
                     u"AND objsubid = 2 AND objid <> 0 AND granted"_s);
}

// The backend on the server that holds the row lock of the edit.
QString rowLockHolder(const TServerAccount &account)
{
    return AskServer(account, u"school"_s,
                     u"SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2 AND objid <> 0 "
                     u"AND granted"_s)
        .value(0);
}

// Lets the program's event loop run for a moment, as it does while the user thinks.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The register manager edits a pupil and the teacher thinks while the server restarts: the
// row's lock is taken again without waiting for the manager's next statement, so the pupil's
// launcher is kept out meanwhile, and the edit is then stored. The same for a table held
// exclusively (the teacher program's mark that keeps the assistant out).
TEST_F(ServerRestart, AnEditLockAndAnExclusiveOpenHeldOverARestartStillKeepOtherUsersOut)
{
    groups->Close();
    groups->SetExclusive(true);
    groups->Open();
    const QStringList tablesHeld = tableLocksOnServer(cluster.account());
    ASSERT_TRUE(tablesHeld.contains(u"ExclusiveLock"_s));
    ASSERT_TRUE(items->FindKey({1}));
    items->Edit();
    items->FieldByName(u"Code"_s).SetAsString(u"nieuw"_s);
    const QStringList held = rowLocksOnServer(cluster.account());
    ASSERT_EQ(held.size(), 1);

    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    ASSERT_TRUE(rowLocksOnServer(cluster.account()).isEmpty()) << "the restart left the lock in place";
    // Nothing of the program runs but its event loop; the locks must be back within a few tries.
    const auto back = lx::test::AwaitServer([&] { return rowLocksOnServer(cluster.account()); }, held);
    EXPECT_TRUE(back) << "the edit's row lock did not come back: " << back;
    EXPECT_EQ(tableLocksOnServer(cluster.account()), tablesHeld) << "the exclusive open did not come back";

    EXPECT_NO_THROW(items->Post());
    EXPECT_TRUE(rowLocksOnServer(cluster.account()).isEmpty());
    auto again = open(u"Items"_s);
    ASSERT_TRUE(again->FindKey({1}));
    EXPECT_EQ(again->FieldByName(u"Code"_s).AsString(), u"nieuw"_s);
}

// A socket listening on the server's loopback port, for a stand-in while the server is away;
// -1 when the port cannot be had.
int listenOn(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Stands in for a server that is away while its computer is there: each attempt to log on is
// closed at once, as a server that is still starting does. It runs in a thread of its own (the
// program may wait for an answer in its own) and notes when each attempt came.
class RefusingServer
{
public:
    explicit RefusingServer(int port)
        : m_fd(listenOn(port))
    {
        m_clock.start();
        m_thread = std::thread([this] { serve(); });
    }
    ~RefusingServer()
    {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool listening() const { return m_fd >= 0; }
    qint64 elapsed() const { return m_clock.elapsed(); }
    // Milliseconds since the stand-in began.
    std::vector<qint64> attempts() const
    {
        std::lock_guard lock(m_mutex);
        return m_attempts;
    }

private:
    void serve()
    {
        while (!m_stop && m_fd >= 0) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const int connection = ::accept(m_fd, nullptr, nullptr);
            if (connection < 0)
                continue;
            {
                std::lock_guard lock(m_mutex);
                m_attempts.push_back(m_clock.elapsed());
            }
            ::close(connection);
        }
    }

    int m_fd;
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<qint64> m_attempts;
    std::thread m_thread;
};

// Waits, with the event loop running, until the server holds the row lock again.
lx::test::ServerWait rowLockBack(const TServerAccount &account, const QStringList &held)
{
    return lx::test::AwaitServer([&] { return rowLocksOnServer(account); }, held);
}

// The server stays away far longer than a few tries: the lock watch keeps trying it every second
// rather than less and less often, so a held lock is back about a second after the server is,
// however long it was away.
TEST_F(ServerRestart, ALockWatchTriesTheServerEverySecondHoweverLongItIsAway)
{
    ASSERT_TRUE(items->FindKey({1}));
    items->Edit();
    items->FieldByName(u"Code"_s).SetAsString(u"nieuw"_s);
    const QStringList held = rowLocksOnServer(cluster.account());
    ASSERT_EQ(held.size(), 1);

    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    std::vector<qint64> attempts;
    qint64 away = 0;
    {
        RefusingServer standIn(cluster.account().port);
        ASSERT_TRUE(standIn.listening());
        idle(8000);
        attempts = standIn.attempts();
        away = standIn.elapsed();
    }
    // Tries a second apart would leave no pause near three seconds; tries that back off leave
    // one of four seconds within the first eight.
    qint64 previous = 0;
    qint64 longest = 0;
    for (qint64 at : attempts) {
        longest = std::max(longest, at - previous);
        previous = at;
    }
    longest = std::max(longest, away - previous);
    EXPECT_LT(longest, 3000) << "the server was not tried for " << longest << " ms; tries: " << attempts.size();

    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    const auto back = rowLockBack(cluster.account(), held);
    EXPECT_TRUE(back) << "the edit's row lock did not come back: " << back;
    EXPECT_NO_THROW(items->Post());
}

// A server that takes the connection but says nothing (it hangs, or its network went while the
// port stays open on the way): the window goes on while the lock watch waits for an answer.
TEST_F(ServerRestart, TheWindowGoesOnWhileTheLockWatchWaitsForAServerThatDoesNotAnswer)
{
    ASSERT_TRUE(items->FindKey({1}));
    items->Edit();
    items->FieldByName(u"Code"_s).SetAsString(u"nieuw"_s);
    const QStringList held = rowLocksOnServer(cluster.account());
    ASSERT_EQ(held.size(), 1);

    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    const int silent = listenOn(cluster.account().port); // takes connections, never a word
    ASSERT_GE(silent, 0);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    beat.start(50);
    idle(4000);
    beat.stop();
    ::close(silent);
    EXPECT_LT(longest, 2000) << "the event loop stood still for " << longest << " ms";

    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    const auto back = rowLockBack(cluster.account(), held);
    EXPECT_TRUE(back) << "the edit's row lock did not come back: " << back;
    EXPECT_NO_THROW(items->Post());
}

// The teacher program holds its mark for as long as it is open: keeping watch over a held lock
// sends the server nothing while the connection stands, and still sees the connection go.
TEST_F(ServerRestart, KeepingWatchOverAHeldLockSendsNothingWhileTheConnectionStands)
{
    groups->Close();
    groups->SetExclusive(true);
    groups->Open();
    ASSERT_TRUE(items->FindKey({1}));
    items->Edit();
    items->FieldByName(u"Code"_s).SetAsString(u"nieuw"_s);
    const QStringList held = rowLocksOnServer(cluster.account());
    ASSERT_EQ(held.size(), 1);
    const QString pid = rowLockHolder(cluster.account());
    ASSERT_FALSE(pid.isEmpty());
    // The moment the connection last began or ended a statement, and that statement.
    const auto lastStatement = [&](const QString &backend) {
        return AskServer(cluster.account(), u"postgres"_s,
                         u"SELECT state_change::text || ' ' || query FROM pg_stat_activity WHERE pid = ?"_s,
                         {backend.toInt()})
            .value(0);
    };
    const QString before = lastStatement(pid);
    ASSERT_FALSE(before.isEmpty());
    idle(3500);
    EXPECT_EQ(lastStatement(pid).toStdString(), before.toStdString()) << "keeping watch sent the server a statement";

    // Its administrator ends the connection: the locks are back on a new one. The ended backend
    // holds them until the server has ended it, so the lock counts as back only on another.
    AskServer(cluster.account(), u"postgres"_s, u"SELECT pg_terminate_backend(?)"_s, {pid.toInt()});
    const auto moved = lx::test::AwaitServer([&] { return rowLockHolder(cluster.account()); },
                                             [&](const QString &holder) { return !holder.isEmpty() && holder != pid; });
    EXPECT_TRUE(moved) << "the edit's row lock did not come back on a new connection: " << moved;
    EXPECT_EQ(rowLocksOnServer(cluster.account()), held);
    EXPECT_TRUE(tableLocksOnServer(cluster.account()).contains(u"ExclusiveLock"_s))
        << "the exclusive open did not come back";
    EXPECT_NO_THROW(items->Post());
}

// The network between the program and its server goes without a word to either end, as with a
// pulled cable or a server whose power went: every packet to or from the server's port is dropped,
// no FIN and no RST. The cut is mended when the object goes, or by a timer of its own so that a
// program that would wait for ever ends the test instead of hanging it. Needs root and nft.
class SilentCut
{
public:
    explicit SilentCut(int port)
        : m_port(port)
        , m_table("lxcut" + std::to_string(port))
    {
    }
    ~SilentCut()
    {
        mend();
        if (m_timer.joinable())
            m_timer.join();
    }
    SilentCut(const SilentCut &) = delete;
    SilentCut &operator=(const SilentCut &) = delete;

    // Why the cut cannot be made here; empty when it can.
    static std::string unavailable()
    {
        if (::geteuid() != 0)
            return "cutting the network silently needs root";
        if (::access("/usr/sbin/nft", X_OK) != 0)
            return "cutting the network silently needs nft (package nftables)";
        return {};
    }

    bool cut()
    {
        const std::string port = std::to_string(m_port);
        const std::string rules = "table ip " + m_table + " { chain input { type filter hook input priority -300; "
                                  "tcp dport " + port + " drop; tcp sport " + port + " drop; }; }";
        m_cut = std::system(("echo '" + rules + "' | /usr/sbin/nft -f -").c_str()) == 0;
        return m_cut;
    }
    // Mended after this long whatever the test does meanwhile.
    void mendAfter(int ms)
    {
        m_timer = std::thread([this, ms] {
            for (int waited = 0; waited < ms && m_cut; waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            mend();
        });
    }
    void mend()
    {
        std::lock_guard lock(m_mutex);
        if (m_cut.exchange(false))
            std::system(("/usr/sbin/nft delete table ip " + m_table).c_str());
    }

private:
    int m_port;
    std::string m_table;
    std::atomic<bool> m_cut{false};
    std::mutex m_mutex;
    std::thread m_timer;
};

// The server vanishes while the row is in edit: the store ends with the message that the server
// is away, within seconds rather than after the system's quarter of an hour, and once the network
// is back the edit is stored.
TEST_F(ServerRestart, AStoreOverAConnectionThatWentSilentSaysTheServerIsAwayInsteadOfWaiting)
{
    if (const std::string why = SilentCut::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(items->FindKey({1}));
    items->Edit();
    items->FieldByName(u"Code"_s).SetAsString(u"nieuw"_s);
    const QStringList held = rowLocksOnServer(cluster.account());
    ASSERT_EQ(held.size(), 1);

    SilentCut cut(cluster.account().port);
    ASSERT_TRUE(cut.cut());
    cut.mendAfter(45000);
    QElapsedTimer clock;
    clock.start();
    const QString said = failure([&] { items->Post(); });
    const qint64 took = clock.elapsed();
    cut.mend();
    EXPECT_TRUE(said.startsWith(u"De server van de school (127.0.0.1:"_s) && said.contains(u"niet bereikbaar"_s))
        << "after " << took << " ms: " << said.toStdString();
    EXPECT_LT(took, 30000) << "the store waited for a server that had gone";

    const auto back = rowLockBack(cluster.account(), held);
    EXPECT_TRUE(back) << "the edit's row lock did not come back: " << back;
    EXPECT_NO_THROW(items->Post());
    EXPECT_EQ(AskServer(cluster.account(), u"school"_s, u"SELECT \"Code\" FROM \"items\" WHERE \"Id\" = 1"_s).value(0),
              u"nieuw"_s);
}

// The connection that holds the edit's row lock goes silently while the teacher thinks: the
// lock watch notices it without a statement, the server lets go of what the vanished connection
// held, and the lock is taken again on a new connection once the server can be reached.
TEST_F(ServerRestart, AnEditLockOnAConnectionThatWentSilentIsTakenAgainOnceTheServerIsReachable)
{
    if (const std::string why = SilentCut::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(items->FindKey({1}));
    items->Edit();
    items->FieldByName(u"Code"_s).SetAsString(u"nieuw"_s);
    const QStringList held = rowLocksOnServer(cluster.account());
    ASSERT_EQ(held.size(), 1);
    const QString before = rowLockHolder(cluster.account());
    ASSERT_FALSE(before.isEmpty());

    {
        SilentCut cut(cluster.account().port);
        ASSERT_TRUE(cut.cut());
        idle(17000);
    }
    const auto moved = lx::test::AwaitServer([&] { return rowLockHolder(cluster.account()); },
                                             [&](const QString &holder) { return !holder.isEmpty() && holder != before; });
    EXPECT_TRUE(moved) << "the row lock is still held by the connection that went (" << before.toStdString()
                       << "): " << moved;
    // The server let go of the lock while it ends the backend; it goes from the list a moment later.
    const auto ended = lx::test::AwaitServer(
        [&] {
            return AskServer(cluster.account(), u"postgres"_s, u"SELECT 1 FROM pg_stat_activity WHERE pid = ?"_s,
                             {before.toInt()});
        },
        QStringList());
    EXPECT_TRUE(ended) << "the server still keeps the connection that went: " << ended;
    EXPECT_EQ(rowLocksOnServer(cluster.account()), held);
    EXPECT_NO_THROW(items->Post());
}

// The server is back but refuses the program's log-on (its password was changed meanwhile, or
// pg_hba.conf): the lock watch no longer asks every second, which would only fill the server's
// log, and takes the lock again once the log-on is taken again.
TEST_F(ServerRestart, ALockWatchAsksAServerThatRefusesTheLogOnOnlyNowAndThen)
{
    ASSERT_TRUE(items->FindKey({1}));
    items->Edit();
    items->FieldByName(u"Code"_s).SetAsString(u"nieuw"_s);
    const QStringList held = rowLocksOnServer(cluster.account());
    ASSERT_EQ(held.size(), 1);
    TServerAccount administrator = cluster.account();
    administrator.user = u"postgres"_s;
    administrator.password = u"postgres"_s;
    ASSERT_TRUE(lx::test::TellServer(administrator, u"postgres"_s, u"ALTER ROLE \"Admin\" PASSWORD 'anders'"_s));
    AskServer(administrator, u"postgres"_s, u"SELECT pg_terminate_backend(?)"_s, {rowLockHolder(administrator).toInt()});
    const auto refusals = [&] { return cluster.serverLog().count(u"password authentication failed for user \"Admin\""_s); };
    const qsizetype before = refusals();
    idle(8000);
    const qsizetype asked = refusals() - before;
    EXPECT_GE(asked, 1) << "the lock watch did not try the server";
    EXPECT_LE(asked, 2) << "the lock watch asked a server that refuses it " << asked << " times in 8 s";

    ASSERT_TRUE(lx::test::TellServer(administrator, u"postgres"_s, u"ALTER ROLE \"Admin\" PASSWORD 'lxprivate'"_s));
    const auto back = lx::test::AwaitServer([&] { return rowLocksOnServer(cluster.account()); }, held, 25000);
    EXPECT_TRUE(back) << "the edit's row lock did not come back once the log-on was taken: " << back;
    EXPECT_NO_THROW(items->Post());
}

// Another user, on a connection of the test's own: what another program does meanwhile.
class OtherUser
{
public:
    OtherUser(const TServerAccount &account)
        : m_db(lx::test::AddServerConnection(u"lxtest-other"_s, account, u"school"_s))
    {
        m_db.open();
    }
    ~OtherUser()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"lxtest-other"_s);
    }
    bool run(const QString &sql)
    {
        QSqlQuery q(m_db);
        return q.exec(sql);
    }

private:
    QSqlDatabase m_db;
};

QString storedCode(const TServerAccount &account)
{
    return AskServer(account, u"school"_s, u"SELECT \"Code\" FROM \"items\" WHERE \"Id\" = 1"_s).value(0);
}

// The server restarted while the row was in edit, and another user was quicker than this
// program to take the row, or changed it before this program had it again: the edit is
// refused when it is stored, with a Dutch message naming what was not stored, nothing of it is
// written, and the edit is given up: the row as it is stored now, its lock no longer held.
TEST_F(ServerRestart, AnEditWhoseLockAnotherTookMeanwhileIsRefusedAtPost)
{
    items->FieldByName(u"Code"_s).SetDisplayLabel(u"Code van het item"_s);
    const auto editMine = [&] {
        ASSERT_TRUE(items->FindKey({1}));
        items->Edit();
        items->FieldByName(u"Code"_s).SetAsString(u"mijn"_s);
    };
    const auto restart = [&] {
        ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
        ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    };
    const auto refusedPost = [&](int code, const QString &stored) {
        try {
            items->Post();
            ADD_FAILURE() << "an edit of a row another user took or changed meanwhile was stored";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), code) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(u"Code van het item: mijn"_s)) << e.Message().toStdString();
        }
        EXPECT_EQ(storedCode(cluster.account()), stored);
        EXPECT_EQ(items->State(), TDataSetState::Browse);
        EXPECT_EQ(items->FieldByName(u"Code"_s).AsString(), stored) << "the row as it is stored now";
    };

    ASSERT_NO_FATAL_FAILURE(editMine());
    const QStringList held = rowLocksOnServer(cluster.account());
    ASSERT_EQ(held.size(), 1);
    const QStringList key = held.first().split(u' ');
    const QString rowLock = u"(%1, %2)"_s.arg(key.value(0), key.value(1));
    ASSERT_NO_FATAL_FAILURE(restart());
    {
        OtherUser other(cluster.account());
        ASSERT_TRUE(other.run(u"SELECT pg_advisory_lock"_s + rowLock));
        ASSERT_TRUE(other.run(u"UPDATE \"items\" SET \"Code\" = 'hun' WHERE \"Id\" = 1"_s));
        // Held by the other user now.
        refusedPost(ErrorCodes::RecordLocked, u"hun"_s);
        EXPECT_EQ(rowLocksOnServer(cluster.account()).size(), 1) << "only the other user's lock";
        // The rest of the program works on the new connection all the same.
        EXPECT_NO_THROW(addGroup(3));
        // Let go before he leaves: a closed connection's lock goes only once the server has ended
        // its session, which may come after the next edit.
        ASSERT_TRUE(other.run(u"SELECT pg_advisory_unlock"_s + rowLock));
    }

    // Taken again after the restart, but changed meanwhile: the edit was made on the row as it
    // was, and is not stored over it.
    ASSERT_NO_FATAL_FAILURE(editMine());
    ASSERT_NO_FATAL_FAILURE(restart());
    {
        OtherUser other(cluster.account());
        ASSERT_TRUE(other.run(u"UPDATE \"items\" SET \"Code\" = 'zijn' WHERE \"Id\" = 1"_s));
    }
    refusedPost(ErrorCodes::RecordChanged, u"zijn"_s);
    EXPECT_TRUE(rowLocksOnServer(cluster.account()).isEmpty()) << "the given-up edit let go of its lock";
    // Nothing is stored without the lock again: no value is taken and no post made outside an edit.
    EXPECT_THROW(items->FieldByName(u"Code"_s).SetAsString(u"mijn"_s), EDBEngineError);
    EXPECT_THROW(items->Post(), EDBEngineError);
    EXPECT_EQ(storedCode(cluster.account()), u"zijn"_s);

    // Begun again on the row as it is now, the edit is stored, and its lock goes with it.
    ASSERT_NO_FATAL_FAILURE(editMine());
    EXPECT_NO_THROW(items->Post());
    EXPECT_EQ(storedCode(cluster.account()), u"mijn"_s);
    EXPECT_TRUE(rowLocksOnServer(cluster.account()).isEmpty());
}

// Connections the server has open on the test's database, by the time each started.
QStringList connectionsTo(const TServerAccount &account, const QString &database)
{
    return AskServer(account, u"postgres"_s,
                     u"SELECT backend_start::text FROM pg_stat_activity WHERE datname = ? ORDER BY 1"_s, {database});
}

// Two aliases of a session on one server database (the syllable table and the register), and
// the same account and database set up again (a module's next turn): one connection throughout.
TEST_F(ServerRestart, OneConnectionPerServerDatabaseOfASessionKeptWhileTheSetUpIsTheSame)
{
    const QStringList first = connectionsTo(cluster.account(), u"school"_s);
    ASSERT_EQ(first.size(), 1);
    session.Database(u"Second"_s).SetRemoteDatabase(u"school"_s);
    TTable other(u"Second"_s, u"Groups"_s);
    other.SetSession(session);
    other.Open();
    EXPECT_EQ(connectionsTo(cluster.account(), u"school"_s), first);
    other.Close();

    session.CloseTables();
    items.reset();
    groups.reset();
    session.SetRemoteAccount(cluster.account());
    session.Database(u"Test"_s).SetDirectory(QString());
    session.Database(u"Test"_s).SetRemoteDatabase(u"school"_s);
    auto again = open(u"Items"_s);
    EXPECT_EQ(again->RecordCount(), 1);
    EXPECT_EQ(connectionsTo(cluster.account(), u"school"_s), first);

    // Another login is another connection.
    TServerAccount postgres = cluster.account();
    postgres.user = u"postgres"_s;
    postgres.password = u"postgres"_s;
    session.SetRemoteAccount(postgres);
    EXPECT_FALSE(again->Active()) << "a table stayed open on the connection of the old login";
    session.Database(u"Test"_s).SetRemoteDatabase(u"school"_s);
    again = open(u"Items"_s);
    // The old login's connection closed; the server ends its backend a moment later.
    const auto one = lx::test::AwaitServer([&] { return connectionsTo(cluster.account(), u"school"_s); },
                                           [](const QStringList &now) { return now.size() == 1; });
    ASSERT_TRUE(one) << "the connection of the old login stayed: " << one;
    EXPECT_NE(connectionsTo(cluster.account(), u"school"_s), first);
}

} // namespace
} // namespace lxtest
