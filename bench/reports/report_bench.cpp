// The text report of one group of 30 pupils with 500 Results rows each in their current folder
// (15,000 rows read), built as the report browser builds it on a change of group: tables read,
// rich text written, saved as "report.tmp" and shown. Baseline in the same run: the same rows
// read with plain SQLite statements.

#include "bench/benchargs.h"
#include "foundation/helpers/xdos.h"
#include "foundation/reports/groupreport.h"
#include "foundation/reports/makerep.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace {

// 30 pupils with 500 rows each gives the 15,000 Results rows. The pupils are numbered 1000 to 1029
// (1000 + p) both when filled and when read.
constexpr int kPupils = 30;
constexpr int kTurnsPerPupil = 500;
constexpr int kRuns = 20;
constexpr int kGroup = 7;
// Every pupil's settings row and every Results row point to this folder, and plainRead filters on
// it. The baseline therefore reads the rows that belong to the report.
constexpr int kFolder = 70;

// Sorts a copy of the samples and returns the middle one. With an even count it returns the upper
// of the two middle values; for example, 20 runs give element 10 of 0..19. It needs at least one
// value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The group, folder, pupils and settings through the engine, as the programs write them.
void addSchool()
{
    // The group and the folder rows go through the engine's tables under the Central and Product
    // aliases. SetUpDatabases must therefore have run first.
    TTable pmaps(Aliases::Central, u"pmaps"_s);
    pmaps.Open();
    pmaps.Append();
    pmaps.FieldByName(u"PupilMapNo"_s).SetAsInteger(kGroup);
    pmaps.FieldByName(u"OrderNo"_s).SetAsInteger(1);
    pmaps.FieldByName(u"Name"_s).SetAsString(u"Groep 7"_s);
    pmaps.Post();
    TTable emaps(Aliases::Product, u"EMAPS"_s);
    emaps.Open();
    emaps.Append();
    emaps.FieldByName(u"ExerciseMapNo"_s).SetAsInteger(kFolder);
    emaps.FieldByName(u"Name"_s).SetAsString(u"Map groep 7"_s);
    emaps.Post();
    TTable pupils(Aliases::Central, u"pupils"_s);
    pupils.Open();
    TTable settings(Aliases::Product, u"PSettings"_s);
    settings.Open();
    QStringList words;
    for (int w = 0; w < 12; ++w)
        words << u"%1|woord%2|1-1-2100|wort%2|1|"_s.arg(w % 5 + 1).arg(w);
    for (int p = 0; p < kPupils; ++p) {
        pupils.Append();
        pupils.FieldByName(u"PupilNo"_s).SetAsInteger(1000 + p);
        pupils.FieldByName(u"PupilMapNo"_s).SetAsInteger(kGroup);
        // The first name is padded to two digits, so pupil 3 becomes "Kind03".
        pupils.FieldByName(u"FirstName"_s).SetAsString(u"Kind%1"_s.arg(p, 2, 10, QChar(u'0')));
        pupils.FieldByName(u"LastName"_s).SetAsString(u"Achternaam"_s);
        pupils.Post();
        settings.Append();
        settings.FieldByName(u"PupilNo"_s).SetAsInteger(1000 + p);
        settings.FieldByName(u"ExerciseMapNo"_s).SetAsInteger(kFolder);
        settings.FieldByName(u"PersonalWords"_s).SetAsString(words.join(u"\r\n"_s));
        settings.Post();
    }
}

// The Results rows with plain SQL in one transaction: filling is not what is measured.
bool addResults(const QString &product)
{
    // Each step runs only if all earlier steps succeeded, so the first failure skips the remaining
    // inserts and the COMMIT.
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fill"_s);
        db.setDatabaseName(product + u"/data/results.dat"_s);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(u"BEGIN"_s);
        q.prepare(u"INSERT INTO Results (PupilNo, ExerciseName, ItemCount, CorrectCount, PercCorrect, ResultsOK, "
                  u"ExerciseNo, ExerciseMapNo, Report) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        for (int p = 0; p < kPupils && ok; ++p) {
            for (int t = 0; t < kTurnsPerPupil && ok; ++t) {
                // Every fourth turn (t = 0, 4, 8, …) is a dictation row, which is 125 of each
                // pupil's 500. Its ItemCount runs 6 to 10 with t % 5; all other rows use 14.
                const bool dictation = t % 4 == 0;
                q.addBindValue(1000 + p);
                q.addBindValue(dictation ? u"8. Typ het woord dat de juffrouw zegt"_s : u"%1. Vul de letter in"_s.arg(t % 30));
                q.addBindValue(dictation ? 6 + t % 5 : 14);
                q.addBindValue(10);
                q.addBindValue(70);
                // ResultsOK is false for every third turn (t = 0, 3, 6, …).
                q.addBindValue(t % 3 != 0);
                q.addBindValue(t % 30);
                q.addBindValue(kFolder);
                q.addBindValue(u"{h}Vul de letter in\r\n{b}hond\r\n{w}hont\r\n"_s);
                ok = q.exec();
                if (!ok)
                    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            }
        }
        ok = ok && q.exec(u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"fill"_s);
    return ok;
}

// The rows the report judges, read with a plain statement per pupil.
[[gnu::noinline]] long long plainRead(QSqlQuery &q)
{
    long long sum = 0;
    for (int p = 0; p < kPupils; ++p) {
        q.addBindValue(1000 + p);
        q.addBindValue(kFolder);
        // The result of exec is not checked; a failed query returns no rows and adds nothing to
        // the sum.
        q.exec();
        while (q.next())
            sum += q.value(0).toString().size() + q.value(1).toInt() + q.value(2).toInt() + q.value(3).toInt()
                   + q.value(4).toString().size();
    }
    return sum;
}

// A separate non-inlined call, so the timing of the read half covers only ReadGroup.
[[gnu::noinline]] Reports::TGroupReport engineRead(TMakeReportForm &form)
{
    return form.ReadGroup();
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose one, so QApplication and the form's text
    // edit can run without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Any argument at all leads to the usage text and an exit, whether or not it asks for help.
    if (const QStringList args = app.arguments().mid(1); !args.isEmpty())
        return bench::Usage("report_bench   (LX_BENCH_ROUNDS=N sets the rounds)", bench::WantsHelp(args));
    // QTemporaryDir removes the whole installed tree when it is destroyed at the end of main.
    QTemporaryDir root;
    QProcess install;
    install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), {root.path()});
    // Waits up to 300,000 ms (five minutes). A timeout or a nonzero exit code stops the benchmark
    // before any table is touched.
    if (!install.waitForFinished(300000) || install.exitCode() != 0) {
        std::fprintf(stderr, "lxinstall failed\n");
        return 1;
    }
    const QString product = root.path() + u"/lxnet3"_s;
    XDos::SetMainDir(product);
    // The main directory and the databases are set up before addSchool, which opens tables through
    // the aliases these calls configure.
    SetUpDatabases(product, lx::db::TSession::Default());
    addSchool();
    if (!addResults(product)) {
        std::fprintf(stderr, "filling Results failed\n");
        return 1;
    }

    // The plain reads, the whole report and its two halves take turns in every run, so a
    // moment of load elsewhere on the machine falls on all of them alike.
    const int runs = qEnvironmentVariableIntValue("LX_BENCH_ROUNDS") ?: kRuns;
    std::vector<double> base, reports, reads, writes;
    int length = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"baseline"_s);
        db.setDatabaseName(product + u"/data/results.dat"_s);
        db.open();
        QSqlQuery q(db);
        q.prepare(u"SELECT ExerciseName, ItemCount, CorrectCount, ResultsOK, Report FROM Results "
                  u"WHERE PupilNo = ? AND ExerciseMapNo = ? ORDER BY PupilNo, ExerciseMapNo, ResultNo"_s);
        TMakeReportForm form;
        form.tbPupilMaps->First();
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            if (plainRead(q) == 0)
                std::fprintf(stderr, "no rows read\n");
            // nsecsElapsed divided by 1e6 gives milliseconds with fractions; for example,
            // 8,400,000 ns gives 8.4 ms.
            base.push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            // The full report is timed first, then its read and write halves separately, so their
            // medians can be set against the whole.
            form.WriteGroupReport();
            reports.push_back(clock.nsecsElapsed() / 1e6);
            // Where the time goes: reading the tables, and writing the rich text.
            clock.restart();
            const Reports::TGroupReport group = engineRead(form);
            reads.push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            // A fixed date keeps the written text the same from run to run.
            Reports::WriteGroupReport(*form.MakeRTF, group, QDate(2026, 3, 4), false);
            writes.push_back(clock.nsecsElapsed() / 1e6);
        }
        // The report length is taken once, from the form's text after the last run.
        length = int(form.RichEdit1->toPlainText().size());
    }
    QSqlDatabase::removeDatabase(u"baseline"_s);
    // Deactivates the engine's default session after the baseline connection has been removed.
    lx::db::TSession::Default().SetActive(false);

    const double b = median(base);
    const double r = median(reports);
    std::printf("group report: %d pupils, %d Results rows each, %d runs, report %d characters\n", kPupils,
                kTurnsPerPupil, runs, length);
    std::printf("baseline (plain SQLite reads of the same rows): median %.1f ms\n", b);
    std::printf("WriteGroupReport (read, write rich text, save report.tmp, show): median %.1f ms (%.1fx baseline)\n", r,
                r / b);
    std::printf("  of which reading the tables: median %.1f ms (%.1fx baseline), writing the rich text: median %.1f ms\n",
                median(reads), median(reads) / b, median(writes));
    return 0;
}
