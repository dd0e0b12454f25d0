// The school's server halts (its processes stopped, as on a disk that hangs) while its host still
// answers: a statement that gets no answer is given up within a bound and said as a server that
// cannot be reached, the program's event loop runs meanwhile, and once the server goes on the
// same cursors work again and nothing given up is stored after all.

#include "tests/platform/db/testbackend.h"
#include "tests/support/privatecluster.h"
#include "tests/support/serversettings.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace lxtest {
namespace {

// Longer than any bound of an ordinary statement: a wait that reaches it was never given up.
constexpr int HungMs = 60000;

class HaltedServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!cluster.available())
            GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
        ASSERT_TRUE(lx::test::StartSchoolDatabase(cluster, session)) << cluster.error().toStdString();
        session.Database(u"Test"_s).CreateTable(itemsTable());
        items = std::make_unique<TTable>(u"Test"_s, u"Items"_s);
        items->SetSession(session);
        items->Open();
        addItem(1);
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
        ticker.start(100);
    }

    void addItem(int id)
    {
        items->Append();
        items->FieldByName(u"Id"_s).SetAsInteger(id);
        items->FieldByName(u"Code"_s).SetAsString(u"c"_s);
        items->Post();
    }

    // What the call throws while the server is halted, and how long it took to say so.
    struct Outcome
    {
        int code = 0;
        QString message;
        qint64 ms = 0;
        int ticks = 0;
    };
    Outcome whileHalted(const std::function<void()> &call)
    {
        Outcome outcome;
        lx::test::ResumeLater resumeLater(cluster, HungMs);
        QElapsedTimer clock;
        clock.start();
        ticks = 0;
        try {
            call();
        } catch (const EDBEngineError &e) {
            outcome.code = e.ErrorCode();
            outcome.message = e.Message();
        }
        outcome.ms = clock.elapsed();
        outcome.ticks = ticks;
        if (items->State() != TDataSetState::Browse)
            items->Cancel();
        return outcome;
    }

    void expectSaidAsUnreachable(const Outcome &outcome)
    {
        EXPECT_EQ(outcome.code, ErrorCodes::ServerUnreachable) << outcome.message.toStdString();
        // A write in a transaction of its own hears that the connection went and nothing was stored.
        EXPECT_TRUE(outcome.message.startsWith(u"De server van de school (127.0.0.1:"_s)
                    || outcome.message.startsWith(u"De verbinding met de server van de school (127.0.0.1:"_s))
            << outcome.message.toStdString();
        EXPECT_LT(outcome.ms, HungMs) << "the statement was never given up";
        // The program's own timer ticked on while the statement waited: its window lived.
        EXPECT_GE(outcome.ticks, 20) << "the event loop stood still for " << outcome.ms << " ms";
    }

    int rowsWithId(int id)
    {
        items->Refresh();
        int rows = 0;
        for (items->First(); !items->Eof(); items->Next())
            rows += items->FieldByName(u"Id"_s).AsInteger() == id ? 1 : 0;
        return rows;
    }

    lx::test::PrivateCluster cluster;
    TSession session{u"halted"_s};
    std::unique_ptr<TTable> items;
    QTimer ticker;
    int ticks = 0;
};

// A write and a read, as a pupil's answer or a click.
struct HaltedCall
{
    const char *name;
    bool write;
};

class HaltedServerCalls : public HaltedServer, public ::testing::WithParamInterface<HaltedCall>
{
};

TEST_P(HaltedServerCalls, AreSaidAsAServerOutOfReachAndTheCursorWorksOnceItGoesOn)
{
    ASSERT_TRUE(cluster.pause()) << cluster.error().toStdString();
    const Outcome outcome = whileHalted([this] {
        if (GetParam().write)
            addItem(2);
        else
            items->Refresh();
    });
    ASSERT_TRUE(cluster.resume()) << cluster.error().toStdString();
    expectSaidAsUnreachable(outcome);

    EXPECT_NO_THROW(addItem(3));
    EXPECT_EQ(rowsWithId(3), 1);
    // A write the server got before it halted runs when it goes on: its outcome was unknown to
    // the program, which did not send it again.
    const int given = rowsWithId(2);
    EXPECT_LE(given, 1);
    EXPECT_EQ(items->RecordCount(), 2 + given);
}

INSTANTIATE_TEST_SUITE_P(Calls, HaltedServerCalls,
                         ::testing::Values(HaltedCall{"Write", true}, HaltedCall{"Read", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The write was already on the server, waiting for a table another session holds, when the
// server halted: given up, it is cancelled, and not stored after all once the server goes on
// and the other session lets go.
TEST_F(HaltedServer, AWriteGivenUpIsCancelledAndNotStoredWhenTheServerGoesOn)
{
    QSqlDatabase other = lx::test::AddServerConnection(u"halted-other"_s, cluster.account(), u"school"_s);
    ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
    {
        QSqlQuery lock(other);
        // A program that never gives up the write still ends its wait, later, and fails.
        ASSERT_TRUE(lock.exec(u"SET idle_in_transaction_session_timeout = '%1ms'"_s.arg(HungMs + 10000)));
        ASSERT_TRUE(lock.exec(u"BEGIN"_s));
        ASSERT_TRUE(lock.exec(u"LOCK TABLE items IN EXCLUSIVE MODE"_s)) << lock.lastError().text().toStdString();
        // The write starts now, the server halts a moment later with the write waiting.
        std::thread halt([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            cluster.pause();
        });
        const Outcome outcome = whileHalted([this] { addItem(2); });
        halt.join();
        ASSERT_TRUE(cluster.resume()) << cluster.error().toStdString();
        expectSaidAsUnreachable(outcome);

        // The cancel reaches the waiting write once the server runs: it no longer waits.
        QSqlQuery waiting(other);
        QElapsedTimer clock;
        clock.start();
        int writers = 1;
        while (writers > 0 && clock.elapsed() < 20000) {
            ASSERT_TRUE(waiting.exec(u"SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                     u"AND pid <> pg_backend_pid()"_s));
            writers = waiting.next() ? waiting.value(0).toInt() : 0;
        }
        EXPECT_EQ(writers, 0) << "the given-up write still waits on the server";
        ASSERT_TRUE(lock.exec(u"COMMIT"_s));
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"halted-other"_s);

    EXPECT_EQ(rowsWithId(2), 0);
    EXPECT_NO_THROW(addItem(3));
    EXPECT_EQ(items->RecordCount(), 2);
}

} // namespace
} // namespace lxtest
