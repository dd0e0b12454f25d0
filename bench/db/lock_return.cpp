// A row in edit while the school's server goes away: how soon after the server is back its lock
// is held again, for outages of several lengths, and whether keeping watch over it sends the
// server anything while the connection stands.
//   lx_lock_return [SECONDS...]      outage lengths (default 2 8 20)
// Runs a PostgreSQL server of its own (the server programs scripts/test finds).

#include "bench/benchargs.h"
#include "tests/support/privatecluster.h"
#include "tests/support/serversettings.h"

#include "platform/db/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace lx::db;

namespace {

// A lock that is not back this long after the server is has not come back: no figure.
constexpr int kBackLimitMs = 60000;

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QStringList ask(const TServerAccount &account, const QString &sql, const QVariantList &values = {})
{
    return lx::test::AskServer(account, u"school"_s, sql, values);
}

QStringList rowLocks(const TServerAccount &account)
{
    return ask(account, u"SELECT classid::text || ' ' || objid::text FROM pg_locks WHERE locktype = 'advisory' "
                        u"AND objsubid = 2 AND objid <> 0 AND granted"_s);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    constexpr const char *usage = "lx_lock_return [SECONDS...]";
    if (bench::WantsHelp(args))
        return bench::Usage(usage, true);
    QList<int> outages;
    for (const QString &arg : args) {
        bool ok = false;
        outages << arg.toInt(&ok);
        if (!ok || outages.last() < 1)
            return bench::Usage(usage, false);
    }
    if (outages.isEmpty())
        outages = {2, 8, 20};

    lx::test::PrivateCluster cluster;
    if (!cluster.create()) {
        std::fprintf(stderr, "no server of its own: %s\n", qPrintable(cluster.error()));
        return 1;
    }
    const TServerAccount account = cluster.account();
    CreateRemoteDatabase(account, u"school"_s);
    TSession session(u"bench"_s);
    session.SetRemoteAccount(account);
    session.Database(u"Bench"_s).SetRemoteDatabase(u"school"_s);
    session.Database(u"Bench"_s).CreateTable(
        {u"Pupils"_s, {{u"Id"_s, TFieldType::Integer}, {u"Name"_s, TFieldType::String, 20}}, {{QString(), {u"Id"_s}, true}}});
    TTable pupils(u"Bench"_s, u"Pupils"_s);
    pupils.SetSession(session);
    pupils.Open();
    pupils.Append();
    pupils.FieldByName(u"Id"_s).SetAsInteger(1);
    pupils.FieldByName(u"Name"_s).SetAsString(u"Sanne"_s);
    pupils.Post();
    pupils.Edit();
    // Taken by Edit() on the session's own connection before it returned.
    const QStringList held = rowLocks(account);
    if (held.isEmpty()) {
        std::fprintf(stderr, "the row in edit holds no lock on the server: nothing to measure\n");
        return 1;
    }

    // The moment the lock's connection last began or ended a statement: it stays the same while
    // nothing is sent.
    const QString pid = ask(account, u"SELECT pid::text FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2 "
                                     u"AND objid <> 0 AND granted"_s)
                            .value(0);
    const auto lastStatement = [&] {
        return ask(account, u"SELECT state_change::text FROM pg_stat_activity WHERE pid = ?"_s, {pid.toInt()}).value(0);
    };
    const QString before = lastStatement();
    idle(10000);
    std::printf("keeping watch for 10 s while the connection stands: %s\n",
                lastStatement() == before ? "nothing sent" : "statements sent");

    for (int seconds : outages) {
        if (!cluster.stop()) {
            std::fprintf(stderr, "the server did not stop: %s\n", qPrintable(cluster.error()));
            return 1;
        }
        idle(seconds * 1000); // the outage itself
        if (!cluster.start()) {
            std::fprintf(stderr, "the server did not start again after %d s: %s\n", seconds, qPrintable(cluster.error()));
            return 1;
        }
        QElapsedTimer back;
        back.start();
        QStringList seen = rowLocks(account);
        while (seen != held && back.elapsed() < kBackLimitMs) {
            idle(20);
            seen = rowLocks(account);
        }
        if (seen != held) {
            std::fprintf(stderr, "server away %d s: gave up, the row lock was not held again within %d s after the "
                                 "server was back (held before: %s; the server shows: %s)\n",
                         seconds, kBackLimitMs / 1000, qPrintable(held.join(u", "_s)),
                         seen.isEmpty() ? "no row lock" : qPrintable(seen.join(u", "_s)));
            return 1;
        }
        std::printf("server away %3d s: row lock held again %6lld ms after the server was back\n", seconds,
                    back.elapsed());
        std::fflush(stdout);
    }
    pupils.Cancel();
    return 0;
}
