// A second user in its own process for the engine's lock, permission and durability cases.
//   lxdb_testhelper [as=UID:GID:GROUP] local|remote LOCATION COMMAND [ARG]
// Commands that hold something print "ready" (or "posted") once they hold it and then wait to
// be killed: hold, holdex, edit ID, post ID. "brief ID" edits the row, prints "ready", and at a
// line on its input stores Code "kort" and lets go (on the server only once another connection
// waits for the row), then prints "released" and waits. Commands that try something print one line and
// end: "ok", "rows N" or "error CODE MESSAGE": create, read, tryedit ID, tryexclusive,
// tryappend ID.
// With as=..., it first becomes that user (primary group GID, one extra group), with umask 022.
// "pending ID" appends the row in a transaction it keeps open, prints "ready", and at a line on
// its input commits it, prints "committed" and waits.
// "compact" compacts the table (in its own file where the folder's sticky bit asks for it) and
// prints "ok". "cut FILE" commits a change to the table file FILE with the engine alone, whatever
// table it holds. With LX_ENGINE_CUT=STEP in the environment, the process kills itself at that
// step of its commit to the table (tests/support/enginecut.h); one that was not killed there
// prints "not cut" and ends with 6.

#include "tests/platform/db/testbackend.h"
#include "tests/support/enginecut.h"
#include "tests/support/otheraccount.h"

#include "platform/db/maintenance.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lxtest;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

void addRow(TTable &items, int id)
{
    items.Append();
    items.FieldByName(u"Id"_s).SetAsInteger(id);
    items.FieldByName(u"Code"_s).SetAsString(u"kill"_s);
    items.Post();
}

// The commands that try one thing and end.
int tryOnce(TSession &session, TTable &items, const QString &command, int id)
{
    if (command == u"create"_s) {
        session.Database(u"Test"_s).CreateTable(itemsTable());
        items.Open();
        addRow(items, 1);
    } else if (command == u"read"_s) {
        items.Open();
        say(u"rows %1"_s.arg(items.RecordCount()));
        return 0;
    } else if (command == u"tryedit"_s) {
        items.Open();
        if (!items.FindKey({id}))
            return 3;
        items.Edit();
        items.FieldByName(u"Name"_s).SetAsString(u"bewerkt"_s);
        items.Post();
    } else if (command == u"tryexclusive"_s) {
        items.SetExclusive(true);
        items.Open();
    } else if (command == u"tryappend"_s) {
        items.Open();
        addRow(items, id);
    } else if (command == u"compact"_s) {
        OptimizeTable(session.Database(u"Test"_s), u"Items"_s);
    } else {
        return 2;
    }
    say(u"ok"_s);
    return 0;
}

// Waits (at most 20 s) until another connection waits for an advisory lock on the server.
// False when no other session came to wait within its time.
bool awaitWaiter(const Place &place)
{
    bool waiting = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"waiters"_s);
        const TServerAccount account = serverAccount();
        db.setHostName(account.host);
        db.setPort(account.port);
        db.setUserName(account.user);
        db.setPassword(account.password);
        db.setDatabaseName(place.location);
        if (db.open()) {
            for (int i = 0; i < 1000; ++i) {
                QSqlQuery q(db);
                waiting = q.exec(u"SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"_s) && q.next();
                if (waiting)
                    break;
                QThread::msleep(20);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"waiters"_s);
    return waiting;
}

// "brief ID": the row held until a line comes in, then changed and let go.
int holdBriefly(const Place &place, TTable &items, int id)
{
    items.Open();
    if (!items.FindKey({id}))
        return 3;
    items.Edit();
    say(u"ready"_s);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 5;
    const bool waitedFor = !place.remote || awaitWaiter(place);
    items.FieldByName(u"Code"_s).SetAsString(u"kort"_s);
    items.Post();
    say(waitedFor ? u"released"_s : u"released, but nobody waited for the row"_s);
    for (;;)
        ::pause();
}

// "cut FILE": a page of the file's header and new pages at its end, in one transaction.
int cutFile(const QString &file)
{
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const int rc = opened == SQLITE_OK ? sqlite3_exec(db,
                                                      "PRAGMA synchronous=FULL; BEGIN IMMEDIATE; "
                                                      "PRAGMA user_version=4711; CREATE TABLE lx_cut(x); "
                                                      "INSERT INTO lx_cut VALUES(zeroblob(40000)); COMMIT",
                                                      nullptr, nullptr, nullptr)
                                       : opened;
    say(rc == SQLITE_OK ? u"ok"_s : u"error %1 %2"_s.arg(rc).arg(QString::fromUtf8(sqlite3_errmsg(db))));
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first().startsWith(u"as="_s)) {
        if (!lx::test::BecomeUser(args.takeFirst().mid(3)))
            return 4;
    }
    if (args.size() < 3)
        return 2;
    TSession session(u"helper"_s);
    Place::fromArguments(args).configure(session, u"Test"_s);
    TTable items(u"Test"_s, u"Items"_s);
    items.SetSession(session);
    const QString command = args.at(2);
    const int id = args.size() > 3 ? args.at(3).toInt() : 0;
    const QString cutAt = qEnvironmentVariable("LX_ENGINE_CUT");
    if (!cutAt.isEmpty()) {
        const QString file = command == u"cut"_s ? args.value(3) : args.at(1) + u"/items.dat"_s;
        if (!lx::test::CutEngineAt(file, cutAt))
            return 7;
    }
    const auto notCut = [&](int code) {
        if (cutAt.isEmpty())
            return code;
        say(u"not cut"_s);
        return 6;
    };
    if (command == u"cut"_s)
        return notCut(cutFile(args.value(3)));
    try {
        if (command == u"brief"_s)
            return holdBriefly(Place::fromArguments(args), items, id);
        if (command == u"pending"_s) {
            items.Open();
            TTransaction transaction(session.Database(u"Test"_s), {u"Items"_s});
            addRow(items, id);
            say(u"ready"_s);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 5;
            transaction.Commit();
            say(u"committed"_s);
            for (;;)
                ::pause();
        }
        if (command != u"hold"_s && command != u"holdex"_s && command != u"edit"_s && command != u"post"_s)
            return notCut(tryOnce(session, items, command, id));
        items.SetExclusive(command == u"holdex"_s);
        items.Open();
        if (command == u"edit"_s) {
            if (!items.FindKey({id}))
                return 3;
            items.Edit();
        } else if (command == u"post"_s) {
            addRow(items, id);
            say(u"posted"_s);
            for (;;)
                ::pause();
        }
    } catch (const EDBEngineError &e) {
        say(u"error %1 %2"_s.arg(e.ErrorCode()).arg(e.Message()));
        return 1;
    }
    say(u"ready"_s);
    for (;;)
        ::pause();
}
