// The repair of a damaged results table: time and peak memory (maximum resident set) for a
// table of 100,000 and of 1,000,000 turns, damaged two ways: its root page zeroed (every row is
// found on the pages themselves) and the file cut off in the middle of a page at two thirds.
// Each repair runs in a process of its own, so its peak is its own.
//   lx_repair_bench [FOLDER]      (default: a temporary folder)

#include "bench/benchargs.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 PageSize = 4096;

// A product database in `folder` whose results table holds `turns` turns of 1,000 pupils.
void makeResults(const QString &folder, qint64 turns)
{
    {
        lx::db::TSession session(u"bench-make"_s);
        lx::schema::CreateEmptyDatabase(session, Aliases::Product, folder, lx::schema::DatabaseKind::Product);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"make"_s);
        db.setDatabaseName(folder + u"/results.dat"_s);
        db.open();
        QSqlQuery(db).exec(u"BEGIN"_s);
        QSqlQuery q(db);
        q.prepare(u"INSERT INTO results (PupilNo, ExerciseName, WorkedTime, ItemCount, CorrectCount, Date, Report, "
                  "PercCorrect, ResultsOK, ExerciseNo, ExerciseMapNo) VALUES (?, '3. Vul de letter in: d of t', "
                  "'00:04:30.000', 14, 11, '2026-12-05', ?, 79, 0, 1045, 1031)"_s);
        for (qint64 turn = 0; turn < turns; ++turn) {
            q.addBindValue(turn % 1000 + 1);
            q.addBindValue(u"{h}Vul de letter in: d of t - 5-12-2026\r\n{w}paart\r\n{w}bant\r\n{w}rant %1\r\n"_s.arg(turn));
            if (!q.exec())
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        }
        QSqlQuery(db).exec(u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"make"_s);
}

// The child: repairs the results table in `folder` and prints time, rows and its peak memory.
int repairOnly(const QString &folder)
{
    lx::db::TSession session(u"bench-repair"_s);
    session.Database(u"Bench"_s).SetDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    const lx::db::TRepairResult result = lx::db::RepairTable(session.Database(u"Bench"_s), u"Results"_s,
                                                                  lx::schema::FindTable(lx::schema::DatabaseKind::Product, u"Results"_s));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    const QString lost = result.rowsLostKnown ? QString::number(result.rowsLost)
                                              : u"%1 to %2"_s.arg(result.rowsLost).arg(result.rowsLostAtMost);
    std::printf("%10.0f ms  kept %8lld  lost %-18s  peak %6ld MB\n", ms, result.rowsKept, qPrintable(lost),
                usage.ru_maxrss / 1024);
    return 0;
}

struct Damage
{
    const char *name;
    void (*apply)(QFile &file);
};

const Damage damages[] = {
    {"root page zeroed",
     [](QFile &file) {
         file.seek(PageSize);
         file.write(QByteArray(PageSize, '\0'));
     }},
    {"cut off mid-page ",
     [](QFile &file) { file.resize(file.size() * 2 / 3 / PageSize * PageSize + PageSize / 2 + 123); }},
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == u"--repair"_s)
        return repairOnly(args.at(2));
    if (const int code = bench::CheckFolderArgument(args.mid(1), "lx_repair_bench [FOLDER]"); code >= 0)
        return code;
    QTemporaryDir temp;
    const QString base = args.size() > 1 ? args.at(1) : temp.path();
    for (const qint64 turns : {100'000LL, 1'000'000LL}) {
        const QString source = base + u"/source-%1"_s.arg(turns);
        if (!QFile::exists(source + u"/results.dat"_s)) {
            QDir().mkpath(source);
            makeResults(source, turns);
        }
        std::printf("results table of %lld turns, %lld MB\n", turns, QFile(source + u"/results.dat"_s).size() >> 20);
        for (const Damage &damage : damages) {
            const QString folder = base + u"/damaged"_s;
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            QFile::copy(source + u"/results.dat"_s, folder + u"/results.dat"_s);
            QFile file(folder + u"/results.dat"_s);
            file.open(QIODevice::ReadWrite);
            damage.apply(file);
            file.close();
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(app.applicationFilePath(), {u"--repair"_s, folder});
            child.waitForFinished(-1);
            std::printf("  %s %s", damage.name, child.readAllStandardOutput().constData());
            std::fflush(stdout);
        }
    }
    return 0;
}
