// Click on "Oefenen." to the exercise form on the screen, on the demo school grown to a school's
// size (by default 1,000 pupils and 500,000 Results rows): in local folders, and (when LX_PG_HOST
// names a server, as scripts/test sets it) on the school's server.
//   launcher_bench [--pupils N] [--results N] [--backend local|remote|both]
// On the server it also counts the statements of one turn start, from the server's log (the
// bench's databases log every statement; the log is data_directory/server.log, as scripts/test
// starts the server). Baseline in the same run: loading and unloading
// the module by hand and showing an empty dialog, the part of a turn that no table work can make
// faster. When it cannot measure, it says why and ends with 1; it waits for the launcher's
// window and the exercise as the tests do, with a limit.

#include "bench/benchargs.h"
#include "tests/support/serversettings.h"
#include "tests/support/serverwait.h"

#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/startup.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "platform/desktop/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"
#include "foundation/cells/wordbankcell.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

int kPupils = 1000;
int kResults = 500000;
constexpr int kTurns = 15;
constexpr int kLimitMs = 30000; // a window or an exercise that takes longer has failed, as in the tests

// Says why the bench cannot measure, with what the launcher showed.
double gaveUp(bool remote, const QString &why, const lx::ui::ScriptedBoxes &boxes)
{
    std::fprintf(stderr, "%s: %s%s%s\n", remote ? "remote" : "local", qPrintable(why),
                 boxes.shown().empty() ? "" : "; shown: ", qPrintable(boxes.texts().join(u" / "_s)));
    return -1;
}

bool exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

// Grows the tables with plain SQL in one transaction each: filling is not what is measured.
bool grow(const QString &root)
{
    {
        QSqlDatabase central = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"grow-central"_s);
        central.setDatabaseName(root + u"/cdbzandor/data/pupils.dat"_s);
        if (!central.open())
            return false;
        QSqlQuery q(central);
        exec(q, u"BEGIN"_s);
        q.prepare(u"INSERT INTO pupils (PupilMapNo, FirstName, PupilNo, InBetween, LastName) "
                  u"SELECT PupilMapNo, ?, ?, '', ? FROM pupils WHERE FirstName = 'Sanne'"_s);
        for (int i = 0; i < kPupils - 9; ++i) {
            q.addBindValue(u"Kind%1"_s.arg(i, 4, 10, QChar(u'0')));
            q.addBindValue(50000 + i);
            q.addBindValue(u"Achternaam%1"_s.arg(i));
            if (!q.exec())
                return false;
        }
        exec(q, u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"grow-central"_s);
    {
        QSqlDatabase settings = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"grow-settings"_s);
        settings.setDatabaseName(root + u"/lxnet3/data/psettings.dat"_s);
        if (!settings.open())
            return false;
        QSqlQuery q(settings);
        exec(q, u"CREATE TEMP TABLE t AS SELECT * FROM psettings WHERE PupilNo = (SELECT MIN(PupilNo) FROM psettings)"_s);
        exec(q, u"BEGIN"_s);
        for (int i = 0; i < kPupils - 9; ++i) {
            if (!exec(q, u"UPDATE t SET PupilNo = %1"_s.arg(50000 + i)) || !exec(q, u"INSERT INTO psettings SELECT * FROM t"_s))
                return false;
        }
        exec(q, u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"grow-settings"_s);
    {
        QSqlDatabase results = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"grow-results"_s);
        results.setDatabaseName(root + u"/lxnet3/data/results.dat"_s);
        if (!results.open())
            return false;
        QSqlQuery q(results);
        exec(q, u"BEGIN"_s);
        q.prepare(u"INSERT INTO results (PupilNo, ExerciseName, ItemCount, CorrectCount, Report, PercCorrect, "
                  u"ResultsOK, ExerciseNo, ExerciseMapNo) VALUES (?, '1. Vul de letter in: ei en ij', 14, 10, "
                  u"'{h}Vul de letter in: ei en ij', 71, 1, 0, 0)"_s);
        for (int i = 0; i < kResults; ++i) {
            q.addBindValue(50000 + i % (kPupils - 9));
            if (!q.exec())
                return false;
        }
        exec(q, u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"grow-results"_s);
    return true;
}

// The same growth on the server, in one statement per table.
bool growRemote(const QString &root)
{
    const QString product = root + u"/lxnet3"_s;
    const TServerSettings server = ReadServerSettings(product);
    const auto open = [&](const QString &name, const QString &database) {
        QSqlDatabase db = lx::test::AddServerConnection(name, server.account, database);
        return db.open();
    };
    bool ok = open(u"grow-central"_s, RemoteDatabaseName(product, RemoteNames::Central))
              && open(u"grow-product"_s, RemoteDatabaseName(product, RemoteNames::Product));
    if (ok) {
        QSqlQuery central(QSqlDatabase::database(u"grow-central"_s));
        ok = exec(central, u"INSERT INTO pupils (\"PupilMapNo\", \"FirstName\", \"PupilNo\", \"InBetween\", \"LastName\") "
                           u"SELECT \"PupilMapNo\", 'Kind' || lpad(g::text, 4, '0'), 50000 + g, '', 'Achternaam' || g "
                           u"FROM pupils, generate_series(0, %1) g WHERE \"FirstName\" = 'Sanne'"_s.arg(kPupils - 10));
        QSqlQuery q(QSqlDatabase::database(u"grow-product"_s));
        QStringList columns;
        if (ok && exec(q, u"SELECT column_name FROM information_schema.columns WHERE table_name = 'psettings' "
                          u"AND column_name NOT IN ('lx_rowid', 'PupilNo') ORDER BY ordinal_position"_s)) {
            while (q.next())
                columns << u'"' + q.value(0).toString() + u'"';
        }
        const QString list = columns.join(u", "_s);
        ok = ok && !columns.isEmpty()
             && exec(q, u"INSERT INTO psettings (\"PupilNo\", %1) SELECT 50000 + g, %1 FROM psettings, "
                        u"generate_series(0, %2) g WHERE \"PupilNo\" = (SELECT MIN(\"PupilNo\") FROM psettings)"_s
                            .arg(list)
                            .arg(kPupils - 10))
             && exec(q, u"INSERT INTO results (\"PupilNo\", \"ExerciseName\", \"ItemCount\", \"CorrectCount\", "
                        u"\"Report\", \"PercCorrect\", \"ResultsOK\", \"ExerciseNo\", \"ExerciseMapNo\") "
                        u"SELECT 50000 + g % %1, '1. Vul de letter in: ei en ij', 14, 10, '{h}Vul de letter in: ei en ij', "
                        u"71, true, 0, 0 FROM generate_series(0, %2) g"_s.arg(kPupils - 9).arg(kResults - 1))
             && exec(q, u"ANALYZE"_s);
    }
    QSqlDatabase::removeDatabase(u"grow-central"_s);
    QSqlDatabase::removeDatabase(u"grow-product"_s);
    return ok;
}

// A school on the server: its settings name the server and databases of this run.
bool prepareRemote(const QString &root)
{
    QDir().mkpath(root + u"/lxnet3"_s);
    if (!lx::test::WriteServerSettings(root, lx::test::RunServerAccount()))
        return false;
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    lx::IniFile names(root + u"/lxnet3/database.ini"_s);
    names.writeString(u"remotedatabase"_s, u"cdbzandor"_s, u"Centraal bench "_s + suffix);
    names.writeString(u"remotedatabase"_s, u"pupils"_s, u"Lexvane bench "_s + suffix);
    names.writeString(u"remotedatabase"_s, u"spraak"_s, u"Spraak bench "_s + suffix);
    return names.save();
}

// The server's log, where the bench's databases write every statement; empty when it cannot
// be read. The bench's own connection "bench-log" stays open and logs its statements too, so
// that markLog() can put a line after the launcher's.
QString serverLog(const QString &root)
{
    const TServerSettings server = ReadServerSettings(root + u"/lxnet3"_s);
    QString path;
    QSqlDatabase db = lx::test::AddServerConnection(u"bench-log"_s, server.account, u"postgres"_s);
    if (db.open()) {
        QSqlQuery q(db);
        bool logged = exec(q, u"SHOW data_directory"_s) && q.next();
        if (logged)
            path = q.value(0).toString() + u"/server.log"_s;
        for (const TRemoteDatabaseName &name : {RemoteNames::Central, RemoteNames::Product, RemoteNames::Speech})
            logged = logged && exec(q, u"ALTER DATABASE \"%1\" SET log_statement = 'all'"_s.arg(
                                           RemoteDatabaseName(root + u"/lxnet3"_s, name)));
        // A log without the statements counts nothing: then it is not counted at all.
        if (!logged || !exec(q, u"SET log_statement = 'all'"_s))
            path.clear();
    }
    return QFileInfo(path).isReadable() ? path : QString();
}

qint64 logSize(const QString &log) { return log.isEmpty() ? -1 : QFileInfo(log).size(); }

// Puts `mark` into the server's log: the server writes a statement's line before it runs it, so
// once the mark's line is there, so are the lines of every statement answered before it.
bool markLog(const QByteArray &mark)
{
    QSqlQuery q(QSqlDatabase::database(u"bench-log"_s, false));
    return exec(q, u"SELECT '%1'"_s.arg(QString::fromLatin1(mark)));
}

// The statements in the log since `from` up to the line that holds `mark`, and the last line
// read: the mark's when it is there.
struct LogLines
{
    QList<QByteArray> statements;
    QByteArray last;
};

LogLines readLog(const QString &log, qint64 from, const QByteArray &mark)
{
    LogLines lines;
    QFile file(log);
    if (from < 0 || !file.open(QIODevice::ReadOnly) || !file.seek(from))
        return lines;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        lines.last = line.trimmed();
        if (line.contains(mark))
            break;
        if (line.contains("LOG:  statement: ") || line.contains("LOG:  execute "))
            lines.statements << line;
    }
    return lines;
}

// Statements and new connections in the log since `from` (LX_BENCH_SHOW_STATEMENTS=1 lists them).
struct LogCount
{
    int statements = 0;
    int connections = 0;
};

LogCount countLog(const LogLines &lines)
{
    LogCount count;
    for (const QByteArray &line : lines.statements) {
        ++count.statements;
        // The first statement the driver sends on every new connection.
        if (line.contains("SET bytea_output TO escape"))
            ++count.connections;
        if (qEnvironmentVariableIsSet("LX_BENCH_SHOW_STATEMENTS"))
            std::printf("    %s", line.mid(line.indexOf("LOG:  ") + 6, 160).constData());
    }
    return count;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The connections this process holds to the server, while the exercise is on the screen; -1
// when they cannot be counted.
int connectionsOfThisProcess(const QString &root)
{
    if (!QSqlDatabase::contains(u"bench-count"_s)) {
        const TServerSettings server = ReadServerSettings(root + u"/lxnet3"_s);
        QSqlDatabase db = lx::test::AddServerConnection(u"bench-count"_s, server.account, u"postgres"_s);
        if (!db.open())
            return -1;
    }
    QSqlQuery q(QSqlDatabase::database(u"bench-count"_s));
    q.prepare(u"SELECT count(*) FROM pg_stat_activity WHERE application_name LIKE ?"_s);
    q.addBindValue(u"%-"_s + QString::number(QCoreApplication::applicationPid()));
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Stops the exercise as soon as it is on the screen and notes when that was.
class ShownWatcher : public QObject
{
public:
    QElapsedTimer clock;
    double shownMs = -1;
    QString countIn;      // the school whose server connections are counted, when set
    int connections = -1; // counted while the exercise showed

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == u"TExercise_5Form"_s && shownMs < 0) {
            shownMs = clock.nsecsElapsed() / 1e6;
            if (!countIn.isEmpty())
                connections = std::max(connections, connectionsOfThisProcess(countIn));
            auto *form = static_cast<QWidget *>(watched);
            QTimer::singleShot(0, form, [form] {
                if (auto *stop = form->findChild<QWidget *>(u"WordBankCell2"_s))
                    QTest::mouseClick(stop, Qt::LeftButton);
            });
        }
        return false;
    }
};

// The median time of a click on "Oefenen." to the exercise form shown, on an installed and
// grown school; negative on failure.
double measureTurns(const QString &root, bool remote, lx::ui::ScriptedBoxes &boxes)
{
    const QString log = remote ? serverLog(root) : QString();
    const QString product = root + u"/lxnet3"_s;
    XDos::SetMainDir(product);
    Fonems::ReadFonemStrings(product);
    // The pupil: the last of the grown group, so his rows sit among all the others.
    {
        lx::db::TSession session(u"pick"_s);
        SetUpDatabases(product, session, Aliases::Central);
        lx::db::TTable pupils(Aliases::Central, u"pupils"_s);
        pupils.SetSession(session);
        pupils.Open();
        if (!pupils.Locate(u"PupilNo"_s, 50000 + kPupils - 10))
            return gaveUp(remote, u"the pupil %1 is not in the grown school (%2 pupils)"_s.arg(50000 + kPupils - 10)
                                      .arg(pupils.RecordCount()),
                          boxes);
        auto section = lx::desktop::openRegistrySection();
        section->setValue(u"LastPupilMapWorked"_s, pupils.FieldByName(u"PupilMapNo"_s).AsInteger());
        section->setValue(u"LastPupilWorked"_s, 50000 + kPupils - 10);
    }
    // The pick's connection is closed; the server ends its backend a moment later, and it is not
    // to be counted as the launcher's.
    if (remote) {
        const auto gone = lx::test::AwaitServer([&] { return connectionsOfThisProcess(root); }, [](int n) { return n <= 0; });
        if (!gone)
            return gaveUp(remote, u"the connection of the pick stayed open: "_s + gone.text(), boxes);
    }
    std::vector<double> turns;
    {
        // Built as lxpupil builds it: a server that does not let it in is said, not a terminate.
        std::unique_ptr<lx::pupil::TMainFormLXNETPupil> launcher;
        if (!Startup::Run([&launcher] { launcher = std::make_unique<lx::pupil::TMainFormLXNETPupil>(); }))
            return gaveUp(remote, u"the launcher did not start"_s, boxes);
        lx::pupil::TMainFormLXNETPupil &form = *launcher;
        form.show();
        if (!QTest::qWaitForWindowExposed(&form, kLimitMs))
            return gaveUp(remote, u"the launcher's window was not shown within %1 s"_s.arg(kLimitMs / 1000), boxes);
        if (form.CurrentPupilNo() != 50000 + kPupils - 10)
            return gaveUp(remote, u"the launcher opened on pupil %1 instead of %2"_s.arg(form.CurrentPupilNo())
                                      .arg(50000 + kPupils - 10),
                          boxes);
        QTest::qWait(1500); // the launcher's first activation pauses
        ShownWatcher watcher;
        if (remote)
            watcher.countIn = root;
        qApp->installEventFilter(&watcher);
        LogCount counted;
        for (int i = 0; i < kTurns; ++i) {
            watcher.shownMs = -1;
            watcher.clock.start();
            const qint64 from = logSize(log);
            QTest::mouseClick(form.btOK, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(); // the turn starts once the click is over
            // A turn the click queued behind other work shows a little later; it is seen here
            // only once it is over, as the turn runs inside the click's handler.
            if (watcher.shownMs < 0 && !QTest::qWaitFor([&watcher] { return watcher.shownMs >= 0; }, kLimitMs)) {
                qApp->removeEventFilter(&watcher);
                return gaveUp(remote,
                              u"turn %1: the exercise form did not show within %2 s; the launcher says: %3"_s.arg(i + 1)
                                  .arg(kLimitMs / 1000)
                                  .arg(form.InfoCell->CellText()),
                              boxes);
            }
            turns.push_back(watcher.shownMs);
            // The second turn: the first one also reads what a process reads once. Its lines are
            // those before a mark put in the log after it.
            if (i == 1 && !log.isEmpty()) {
                const QByteArray mark = "launcher_bench " + QByteArray::number(QCoreApplication::applicationPid())
                                        + " turn 2 over";
                if (!markLog(mark)) {
                    qApp->removeEventFilter(&watcher);
                    return gaveUp(remote, u"the mark could not be put in the server's log"_s, boxes);
                }
                LogLines lines;
                const auto marked = lx::test::AwaitServer(
                    [&] {
                        lines = readLog(log, from, mark);
                        return lines.last;
                    },
                    [&mark](const QByteArray &last) { return last.contains(mark); });
                if (!marked) {
                    qApp->removeEventFilter(&watcher);
                    return gaveUp(remote, u"the mark \"%1\" did not show in the server's log %2: %3"_s
                                              .arg(QString::fromLatin1(mark), log, marked.text()),
                                  boxes);
                }
                counted = countLog(lines);
            }
        }
        qApp->removeEventFilter(&watcher);
        if (remote && log.isEmpty())
            std::printf("remote statements per turn start: not counted (the server's log cannot be read)\n");
        else if (remote)
            std::printf("remote statements per turn start (start to stop): %d, new connections %d\n",
                        counted.statements, counted.connections);
        if (remote)
            std::printf("remote server connections of the launcher during a turn (most seen): %d\n",
                        watcher.connections);
    }
    lx::db::TSession::Default().SetActive(false);
    std::sort(turns.begin(), turns.end());
    std::printf("%-6s click on Oefenen. to exercise form shown: median %.1f ms, min %.1f ms "
                "(of which 300 ms is the launcher's fixed pause)\n",
                remote ? "remote" : "local", median(turns), turns.front());
    return median(turns);
}

bool install(const QString &root, const QStringList &options)
{
    QProcess install;
    install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), options + QStringList{u"--demo"_s, root});
    if (!install.waitForFinished(300000) || install.exitCode() != 0) {
        std::fprintf(stderr, "lxinstall %s failed: %s\n", qPrintable(options.join(u' ')),
                     install.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The programs' own application object: an error in an event handler is shown, as in lxpupil.
    lx::ui::Application app(argc, argv);
    QString backend = u"both"_s;
    const QStringList args = app.arguments();
    const char *usage = "launcher_bench [--pupils N>=10] [--results N>=1] [--backend local|remote|both]";
    if (bench::WantsHelp(args.mid(1)))
        return bench::Usage(usage, true);
    for (int i = 1; i < args.size(); ++i) {
        const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
        bool ok = true;
        if (args.at(i) == u"--pupils"_s)
            kPupils = value.toInt(&ok);
        else if (args.at(i) == u"--results"_s)
            kResults = value.toInt(&ok);
        else if (args.at(i) == u"--backend"_s)
            backend = value;
        else
            ok = false;
        if (!ok || kPupils < 10 || kResults < 1 || !QStringList{u"local"_s, u"remote"_s, u"both"_s}.contains(backend))
            return bench::Usage(usage, false);
        ++i;
    }
    const bool runLocal = backend != u"remote"_s;
    const bool runRemote = backend != u"local"_s;
    QTemporaryDir root;
    QTemporaryDir registry;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, registry.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, registry.path());
    lx::desktop::setRegistryFolder(registry.path());

    if (runLocal && !install(root.path(), {}))
        return 1;
    if (runLocal && !grow(root.path())) {
        std::fprintf(stderr, "growing the tables failed\n");
        return 1;
    }
    lx::ui::ScriptedBoxes boxes;

    // Baseline: the module loaded, resolved and unloaded by hand, and an empty dialog shown.
    std::vector<double> baseline;
    for (int i = 0; i < kTurns; ++i) {
        QElapsedTimer clock;
        clock.start();
        QLibrary module(QStringLiteral(LX_BIN_DIR "/praxmod_5.so"));
        module.load();
        module.resolve("MakeForm");
        QDialog dialog;
        dialog.resize(1024, 768);
        dialog.show();
        QCoreApplication::processEvents();
        baseline.push_back(clock.nsecsElapsed() / 1e6);
        dialog.hide();
        module.unload();
    }
    const double base = median(baseline);
    std::printf("pupils %d, Results rows %d, turns %d\n", kPupils, kResults, kTurns);
    std::printf("baseline (load module, show empty dialog): median %.1f ms\n", base);

    double local = -1;
    if (runLocal) {
        local = measureTurns(root.path(), false, boxes);
        if (local < 0)
            return 1;
        std::printf("local  without the fixed pause: %.1f ms, ratio to baseline %.1f\n", local - 300.0,
                    (local - 300.0) / base);
    }
    if (!runRemote)
        return 0;
    if (qEnvironmentVariableIsEmpty("LX_PG_HOST")) {
        std::printf("remote skipped: LX_PG_HOST is not set\n");
        return 0;
    }
    QTemporaryDir remoteRoot;
    if (!prepareRemote(remoteRoot.path()) || !install(remoteRoot.path(), {u"--remote"_s}))
        return 1;
    if (!growRemote(remoteRoot.path())) {
        std::fprintf(stderr, "growing the tables on the server failed\n");
        return 1;
    }
    const double remote = measureTurns(remoteRoot.path(), true, boxes);
    if (remote < 0)
        return 1;
    std::printf("remote without the fixed pause: %.1f ms, ratio to baseline %.1f\n", remote - 300.0,
                (remote - 300.0) / base);
    if (local > 0) {
        std::printf("remote work / local work (without the fixed pause and the baseline): %.2f\n",
                    (remote - 300.0 - base) / (local - 300.0 - base));
        std::printf("remote / local turn start (click to form shown): %.2f\n", remote / local);
    }
    return 0;
}
