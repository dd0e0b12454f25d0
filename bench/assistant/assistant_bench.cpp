// The database assistant's work against the same work done with plain SQL statements, on two
// copies of one product database with 1,000 pupils and 1,000,000 results, in one run: trim to
// the 20 newest results per pupil and empty the personal word lists, then check and compact
// every table file. Prints each time and the ratio assistant / plain.
//   lx_assistant_bench [FOLDER]      (default: a temporary folder)

#include "bench/benchargs.h"
#include "utilities/assistant/assistantwork.h"

#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Together these make 1,000,000 results; trimming to 20 per pupil leaves 20,000, the count the
// plain copy prints at the end.
constexpr int Pupils = 1000;
constexpr int ResultsPerPupil = 1000;
constexpr int Keep = 20;

// Open errors are not checked here; synchronous=FULL makes each commit wait for the disk, the same
// for every connection of both runs.
QSqlDatabase open(const QString &file, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    db.setDatabaseName(file);
    db.open();
    QSqlQuery(db).exec(u"PRAGMA synchronous=FULL"_s);
    return db;
}

// A failed statement is printed with its error on stderr, and the run goes on.
void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
}

// An installation root with the three databases' empty tables, then the pupils, their settings
// and their results written with plain statements (turns of different pupils interleaved, as a
// school's results come in).
void makeSchool(const QString &root)
{
    {
        // The session lives only for this block, ending before the files are opened directly
        // below.
        lx::db::TSession session(u"bench-make"_s);
        lx::schema::CreateEmptyDatabase(session, Aliases::Central, root + u"/cdbzandor/data"_s,
                                        lx::schema::DatabaseKind::Central);
        lx::schema::CreateEmptyDatabase(session, Aliases::Product, root + u"/lxnet3/data"_s,
                                        lx::schema::DatabaseKind::Product);
    }
    {
        QSqlDatabase pupils = open(root + u"/cdbzandor/data/pupils.dat"_s, u"make-pupils"_s);
        // One transaction for all inserts; without BEGIN each insert would be its own commit, each
        // waiting for the disk under synchronous=FULL.
        exec(pupils, u"BEGIN"_s);
        QSqlQuery q(pupils);
        q.prepare(u"INSERT INTO pupils (PupilNo, PupilMapNo, FirstName, LastName) VALUES (?, 1, ?, 'Jansen')"_s);
        for (int p = 1; p <= Pupils; ++p) {
            q.addBindValue(p);
            q.addBindValue(u"Leerling %1"_s.arg(p));
            q.exec();
        }
        exec(pupils, u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"make-pupils"_s);
    {
        QSqlDatabase settings = open(root + u"/lxnet3/data/psettings.dat"_s, u"make-settings"_s);
        exec(settings, u"BEGIN"_s);
        QSqlQuery q(settings);
        q.prepare(u"INSERT INTO psettings (PupilNo, PersonalWords) VALUES (?, ?)"_s);
        for (int p = 1; p <= Pupils; ++p) {
            q.addBindValue(p);
            q.addBindValue(u"2|fiets|1-3-2026|fiest|3|\r\n1|boom|2-3-2026|bom|1|\r\n"_s);
            q.exec();
        }
        exec(settings, u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"make-settings"_s);
    {
        QSqlDatabase results = open(root + u"/lxnet3/data/results.dat"_s, u"make-results"_s);
        exec(results, u"BEGIN"_s);
        QSqlQuery q(results);
        // PupilNo is the only bound value, so every row is otherwise the same; ResultNo is not
        // given.
        q.prepare(u"INSERT INTO results (PupilNo, ExerciseName, ItemCount, CorrectCount, Date, Report, ResultsOK, "
                  "ExerciseNo, ExerciseMapNo) VALUES (?, 'Hakken en plakken', 10, 8, '2026-03-02', 'w1:fiets;w2:boom', 1, 3, 1)"_s);
        // Turns outside, pupils inside: a pupil's results lie 1,000 rows apart, and his last 20
        // are in the last 20 turns.
        for (int turn = 0; turn < ResultsPerPupil; ++turn) {
            for (int p = 1; p <= Pupils; ++p) {
                q.addBindValue(p);
                q.exec();
            }
        }
        exec(results, u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"make-results"_s);
}

void copyTree(const QString &from, const QString &to)
{
    // QFile::copy refuses to overwrite an existing file, which is why main empties the targets
    // first.
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            copyTree(entry.filePath(), to + u'/' + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + u'/' + entry.fileName());
    }
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // Nanoseconds to milliseconds: 2,500,000,000 ns gives 2500.0.
    return double(timer.nsecsElapsed()) / 1e6;
}

void assistant(const QString &root)
{
    lx::db::TSession &session = lx::db::TSession::Default();
    const QString mainDir = root + u"/lxnet3"_s;
    SetUpDatabases(mainDir, session);
    // All four progress callbacks do nothing, so no output falls inside the timing.
    Assistant::TProgress progress{[](const QString &) {}, [](int) {}, [] {}, [] {}};
    Assistant::TrimResults(session, Keep, progress);
    QList<Assistant::TLostRows> lost;
    Assistant::RepairAndOptimizeTables(session, mainDir, progress, lost);
    // Deactivated before main opens this copy's results file to count it.
    session.SetActive(false);
}

// The same with statements: the settings' word lists emptied, every result past a pupil's 20
// newest deleted, then an integrity check and VACUUM of every table file but gp.
void plain(const QString &root)
{
    const QString data = root + u"/lxnet3/data/"_s;
    {
        // Both connections live in this block; removeDatabase follows only once their handles are
        // gone.
        QSqlDatabase settings = open(data + u"psettings.dat"_s, u"plain-settings"_s);
        exec(settings, u"UPDATE psettings SET PersonalWords = NULL"_s);
        QSqlDatabase results = open(data + u"results.dat"_s, u"plain-results"_s);
        // Ranks each pupil's results from the highest ResultNo down and deletes ranks over 20, so
        // of 1,000 results 980 go.
        exec(results, u"DELETE FROM results WHERE ResultNo IN (SELECT ResultNo FROM (SELECT ResultNo, ROW_NUMBER() "
                      "OVER (PARTITION BY PupilNo ORDER BY ResultNo DESC) AS n FROM results) WHERE n > %1)"_s.arg(Keep));
    }
    QSqlDatabase::removeDatabase(u"plain-settings"_s);
    QSqlDatabase::removeDatabase(u"plain-results"_s);
    for (const QString &file : QDir(data).entryList({u"*.dat"_s}, QDir::Files)) {
        if (file == u"gp.dat"_s)
            continue;
        {
            QSqlDatabase db = open(data + file, u"plain-table"_s);
            QSqlQuery check(db);
            // The check's rows are read to the end so the check runs through.
            check.exec(u"PRAGMA integrity_check"_s);
            while (check.next()) {
            }
            // The statement is released first, as SQLite refuses VACUUM while a statement is still
            // running.
            check = QSqlQuery();
            exec(db, u"VACUUM"_s);
        }
        QSqlDatabase::removeDatabase(u"plain-table"_s);
    }
}

qint64 resultsLeft(const QString &root)
{
    qint64 n = 0;
    {
        QSqlDatabase db = open(root + u"/lxnet3/data/results.dat"_s, u"count"_s);
        QSqlQuery q(db);
        q.exec(u"SELECT COUNT(*) FROM results"_s);
        // Gives -1 when the count yields no row, as when the file could not be opened.
        n = q.next() ? q.value(0).toLongLong() : -1;
    }
    QSqlDatabase::removeDatabase(u"count"_s);
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // -1 means run on; help gives 0, and an extra argument or an unknown option gives 2.
    if (const int code = bench::CheckFolderArgument(args, "lx_assistant_bench [FOLDER]"); code >= 0)
        return code;
    // Without FOLDER everything is built in a temporary folder removed at exit; a given folder
    // keeps its source for the next run.
    QTemporaryDir temp;
    const QString base = args.isEmpty() ? temp.path() : args.first();
    const QString source = base + u"/source"_s;
    if (!QFile::exists(source + u"/lxnet3/data/results.dat"_s)) {
        std::printf("building %d pupils with %d results each ...\n", Pupils, ResultsPerPupil);
        makeSchool(source);
    }
    QDir(base + u"/engine"_s).removeRecursively();
    QDir(base + u"/plain"_s).removeRecursively();
    copyTree(source, base + u"/engine"_s);
    copyTree(source, base + u"/plain"_s);

    // Plain first, then the assistant, each on its own fresh copy of the same source.
    const double plainMs = timed([&] { plain(base + u"/plain"_s); });
    const double engineMs = timed([&] { assistant(base + u"/engine"_s); });
    std::printf("trim to %d per pupil and compact, %d pupils, %d results\n", Keep, Pupils, Pupils * ResultsPerPupil);
    // A ratio above 1 means the assistant is slower: 3000 ms against 1500 gives 2.00.
    std::printf("  assistant %10.0f ms\n  plain SQL %10.0f ms\n  ratio     %10.2f\n", engineMs, plainMs, engineMs / plainMs);
    std::printf("  results left: assistant %lld, plain %lld\n", resultsLeft(base + u"/engine"_s),
                resultsLeft(base + u"/plain"_s));
    return 0;
}
