// The table engine against the same work done with plain SQL statements on the same SQLite
// file, measured in one run; prints each time and the ratio engine / plain.
//   lx_db_bench [--no-append] [FOLDER]
// FOLDER keeps the 1,000,000-row table between runs (default: a temporary folder).

#include "bench/benchargs.h"
#include "foundation/schema/lexvaneschema.h"
#include "platform/db/table.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;
using namespace lx::db;

namespace {

constexpr int AppendRows = 10000;
constexpr int BigRows = 1000000;
constexpr int RowsPerPupil = 500;
// Pupils comes to 2,000. fillBig gives row i to pupil i % 2000 + 1, so each pupil gets exactly
// RowsPerPupil = 500 rows, and the walk check in main relies on that.
constexpr int Pupils = BigRows / RowsPerPupil;
constexpr int Lookups = 20000;
constexpr int WalkedPupils = 200;

// One line of the final table; its ratio column is engineMs / plainMs.
struct Figure
{
    const char *what;
    double engineMs;
    double plainMs;
};

// The busy timeout lets these statements wait up to 10 s on a lock that the engine's own
// connection holds on the same file. synchronous=FULL makes every autocommitted statement sync to
// disk, so the plain side pays for durability as the engine's posts do.
QSqlDatabase plainConnection(const QString &file, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    db.setDatabaseName(file);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
    db.open();
    QSqlQuery(db).exec(u"PRAGMA synchronous=FULL"_s);
    return db;
}

// Dereferenced without a check, so the schema must contain a Results table for the Product
// database.
const TTableDef &resultsDef()
{
    return *lx::schema::FindTable(lx::schema::DatabaseKind::Product, u"Results"_s);
}

// Wall-clock time of one call of work, in milliseconds: 1,500,000 ns elapsed gives 1.5.
template <typename F>
double timed(F &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The engine and the plain statements take turns, a few rounds each, and the best round of each
// counts: the first to read a page from disk would otherwise pay for both, and a machine busy
// with other work now and then would decide the ratio. LX_BENCH_ROUNDS sets another number
// (1 under callgrind, whose instruction counts of the functions below need no rounds).
const int Rounds = std::max(1, qEnvironmentVariableIntValue("LX_BENCH_ROUNDS") ?: 5);

// Each round runs the engine and then the plain side, and keeps the lower time of each. The 1e300
// start makes the first round's times always replace it.
template <typename E, typename P>
std::pair<double, double> bestOfRounds(E &&engine, P &&plain)
{
    double bestEngine = 1e300;
    double bestPlain = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        bestEngine = std::min(bestEngine, engine());
        bestPlain = std::min(bestPlain, plain());
    }
    return {bestEngine, bestPlain};
}

// Fills the table through SQL alone, with synchronous=OFF and one transaction, since only the
// later cases are measured. The table itself must already exist from the engine's CreateTable in
// main.
void fillBig(const QString &file)
{
    QSqlDatabase db = plainConnection(file, u"fill"_s);
    QSqlQuery(db).exec(u"PRAGMA synchronous=OFF"_s);
    db.transaction();
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO results (\"PupilNo\", \"ExerciseName\", \"WorkedTime\", \"ItemCount\", \"CorrectCount\", "
              "\"Date\", \"PercCorrect\", \"ResultsOK\", \"ExerciseNo\", \"ExerciseMapNo\") VALUES (?,?,?,?,?,?,?,?,?,?)"_s);
    // Rows of all pupils interleaved, as turns arrive in a school.
    for (int i = 0; i < BigRows; ++i) {
        // Row 37, for example, goes to pupil 38 with CorrectCount 16, PercCorrect 80 and ResultsOK
        // 1, because 16 or more of 20 counts as OK.
        q.bindValue(0, i % Pupils + 1);
        q.bindValue(1, u"3. Hakken en plakken"_s);
        q.bindValue(2, u"00:04:12.000"_s);
        q.bindValue(3, 20);
        q.bindValue(4, i % 21);
        q.bindValue(5, u"2026-01-05"_s);
        q.bindValue(6, (i % 21) * 5);
        q.bindValue(7, (i % 21) >= 16 ? 1 : 0);
        q.bindValue(8, 1000 + i % 40);
        q.bindValue(9, 7);
        q.exec();
    }
    db.commit();
    // The query and the database handle are released before removeDatabase, which expects no live
    // copy of the connection to remain.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"fill"_s);
}

// The table is opened before the clock starts, so only the loop of posts is measured. FlushBuffers
// after each Post is what main's heading calls a durable post per row.
double appendEngine(TSession &session)
{
    TTable t(u"Bench"_s, u"Results"_s);
    t.SetSession(session);
    t.Open();
    const double ms = timed([&] {
        for (int i = 0; i < AppendRows; ++i) {
            t.Append();
            t.FieldByName(u"PupilNo"_s).SetAsInteger(i % 50 + 1);
            t.FieldByName(u"ExerciseName"_s).SetAsString(u"3. Hakken en plakken"_s);
            t.FieldByName(u"WorkedTime"_s).SetAsTime(QTime(0, 4, 12));
            t.FieldByName(u"ItemCount"_s).SetAsInteger(20);
            t.FieldByName(u"CorrectCount"_s).SetAsInteger(i % 21);
            t.FieldByName(u"Date"_s).SetAsDate(QDate(2026, 1, 5));
            t.FieldByName(u"PercCorrect"_s).SetAsInteger((i % 21) * 5);
            t.FieldByName(u"ResultsOK"_s).SetAsBoolean(i % 21 >= 16);
            t.FieldByName(u"ExerciseNo"_s).SetAsInteger(1000 + i % 40);
            t.FieldByName(u"ExerciseMapNo"_s).SetAsInteger(7);
            t.Post();
            t.FlushBuffers();
        }
    });
    t.Close();
    return ms;
}

// Runs outside a transaction, so each exec commits its own row. The values mirror appendEngine's,
// with time and date bound as ISO text.
double appendPlain(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO results (\"PupilNo\", \"ExerciseName\", \"WorkedTime\", \"ItemCount\", \"CorrectCount\", "
              "\"Date\", \"Report\", \"PercCorrect\", \"ResultsOK\", \"ExerciseNo\", \"ExerciseMapNo\") "
              "VALUES (?,?,?,?,?,?,?,?,?,?,?)"_s);
    return timed([&] {
        for (int i = 0; i < AppendRows; ++i) {
            q.bindValue(0, i % 50 + 1);
            q.bindValue(1, u"3. Hakken en plakken"_s);
            q.bindValue(2, QTime(0, 4, 12).toString(Qt::ISODateWithMs));
            q.bindValue(3, 20);
            q.bindValue(4, i % 21);
            q.bindValue(5, QDate(2026, 1, 5).toString(Qt::ISODate));
            // A null QString variant stores SQL NULL in Report.
            q.bindValue(6, QVariant(QMetaType::fromType<QString>()));
            q.bindValue(7, (i % 21) * 5);
            q.bindValue(8, i % 21 >= 16 ? 1 : 0);
            q.bindValue(9, 1000 + i % 40);
            q.bindValue(10, 7);
            q.exec();
        }
    });
}

// The measured work of each case, one function per side, so that a profile names them.
[[gnu::noinline]] long long locateEngine(TTable &t, const std::vector<int> &keys)
{
    // The sum of CorrectCount over the rows found is compared in main with locatePlain's sum, so
    // both sides must find the same rows.
    long long sum = 0;
    for (int key : keys) {
        if (t.FindKey({key}))
            sum += t.FieldByName(u"CorrectCount"_s).AsInteger();
    }
    return sum;
}

// The statement selects rowid and then every column. Index 6 is read as the CorrectCount that
// locateEngine sums, and main's mismatch line would show a disagreement. finish releases the
// result before the next exec.
[[gnu::noinline]] long long locatePlain(QSqlQuery &q, const std::vector<int> &keys)
{
    long long sum = 0;
    for (int key : keys) {
        q.bindValue(0, key);
        q.exec();
        if (q.next())
            sum += q.value(6).toInt();
        q.finish();
    }
    return sum;
}

[[gnu::noinline]] long long walkEngine(TTable &t, const std::vector<int> &pupils)
{
    // SetRange works on the index that main sets before Open, ind_PupilNo, and limits the walk to
    // pupil p. CorrectCount is never below 0 in the filled table, so each row adds 1, and reading
    // ExerciseName adds a string fetch to each row.
    long long rows = 0;
    for (int p : pupils) {
        t.SetRange({p}, {p});
        for (t.First(); !t.Eof(); t.Next()) {
            rows += t.FieldByName(u"CorrectCount"_s).AsInteger() >= 0;
            (void)t.FieldByName(u"ExerciseName"_s).AsString();
        }
    }
    return rows;
}

[[gnu::noinline]] long long walkPlain(QSqlQuery &walk, const std::vector<int> &pupils)
{
    // ORDER BY PupilNo, rowid walks the rows in the same order as the index. value(3) is read to
    // match the engine's ExerciseName fetch.
    long long rows = 0;
    for (int p : pupils) {
        walk.bindValue(0, p);
        walk.exec();
        while (walk.next()) {
            rows += walk.value(6).toInt() >= 0;
            (void)walk.value(3).toString();
        }
        walk.finish();
    }
    return rows;
}

// A function of its own, so a profile names the counting apart from the setting of the range.
[[gnu::noinline]] int countRange(TTable &t)
{
    return t.RecordCount();
}

// The range is set before the clock runs: what is measured is the count alone.
[[gnu::noinline]] double countEngine(TTable &t, const std::vector<int> &pupils, long long *counted)
{
    // Returns summed milliseconds rather than a checksum. The count goes to *counted, which the
    // caller resets each round.
    double ms = 0;
    for (int p : pupils) {
        t.SetRange({p}, {p});
        ms += timed([&] { *counted += countRange(t); });
    }
    return ms;
}

[[gnu::noinline]] long long countPlain(QSqlQuery &count, const std::vector<int> &pupils)
{
    long long counted = 0;
    for (int p : pupils) {
        count.bindValue(0, p);
        count.exec();
        if (count.next())
            counted += count.value(0).toInt();
        count.finish();
    }
    return counted;
}

// The fixed seed gives every run, and both sides, the same keys. bounded(max) + 1 ranges over
// 1..max.
std::vector<int> randomKeys(int count, int max)
{
    std::vector<int> keys;
    QRandomGenerator random(42);
    for (int i = 0; i < count; ++i)
        keys.push_back(random.bounded(max) + 1);
    return keys;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    QStringList args = app.arguments().mid(1);
    // removeAll returns how many copies of the flag it removed, so append is true only when
    // --no-append is absent.
    const bool append = !args.removeAll(u"--no-append"_s);
    // A non-negative code from the folder check ends the program with that code.
    if (const int code = bench::CheckFolderArgument(args, "lx_db_bench [--no-append] [FOLDER]"); code >= 0)
        return code;
    const QString folder = args.isEmpty() ? tmp.path() : args.first();
    std::vector<Figure> figures;

    // Appending with a durable post each.
    if (append) {
        // The append case uses a folder of its own, so its rows never reach the big table. The
        // plain side runs first, so the engine then appends to a table already holding those
        // 10,000 rows.
        QTemporaryDir appendDir;
        TSession session(u"bench"_s);
        session.Database(u"Bench"_s).SetDirectory(appendDir.path());
        session.Database(u"Bench"_s).CreateTable(resultsDef());
        QSqlDatabase plain = plainConnection(appendDir.path() + u"/results.dat"_s, u"plain-append"_s);
        const double plainMs = appendPlain(plain);
        const double engineMs = appendEngine(session);
        figures.push_back({"append 10,000 rows, each post durable", engineMs, plainMs});
        plain.close();
        plain = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"plain-append"_s);
    }

    TSession session(u"bench"_s);
    session.Database(u"Bench"_s).SetDirectory(folder);
    const QString file = folder + u"/results.dat"_s;
    // A true result is taken to mean a new, empty table that must be filled. A kept FOLDER whose
    // table already exists skips the slow fill.
    if (session.Database(u"Bench"_s).CreateTable(resultsDef())) {
        std::printf("building the 1,000,000-row Results table ...\n");
        fillBig(file);
    }
    QSqlDatabase plain = plainConnection(file, u"plain"_s);

    // Locating a row by its key.
    {
        // 20,000 keys in 1..1,000,000, looked up by ResultNo, with the same vector used for both
        // sides.
        const std::vector<int> keys = randomKeys(Lookups, BigRows);
        TTable t(u"Bench"_s, u"Results"_s);
        t.SetSession(session);
        t.Open();
        QSqlQuery q(plain);
        q.prepare(u"SELECT rowid, * FROM results WHERE \"ResultNo\" = ? LIMIT 1"_s);
        long long sum = 0;
        long long plainSum = 0;
        const auto [engineMs, plainMs] = bestOfRounds([&] { return timed([&] { sum = locateEngine(t, keys); }); },
                                                      [&] { return timed([&] { plainSum = locatePlain(q, keys); }); });
        if (sum != plainSum)
            std::printf("mismatch in lookups: %lld / %lld\n", sum, plainSum);
        figures.push_back({"locate by key (20,000 look-ups)", engineMs, plainMs});
    }

    // Walking and counting one pupil's rows of the big table.
    {
        const std::vector<int> pupils = randomKeys(WalkedPupils, Pupils);
        TTable t(u"Bench"_s, u"Results"_s);
        t.SetSession(session);
        // The index is chosen before Open, and walkEngine's SetRange works on it.
        t.SetIndexName(u"ind_PupilNo"_s);
        t.Open();
        QSqlQuery walk(plain);
        walk.setForwardOnly(true);
        walk.prepare(u"SELECT rowid, * FROM results WHERE \"PupilNo\" = ? ORDER BY \"PupilNo\", rowid"_s);
        long long rows = 0;
        long long plainRows = 0;
        const auto [engineWalk, plainWalk] =
            bestOfRounds([&] { return timed([&] { rows = walkEngine(t, pupils); }); },
                         [&] { return timed([&] { plainRows = walkPlain(walk, pupils); }); });
        // Besides agreeing with each other, both sides must see 200 × 500 = 100,000 rows.
        if (rows != plainRows || rows != qint64(WalkedPupils) * RowsPerPupil)
            std::printf("mismatch in walks: %lld / %lld\n", rows, plainRows);
        figures.push_back({"walk one pupil's 500 rows of 1,000,000 (200 pupils)", engineWalk, plainWalk});

        QSqlQuery count(plain);
        count.prepare(u"SELECT COUNT(*) FROM results WHERE \"PupilNo\" = ?"_s);
        long long counted = 0;
        long long plainCounted = 0;
        // The engine lambda returns countEngine's milliseconds as they are, leaving the SetRange
        // calls outside the time. The counts compared afterwards are those of the last round.
        const auto [engineCount, plainCount] = bestOfRounds(
            [&] {
                counted = 0;
                return countEngine(t, pupils, &counted);
            },
            [&] { return timed([&] { plainCounted = countPlain(count, pupils); }); });
        if (counted != plainCounted)
            std::printf("mismatch in counts: %lld / %lld\n", counted, plainCounted);
        figures.push_back({"count one pupil's range (200 pupils)", engineCount, plainCount});
    }

    // A ratio below 1 means the engine was faster: 30 ms against 20 ms prints 1.50.
    std::printf("\n%-55s %12s %12s %8s\n", "work", "engine ms", "plain ms", "ratio");
    for (const Figure &f : figures)
        std::printf("%-55s %12.1f %12.1f %8.2f\n", f.what, f.engineMs, f.plainMs, f.engineMs / f.plainMs);
    return 0;
}
