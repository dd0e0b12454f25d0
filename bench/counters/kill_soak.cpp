// A writer is killed many times at random moments; after each kill the table must open, pass
// the integrity check, and hold every row whose Post had returned (with the text it was given).
//   kill_soak [--kills N] [--local]
// The remote back end runs when LX_PG_HOST names a server (scripts/test sets it).

#include "bench/benchargs.h"
#include "bench/counters/soakplace.h"

#include "platform/db/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <map>

#include <csignal>

using namespace Qt::StringLiterals;
using lx::db::TFieldType;
using lx::db::TTable;

namespace {

const QString Alias = u"Soak"_s;

lx::db::TTableDef rowsTable()
{
    return {u"Rows"_s,
            {{u"Id"_s, TFieldType::Integer}, {u"Grp"_s, TFieldType::Integer}, {u"Text"_s, TFieldType::Memo}},
            {{QString(), {u"Id"_s}, true}, {u"ind_Grp"_s, {u"Grp"_s}, false}}};
}

// The text of a row: its length varies from a few bytes to several pages.
QString textOf(int id)
{
    const int length = 8 + int((quint32(id) * 2654435761u) % 30000);
    return QString(QChar(u'a' + id % 26)).repeated(length);
}

// Posts rows without end from `first` on; prints each id once its Post returned, and now and
// then changes an earlier row of its own (printed as "e ID").
int writer(const soak::Place &place, int first)
{
    lx::db::TSession session(u"writer"_s);
    place.configure(session, Alias);
    TTable t(Alias, u"Rows"_s);
    t.SetSession(session);
    t.Open();
    std::printf("open\n");
    std::fflush(stdout);
    for (int id = first;; ++id) {
        t.Append();
        t.FieldByName(u"Id"_s).SetAsInteger(id);
        t.FieldByName(u"Grp"_s).SetAsInteger(id % 7);
        t.FieldByName(u"Text"_s).SetAsString(textOf(id));
        t.Post();
        std::printf("%d\n", id);
        std::fflush(stdout);
        if (id % 5 == 0 && t.FindKey({id - 3})) {
            t.Edit();
            t.FieldByName(u"Grp"_s).SetAsInteger(-(id - 3));
            t.Post();
            std::printf("e %d\n", id - 3);
            std::fflush(stdout);
        }
    }
}

QString integrity(const soak::Place &place)
{
    if (place.remote)
        return u"ok"_s; // the server keeps its own files whole; what counts is checked by the rows
    const QString name = u"integrity"_s;
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(place.location + u"/rows.dat"_s);
        if (!db.open())
            return u"kan niet worden geopend"_s;
        QSqlQuery q(db);
        q.exec(u"PRAGMA integrity_check"_s);
        result = q.next() ? q.value(0).toString() : u"geen antwoord"_s;
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

struct Confirmed
{
    std::map<int, bool> rows; // id -> changed afterwards
};

// Checks the table after a kill: the rows confirmed by the last writer and a sample of the
// earlier ones (all of them when `all`); returns an empty text when all is well.
QString check(const soak::Place &place, const Confirmed &confirmed, int lastFirstId, bool all, QRandomGenerator &random)
{
    const QString whole = integrity(place);
    if (whole != u"ok"_s)
        return u"integriteitscontrole: "_s + whole;
    lx::db::TSession session(u"check"_s);
    place.configure(session, Alias);
    TTable t(Alias, u"Rows"_s);
    t.SetSession(session);
    try {
        t.Open();
        for (const auto &[id, changed] : confirmed.rows) {
            if (!all && id < lastFirstId - 10 && random.bounded(int(confirmed.rows.size())) >= 200)
                continue;
            if (!t.FindKey({id}))
                return u"rij %1 ontbreekt"_s.arg(id);
            if (t.FieldByName(u"Text"_s).AsString() != textOf(id))
                return u"rij %1 heeft een andere tekst"_s.arg(id);
            if (changed && t.FieldByName(u"Grp"_s).AsInteger() != -id)
                return u"de wijziging van rij %1 ontbreekt"_s.arg(id);
        }
    } catch (const lx::db::EDBEngineError &e) {
        return e.Message();
    }
    return {};
}

bool soakOn(const soak::Place &place, int kills)
{
    {
        lx::db::TSession session(u"setup"_s);
        place.configure(session, Alias);
        session.Database(Alias).CreateTable(rowsTable());
    }
    Confirmed confirmed;
    QRandomGenerator random(4711);
    QElapsedTimer clock;
    clock.start();
    int failures = 0;
    for (int k = 0; k < kills; ++k) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                QStringList{u"--writer"_s} + place.arguments() + QStringList{QString::number((k + 1) * 100000)});
        if (!p.waitForStarted(30000)) {
            std::fprintf(stderr, "the writer did not start\n");
            return false;
        }
        // A random moment: one kill in five during start-up and open, the others amid the posts.
        if (k % 5 != 0 && !p.waitForReadyRead(30000)) {
            std::fprintf(stderr, "the writer did not open the table\n");
            return false;
        }
        QThread::msleep(random.bounded(k % 5 == 0 ? 50 : 0, k % 5 == 0 ? 300 : 250));
        ::kill(pid_t(p.processId()), SIGKILL);
        if (!p.waitForFinished(30000))
            return false;
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (line == "open")
                continue;
            if (line.startsWith("e "))
                confirmed.rows[line.mid(2).toInt()] = true;
            else if (!line.isEmpty())
                confirmed.rows.emplace(line.toInt(), false);
        }
        const QString problem = check(place, confirmed, (k + 1) * 100000, k + 1 == kills, random);
        if (!problem.isEmpty()) {
            std::printf("kill %d: %s\n", k + 1, qPrintable(problem));
            ++failures;
        }
    }
    std::printf("%-10s kills %d: rows confirmed %zu, failed checks %d, %.1f s\n", qPrintable(place.name()), kills,
                confirmed.rows.size(), failures, clock.elapsed() / 1000.0);
    return failures == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--writer"_s)
        return writer(soak::Place::fromArguments(args.mid(1)), args.value(3).toInt());
    int kills = 200;
    bool localOnly = false;
    const char *usage = "kill_soak [--kills N>=1] [--local]";
    if (bench::WantsHelp(args))
        return bench::Usage(usage, true);
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == u"--kills"_s)
            kills = args.value(++i).toInt(&ok);
        else if (args[i] == u"--local"_s)
            localOnly = true;
        else
            ok = false;
        if (!ok || kills < 1)
            return bench::Usage(usage, false);
    }
    bool ok = true;
    QTemporaryDir dir;
    ok = soakOn({false, dir.path()}, kills) && ok;
    if (!localOnly && soak::serverAvailable())
        ok = soakOn(soak::Place::newRemote(u"lxkill"_s), kills) && ok;
    else if (!localOnly)
        std::printf("PostgreSQL   skipped: LX_PG_HOST is not set\n");
    return ok ? 0 : 1;
}
