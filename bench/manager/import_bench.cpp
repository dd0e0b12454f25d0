// The pupil import of the central register manager: 10,000 pupils in 300 groups from the
// school-administration files, every group imported as a teacher does it (read the folder,
// check the group's lines, write the group and its pupils). Measured against plain SQL inserts
// of the same rows in one transaction on the same kind of files, in the same run.
//   lx_import_bench [FOLDER]   (default: a temporary folder)

#include "utilities/manager/edexfiles.h"
#include "utilities/manager/pupilimport.h"

#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/text/cp1252.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Groups = 300;
constexpr int PupilsTotal = 10000;

QString field(const QString &text, int width)
{
    return text.leftJustified(width, u' ', true);
}

void writeFiles(const QString &folder)
{
    QStringList groups;
    QStringList pupils;
    const QStringList firstNames{u"Zoë"_s, u"Noël"_s, u"Daan"_s, u"Renée"_s, u"Sem"_s, u"Loïs"_s, u"Bram"_s};
    for (int g = 0; g < Groups; ++g)
        groups << field(u"Groep %1"_s.arg(g), 30) + u' ' + field(u"G%1"_s.arg(g), 5);
    for (int p = 0; p < PupilsTotal; ++p) {
        const int g = p % Groups;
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
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double importAll(const QString &folder, const QString &dataDir)
{
    lx::db::TSession session(u"bench"_s);
    lx::schema::CreateEmptyDatabase(session, Aliases::Central, dataDir, lx::schema::DatabaseKind::Central);
    int imported = 0;
    const double ms = timed([&] {
        QStringList errors;
        const auto files = Zandor::Edex::ReadFolder(folder, &errors);
        for (const QString &line : files.GroupLines) {
            QString error;
            const auto pupils = Zandor::Edex::ParsePupilLines(
                Zandor::Edex::PupilLinesOf(files, Zandor::Edex::GroupCode(line)), QDate::currentDate(), &error);
            imported += Zandor::ImportEdexGroup(session, Zandor::Edex::GroupName(line), *pupils).PupilCount;
        }
    });
    session.SetActive(false);
    if (imported != PupilsTotal)
        std::fprintf(stderr, "imported %d pupils instead of %d\n", imported, PupilsTotal);
    return ms;
}

double plainInserts(const QString &folder, const QString &dataDir)
{
    QDir().mkpath(dataDir);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"plain"_s);
    db.setDatabaseName(dataDir + u"/pupils.dat"_s);
    db.open();
    QSqlQuery q(db);
    q.exec(u"PRAGMA synchronous=FULL"_s);
    q.exec(u"CREATE TABLE pupils (PupilMapNo INTEGER, FirstName TEXT, PupilNo INTEGER, InBetween TEXT, LastName "
           u"TEXT, Address TEXT, PostCode TEXT, City TEXT)"_s);
    q.exec(u"CREATE INDEX byGroup ON pupils (PupilMapNo, FirstName, PupilNo)"_s);
    const double ms = timed([&] {
        QStringList lines;
        lx::cp1252::readLines(folder + u"/edexll.txt"_s, lines);
        q.exec(u"BEGIN"_s);
        q.prepare(u"INSERT INTO pupils VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
        int no = 0;
        for (const QString &line : lines) {
            q.addBindValue(line.mid(85, 5).trimmed());
            q.addBindValue(line.mid(50, 20).trimmed());
            q.addBindValue(++no);
            q.addBindValue(line.mid(40, 10).trimmed());
            q.addBindValue(line.left(40).trimmed());
            q.addBindValue(line.mid(90, 40).trimmed() + line.mid(130, 10).trimmed());
            q.addBindValue(line.mid(140, 7).trimmed());
            q.addBindValue(line.mid(147, 41).trimmed());
            q.exec();
        }
        q.exec(u"COMMIT"_s);
    });
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"plain"_s);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString root = app.arguments().size() > 1 ? app.arguments().at(1) : temp.path();
    QDir().mkpath(root + u"/edex"_s);
    writeFiles(root + u"/edex"_s);
    QDir(root + u"/engine"_s).removeRecursively();
    QDir(root + u"/plain"_s).removeRecursively();
    const double engine = importAll(root + u"/edex"_s, root + u"/engine"_s);
    const double plain = plainInserts(root + u"/edex"_s, root + u"/plain"_s);
    std::printf("import of %d pupils in %d groups, one import per group: %.0f ms\n", PupilsTotal, Groups, engine);
    std::printf("plain SQL inserts of the same pupils in one transaction:  %.0f ms\n", plain);
    std::printf("ratio import / plain: %.1f\n", engine / plain);
    return 0;
}
