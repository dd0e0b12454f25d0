// The pupil import of the central register manager: 10,000 pupils in 300 groups from the
// school-administration files, every group imported as a teacher does it (read the folder,
// check the group's lines, write the group and its pupils). Measured against plain SQL inserts
// of the same rows in one transaction on the same kind of files, in the same run.
//   lx_import_bench [FOLDER]   (default: a temporary folder)

#include "bench/benchargs.h"
#include "utilities/manager/edexfiles.h"
#include "utilities/manager/pupilimport.h"

#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/cp1252.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// 10,000 pupils spread over 300 groups by `p % Groups` leaves a remainder of 100. Groups G0 to G99
// therefore get 34 pupils each and the other 200 groups get 33.
constexpr int Groups = 300;
constexpr int PupilsTotal = 10000;

// Pads or cuts `text` to exactly `width` characters, so every column sits at a fixed offset. For
// example, `field("Sem", 5)` gives "Sem  ", and a name longer than 40 characters is cut at 40.
QString field(const QString &text, int width)
{
    return text.leftJustified(width, u' ', true);
}

// A group line is the name in 30 characters, a space and the code in 5, so the code starts at
// offset 31. A pupil line holds last name 0–39, in-between 40–49, first name 50–69, birth date
// 70–77, blanks 78–84, group code 85–89, street 90–129, number 130–139, post code 140–146 and city
// 147–187. `plainInserts` reads these same offsets.
void writeFiles(const QString &folder)
{
    QStringList groups;
    QStringList pupils;
    // Several of these names hold letters outside ASCII, so writing and reading through the cp1252
    // helpers is part of every round.
    const QStringList firstNames{u"Zoë"_s, u"Noël"_s, u"Daan"_s, u"Renée"_s, u"Sem"_s, u"Loïs"_s, u"Bram"_s};
    for (int g = 0; g < Groups; ++g)
        groups << field(u"Groep %1"_s.arg(g), 30) + u' ' + field(u"G%1"_s.arg(g), 5);
    for (int p = 0; p < PupilsTotal; ++p) {
        const int g = p % Groups;
        // Birth dates cycle through 1,500 days from 2012-01-01. Every third pupil, where `p % 3 ==
        // 0`, gets the in-between "van der".
        const QDate born = QDate(2012, 1, 1).addDays(p % 1500);
        pupils << field(u"Achternaam%1"_s.arg(p), 40) + field(p % 3 == 0 ? u"van der"_s : QString(), 10)
                      + field(firstNames.at(p % firstNames.size()), 20) + field(born.toString(u"ddMMyyyy"_s), 8)
                      + QString(7, u' ') + field(u"G%1"_s.arg(g), 5) + field(u"Dorpsstraat"_s, 40)
                      + field(QString::number(p % 200 + 1), 10) + field(u"1234 AB"_s, 7) + field(u"Utrecht"_s, 41);
    }
    lx::cp1252::writeLines(folder + u"/edexgr.txt"_s, groups);
    lx::cp1252::writeLines(folder + u"/edexll.txt"_s, pupils);
}

template <typename F>
double timed(F &&work)
{
    // Only `work()` is timed. The result is in milliseconds with fractions, taken from
    // nanoseconds.
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

[[gnu::noinline]] double importAll(const QString &folder, const QString &dataDir)
{
    lx::db::TSession session(u"bench"_s);
    // The empty central database is created and the tables are opened before the clock starts, so
    // neither is part of the measured time.
    lx::schema::CreateEmptyDatabase(session, Aliases::Central, dataDir, lx::schema::DatabaseKind::Central);
    // The manager holds its tables open while it imports.
    lx::db::TTable groups(Aliases::Central, u"pmaps"_s);
    groups.SetSession(session);
    groups.Open();
    lx::db::TTable pupilRows(Aliases::Central, u"pupils"_s);
    pupilRows.SetSession(session);
    pupilRows.Open();
    int imported = 0;
    const double ms = timed([&] {
        QStringList errors;
        // Reading errors are collected but not checked here; a shortfall shows up only in the
        // pupil count below.
        const auto files = Zandor::Edex::ReadFolder(folder, &errors);
        const auto byGroup = Zandor::Edex::PupilLinesByGroup(files);
        Zandor::TGroupImporter importer(session);
        for (const QString &line : files.GroupLines) {
            QString error;
            const auto pupils = Zandor::Edex::ParsePupilLines(byGroup.value(Zandor::Edex::GroupCode(line)),
                                                              QDate::currentDate(), &error);
            // Each group's pupils are found by the code in its line. A group whose code has no
            // pupil lines gets an empty list.
            imported += importer.Import(Zandor::Edex::GroupName(line), *pupils).PupilCount;
        }
    });
    groups.Close();
    pupilRows.Close();
    session.SetActive(false);
    // A wrong count is only reported; the time is still returned and still counts as a round.
    if (imported != PupilsTotal)
        std::fprintf(stderr, "imported %d pupils instead of %d\n", imported, PupilsTotal);
    return ms;
}

// The same rows with plain SQL on files of the same kind (a counter, the groups and the pupils,
// each its own file with synchronous=FULL): per group one counter update and one transaction per
// table, as durable as the import. With `oneCommit` one counter update and every row in one
// transaction instead.
[[gnu::noinline]] double plainInserts(const QString &folder, const QString &dataDir, bool oneCommit)
{
    QDir().mkpath(dataDir);
    struct File
    {
        QSqlDatabase db;
        std::unique_ptr<QSqlQuery> q;
    };
    auto openFile = [&](const QString &name, const QString &create) {
        File f;
        f.db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        f.db.setDatabaseName(dataDir + u'/' + name + u".dat"_s);
        f.db.open();
        f.q = std::make_unique<QSqlQuery>(f.db);
        // FULL synchronous mode on every file keeps the plain inserts as durable as the import
        // they are compared with.
        f.q->exec(u"PRAGMA synchronous=FULL"_s);
        f.q->exec(create);
        return f;
    };
    File counter = openFile(u"nextno"_s, u"CREATE TABLE nextno (No INTEGER)"_s);
    counter.q->exec(u"INSERT INTO nextno VALUES (1000)"_s);
    File groups = openFile(u"pmaps"_s, u"CREATE TABLE pmaps (OrderNo INTEGER, Name TEXT, PupilMapNo INTEGER)"_s);
    File pupils = openFile(u"pupils"_s, u"CREATE TABLE pupils (PupilMapNo INTEGER, FirstName TEXT, PupilNo INTEGER, "
                                        u"InBetween TEXT, LastName TEXT, Address TEXT, PostCode TEXT, City TEXT)"_s);
    // The index is created before any row is inserted, so each insert also pays for keeping it up
    // to date.
    pupils.q->exec(u"CREATE INDEX byGroup ON pupils (PupilMapNo, FirstName, PupilNo)"_s);
    const double ms = timed([&] {
        QStringList groupLines, lines;
        lx::cp1252::readLines(folder + u"/edexgr.txt"_s, groupLines);
        lx::cp1252::readLines(folder + u"/edexll.txt"_s, lines);
        QHash<QString, QStringList> byCode;
        for (const QString &line : std::as_const(lines))
            byCode[line.mid(85, 5).trimmed()].append(line);
        int no = 0;
        if (oneCommit) {
            // With one commit the counter is raised once, by one number per pupil plus two per
            // group. For 10,000 pupils and 300 groups that is 10,600.
            counter.q->exec(u"UPDATE nextno SET No = No + %1"_s.arg(lines.size() + 2 * groupLines.size()));
            groups.q->exec(u"BEGIN"_s);
            pupils.q->exec(u"BEGIN"_s);
        }
        for (const QString &group : std::as_const(groupLines)) {
            // The group code in a group line starts at offset 31, after the 30-character name and
            // its space.
            const QStringList members = byCode.value(group.mid(31, 5).trimmed());
            if (!oneCommit) {
                // Per group the counter is raised by the group's pupils plus two; for a group of
                // 34 that is 36.
                counter.q->exec(u"UPDATE nextno SET No = No + %1"_s.arg(members.size() + 2));
                groups.q->exec(u"BEGIN"_s);
                pupils.q->exec(u"BEGIN"_s);
            }
            groups.q->prepare(u"INSERT INTO pmaps VALUES (?, ?, ?)"_s);
            // `no` is one running number for the whole run. Each group takes the next value as
            // both OrderNo and PupilMapNo, and each pupil then takes the next value as PupilNo.
            groups.q->addBindValue(++no);
            groups.q->addBindValue(group.left(30).trimmed());
            groups.q->addBindValue(no);
            groups.q->exec();
            pupils.q->prepare(u"INSERT INTO pupils VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
            for (const QString &line : members) {
                pupils.q->addBindValue(no);
                pupils.q->addBindValue(line.mid(50, 20).trimmed());
                pupils.q->addBindValue(++no);
                pupils.q->addBindValue(line.mid(40, 10).trimmed());
                pupils.q->addBindValue(line.left(40).trimmed());
                // Address joins the trimmed street at offset 90 with the trimmed house number at
                // offset 130.
                pupils.q->addBindValue(line.mid(90, 40).trimmed() + line.mid(130, 10).trimmed());
                pupils.q->addBindValue(line.mid(140, 7).trimmed());
                pupils.q->addBindValue(line.mid(147, 41).trimmed());
                pupils.q->exec();
            }
            if (!oneCommit) {
                // Each group ends with its own commit on both files. That gives 300 commit pairs,
                // which is what the one-commit variant leaves out.
                pupils.q->exec(u"COMMIT"_s);
                groups.q->exec(u"COMMIT"_s);
            }
        }
        if (oneCommit) {
            pupils.q->exec(u"COMMIT"_s);
            groups.q->exec(u"COMMIT"_s);
        }
    });
    for (File *f : {&counter, &groups, &pupils}) {
        const QString name = f->db.connectionName();
        // The query and the handle are released before `removeDatabase`, since Qt's
        // `removeDatabase` expects no query or `QSqlDatabase` copy of the connection to be alive.
        f->q.reset();
        f->db.close();
        f->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    return ms;
}

// All pupils as one group in one import: the engine's cost per row without 300 commits.
[[gnu::noinline]] double importAsOneGroup(const QString &folder, const QString &dataDir)
{
    lx::db::TSession session(u"bench-one"_s);
    lx::schema::CreateEmptyDatabase(session, Aliases::Central, dataDir, lx::schema::DatabaseKind::Central);
    QStringList lines;
    // The pupil file is read before the clock starts; only parsing and the single import are
    // timed.
    lx::cp1252::readLines(folder + u"/edexll.txt"_s, lines);
    const double ms = timed([&] {
        QString error;
        const auto pupils = Zandor::Edex::ParsePupilLines(lines, QDate::currentDate(), &error);
        Zandor::ImportEdexGroup(session, u"Alle leerlingen"_s, *pupils);
    });
    session.SetActive(false);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // A code of zero or more means help or a bad argument, and the program ends with it. A
    // negative code lets the run go on.
    if (const int code = bench::CheckFolderArgument(args, "lx_import_bench [FOLDER]"); code >= 0)
        return code;
    QTemporaryDir temp;
    // A folder given on the command line is used as the root and is kept afterwards; without one,
    // the temporary folder is removed at exit.
    const QString root = args.isEmpty() ? temp.path() : args.first();
    QDir().mkpath(root + u"/edex"_s);
    writeFiles(root + u"/edex"_s);
    // Engine and plain SQL take turns; the best round of each counts (LX_BENCH_ROUNDS, default 3).
    const int rounds = qEnvironmentVariableIntValue("LX_BENCH_ROUNDS") ?: 3;
    // The huge start values make sure the first round's times always win `std::min`.
    double engine = 1e300, plain = 1e300, one = 1e300, plainOne = 1e300;
    for (int round = 0; round < rounds; ++round) {
        // The output folders are cleared every round so each measurement starts from empty files.
        // The generated input in "edex" is kept and reused.
        for (const QString &sub : {u"engine"_s, u"plain"_s, u"plain1"_s, u"one"_s})
            QDir(root + u'/' + sub).removeRecursively();
        engine = std::min(engine, importAll(root + u"/edex"_s, root + u"/engine"_s));
        plain = std::min(plain, plainInserts(root + u"/edex"_s, root + u"/plain"_s, false));
        one = std::min(one, importAsOneGroup(root + u"/edex"_s, root + u"/one"_s));
        plainOne = std::min(plainOne, plainInserts(root + u"/edex"_s, root + u"/plain1"_s, true));
    }
    std::printf("%d pupils in %d groups, one import per group:          %7.0f ms (%.1f ms per group)\n", PupilsTotal,
                Groups, engine, engine / Groups);
    // The ratio is how many times longer the engine takes than plain SQL with the same commits per
    // group.
    std::printf("plain SQL, same files and commits per group:            %7.0f ms   ratio %.1f\n", plain, engine / plain);
    std::printf("the same pupils imported as one group:                 %7.0f ms\n", one);
    // This ratio compares the single-group import with plain SQL in one transaction, so commit
    // count plays no part.
    std::printf("plain SQL, every row in one transaction:                %7.0f ms   ratio %.1f\n", plainOne, one / plainOne);
    return 0;
}
