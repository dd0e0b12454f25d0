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
    const QStringList held = rowLocks(account);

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
        if (!cluster.stop())
            return 1;
        idle(seconds * 1000);
        if (!cluster.start())
            return 1;
        QElapsedTimer back;
        back.start();
        while (rowLocks(account) != held && back.elapsed() < 60000)
            idle(20);
        std::printf("server away %3d s: row lock held again %6lld ms after the server was back\n", seconds,
                    back.elapsed());
        std::fflush(stdout);
    }
    pupils.Cancel();
    return 0;
}
