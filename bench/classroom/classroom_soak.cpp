// A whole class practising on one server school: launcher processes (offscreen) for different
// pupils, each playing whole turns of the real exercise for a bounded time, with the school's
// server meeting one fault in the middle (--fault): stopped and started, or its replies
// dropped while it still receives (a one-way loss). A server of the soak's own (as the remote
// end-to-end tests start one); sound needs PulseAudio (PULSE_SERVER), as scripts/test starts it.
//   classroom_soak [--pupils N] [--seconds S] [--away S] [--connections N] [--fault restart|replies|halt]
// --connections: the server's max_connections, for a class that fills it (default: the server's own).
// --fault: "restart" (the default) stops the server as a crash does and starts it again,
// "replies" drops its packets while it still receives, "halt" stops its processes (SIGSTOP) while
// its host still answers, as a server hung on its disk; an --away longer than a statement's bound
// (15 s) lets the programs give up on it.
// First one pupil plays alone (the baseline for the turn start), then the class. The children
// are this program with --child; they write one line per turn and per box to their own file.
// Each child starts its launcher as lxpupil does, through the programs' start guard: a pupil
// whom the server does not let in answers "Opnieuw proberen?" with "Ja" while his time lasts,
// and one who never got in is counted apart from the children that failed; one whose turn was not
// stored answers "Ja" twice. Rows lost and rows stored twice are counted on the server afterwards. Ends with 1 when the
// class did not play: a pupil who got in (or whose child failed) played no turn, or a child failed.

#include "bench/benchargs.h"
#include "tests/e2e/turn/exercisedriver.h"
#include "tests/support/modal.h"
#include "tests/support/privatecluster.h"
#include "tests/support/serversettings.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/startup.h"
#include "platform/db/dberror.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"
#include "platform/ui/application.h"
#include "platform/text/inifile.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFirstPupil = 60000;
constexpr int kExercise = 1037;  // the demo's "Vul de letter in: ei en ij", played by the driver
constexpr int kGraceSeconds = 120; // a turn started just before the end may finish
constexpr int kAloneTurns = 5;
constexpr int kAloneSeconds = 300;

QSqlDatabase openServer(const QString &product, const QString &connection, const TRemoteDatabaseName &name)
{
    const TServerSettings server = ReadServerSettings(product);
    QSqlDatabase db = lx::test::AddServerConnection(connection, server.account, RemoteDatabaseName(product, name));
    db.setConnectOptions(u"connect_timeout=5"_s);
    db.open();
    return db;
}

bool exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

// Notes when the exercise form shows itself, from the click on "Oefenen.".
class ShownWatcher : public QObject
{
public:
    QElapsedTimer clock;
    double shownMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && shownMs < 0 && watched->objectName() == u"TExercise_5Form"_s)
            shownMs = clock.nsecsElapsed() / 1e6;
        return false;
    }
};

QString oneLine(QString text) { return text.replace(u'\n', u' ').simplified(); }

// The pupil at the start: "Opnieuw proberen?" is answered with "Ja" while his time lasts.
class PatientPupil : public lx::ui::ScriptedBoxes
{
public:
    std::function<bool()> timeLeft;
    bool starting = true;
    int asked = 0;

    lx::ui::Answer ask(QWidget *parent, const QString &title, const QString &text,
                       lx::ui::Answer defaultAnswer) override
    {
        if (starting && text.endsWith(u"Opnieuw proberen?"_s)) {
            ++asked;
            queue(timeLeft() ? lx::ui::Answer::Yes : lx::ui::Answer::No);
        }
        return ScriptedBoxes::ask(parent, title, text, defaultAnswer);
    }
};

constexpr int kNeverGotIn = 3; // the exit code of a child whose pupil the server never let in

// One pupil at one launcher: turns until the time is up (or maxTurns). At the start it writes
// "IN <ms> <questions>" once the launcher opened, or "NOTIN <text>" when the server never let
// him in; per turn "TURN <played> <stored|none|unknown> <start ms>", per box "BOX <text>", and
// the balloon after a turn that did not go well "BALLOON <text>".
int child(const QString &product, int pupil, int pupilMap, int seconds, int maxTurns, const QStringList &words)
{
    QTemporaryDir registry;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, registry.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, registry.path());
    lx::desktop::setRegistryFolder(registry.path());
    XDos::SetMainDir(product);
    lx::db::SetAudience(lx::db::Audience::Pupils);
    {
        auto section = lx::desktop::openRegistrySection();
        section->setValue(u"LastPupilWorked"_s, pupil);
        section->setValue(u"LastPupilMapWorked"_s, pupilMap);
    }
    const auto say = [](const QString &line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };

    QElapsedTimer clock;
    clock.start();
    PatientPupil boxes;
    boxes.timeLeft = [&clock, seconds] { return clock.elapsed() < seconds * 1000LL; };
    std::unique_ptr<lx::pupil::TMainFormLXNETPupil> launcher;
    if (!Startup::Run([&launcher, &product] {
            Misc::ReadSettings(product);
            Fonems::ReadFonemStrings(product);
            launcher = std::make_unique<lx::pupil::TMainFormLXNETPupil>();
        })) {
        say(u"NOTIN "_s + oneLine(boxes.shown().empty() ? QString() : boxes.shown().back().text));
        return kNeverGotIn;
    }
    boxes.starting = false;
    say(u"IN %1 %2"_s.arg(clock.elapsed()).arg(boxes.asked));
    boxes.clear();
    lx::pupil::TMainFormLXNETPupil &form = *launcher;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QTest::qWait(1500); // the launcher's first activation pauses
    ShownWatcher watcher;
    qApp->installEventFilter(&watcher);
    int turns = 0;
    while (clock.elapsed() < seconds * 1000LL && turns < maxTurns) {
        ExerciseDriver driver(words);
        driver.yesAnswers = 2;
        watcher.shownMs = -1;
        watcher.clock.start();
        driver.start();
        lx::test::ClickAndFinish(form.btOK);
        driver.stop();
        const QString balloon = form.InfoCell->CellText();
        const bool played = driver.exerciseSeen;
        turns += played ? 1 : 0;
        QString stored = u"none"_s;
        // A click that started no exercise (the server away at the click) leaves the balloon
        // of the turn before: only a turn played can have stored its row.
        if (played
            && (balloon.startsWith(u"Je hebt goed gewerkt"_s) || balloon.startsWith(u"Dat ging nog niet helemaal goed"_s)
                || balloon.startsWith(u"Je bent klaar"_s)))
            stored = u"stored"_s;
        else if (balloon.startsWith(u"De server van de school"_s))
            stored = u"unknown"_s; // the row may or may not have reached the server
        for (const QString &text : driver.boxesShown + boxes.texts())
            say(u"BOX "_s + oneLine(text));
        boxes.clear();
        if (stored != u"stored"_s)
            say(u"BALLOON "_s + oneLine(balloon));
        if (driver.gaveUp)
            say(u"GAVEUP"_s);
        say(u"TURN %1 %2 %3"_s.arg(played ? 1 : 0).arg(stored).arg(watcher.shownMs, 0, 'f', 1));
        if (!played)
            QTest::qWait(1000);
    }
    qApp->removeEventFilter(&watcher);
    lx::db::TSession::Default().SetActive(false);
    return 0;
}

struct Outcome
{
    bool gotIn = false;
    QString neverIn;      // what the start said last, for a pupil the server never let in
    int startQuestions = 0; // "Opnieuw proberen?" at the start of one who got in
    int turns = 0;
    int stored = 0;
    int unknown = 0;
    int gaveUp = 0;
    std::vector<double> starts;
    std::map<QString, int> messages;
};

void readChild(const QString &path, int pupil, std::map<int, Outcome> &outcomes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    Outcome &out = outcomes[pupil];
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u"IN "_s)) {
            out.gotIn = true;
            out.startQuestions = line.section(u' ', 2, 2).toInt();
        } else if (line.startsWith(u"NOTIN"_s))
            out.neverIn = line.mid(6).isEmpty() ? u"(geen melding)"_s : line.mid(6);
        else if (line.startsWith(u"BOX "_s))
            ++out.messages[u"box: "_s + line.mid(4)];
        else if (line.startsWith(u"BALLOON "_s))
            ++out.messages[u"balloon: "_s + line.mid(8).replace(QRegularExpression(u"Leerling\\d+"_s), u"<naam>"_s)];
        else if (line == u"GAVEUP"_s)
            ++out.gaveUp;
        else if (line.startsWith(u"TURN "_s)) {
            const QStringList parts = line.split(u' ');
            if (parts.size() < 4)
                continue;
            out.turns += parts[1].toInt();
            out.stored += parts[2] == u"stored"_s ? 1 : 0;
            out.unknown += parts[2] == u"unknown"_s ? 1 : 0;
            if (parts[3].toDouble() >= 0)
                out.starts.push_back(parts[3].toDouble());
        }
    }
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5));
    return values[at];
}

struct Children
{
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<QString> outputs;
    std::vector<int> pupils;
    std::vector<bool> killed;
};

void startChild(Children &children, const QString &dir, const QString &product, int pupil, int pupilMap, int seconds,
                int maxTurns, const QStringList &words)
{
    auto process = std::make_unique<QProcess>();
    // Each pupil sits at a computer of his own: a runtime folder of his own, or the launchers'
    // one-copy check on a shared one would turn every launcher after the first away. Sound
    // still goes to the one sound server.
    const QString runtime = dir + u"/run-%1"_s.arg(pupil);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString sharedRuntime = env.value(u"XDG_RUNTIME_DIR"_s);
    if (!env.contains(u"PULSE_SERVER"_s) && !sharedRuntime.isEmpty())
        env.insert(u"PULSE_SERVER"_s, u"unix:"_s + sharedRuntime + u"/pulse/native"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    process->setProcessEnvironment(env);
    const QString out = dir + u"/child-%1.out"_s.arg(pupil);
    process->setStandardOutputFile(out);
    process->setStandardErrorFile(dir + u"/child-%1.err"_s.arg(pupil));
    process->start(QCoreApplication::applicationFilePath(),
                   {u"--child"_s, product, QString::number(pupil), QString::number(pupilMap), QString::number(seconds),
                    QString::number(maxTurns), words.join(u' ')});
    children.processes.push_back(std::move(process));
    children.outputs.push_back(out);
    children.pupils.push_back(pupil);
    children.killed.push_back(false);
}

// Waits for the children until deadlineMs (since clock), calling atMiddle once at middleMs;
// kills those still running then. Returns the number killed.
int waitChildren(Children &children, const QElapsedTimer &clock, qint64 deadlineMs, qint64 middleMs,
                 const std::function<void()> &atMiddle)
{
    bool middleDone = middleMs < 0;
    for (;;) {
        if (!middleDone && clock.elapsed() >= middleMs) {
            middleDone = true;
            atMiddle();
        }
        const bool running = std::any_of(children.processes.begin(), children.processes.end(),
                                         [](const auto &p) { return p->state() != QProcess::NotRunning; });
        if (!running && middleDone)
            return 0;
        if (clock.elapsed() >= deadlineMs)
            break;
        for (auto &p : children.processes)
            p->waitForFinished(0);
        QThread::msleep(200);
    }
    int killed = 0;
    for (size_t i = 0; i < children.processes.size(); ++i) {
        QProcess &p = *children.processes[i];
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
            children.killed[i] = true;
            ++killed;
        }
    }
    return killed;
}

const char *const kUsage = "classroom_soak [--pupils N>=1] [--seconds S>=10] [--away S>=1] [--connections N>=5] "
                           "[--fault restart|replies|halt]";

// The server drops nothing it receives, but none of its packets reach the class: the programs'
// requests arrive and are done, and their answers (and acknowledgements) are lost. Needs root
// and nft.
bool dropReplies(lx::test::PrivateCluster &cluster, int seconds)
{
    const QString table = u"lxsoak%1"_s.arg(cluster.account().port);
    QProcess nft;
    nft.start(u"/usr/sbin/nft"_s, {u"-f"_s, u"-"_s});
    nft.write(u"table ip %1 { chain input { type filter hook input priority -300; tcp sport %2 drop; }; }"_s
                  .arg(table)
                  .arg(cluster.account().port)
                  .toUtf8());
    nft.closeWriteChannel();
    if (!nft.waitForFinished(10000) || nft.exitCode() != 0) {
        std::fprintf(stderr, "dropping the server's replies failed: %s\n", nft.readAllStandardError().constData());
        return false;
    }
    QThread::sleep(seconds);
    return QProcess::execute(u"/usr/sbin/nft"_s, {u"delete"_s, u"table"_s, u"ip"_s, table}) == 0;
}

bool restartServer(lx::test::PrivateCluster &cluster, int seconds)
{
    if (!cluster.stop())
        return false;
    QThread::sleep(seconds);
    return cluster.start();
}

bool haltServer(lx::test::PrivateCluster &cluster, int seconds)
{
    if (!cluster.pause())
        return false;
    QThread::sleep(seconds);
    return cluster.resume();
}

// The faults the class can meet in the middle of its time.
struct Fault
{
    const char *name;
    const char *said; // in the summary, followed by "for S s"
    bool (*make)(lx::test::PrivateCluster &, int seconds);
    int seconds; // without --away: replies dropped for less than the programs' 12 s are sent again
};
const Fault kFaults[] = {
    {"restart", "server stopped", restartServer, 5},
    {"replies", "server's replies dropped", dropReplies, 20},
    {"halt", "server halted (its processes stopped)", haltServer, 25},
};

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The programs' own application object: an error in an event handler is shown, as in lxpupil.
    lx::ui::Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 8 && args.at(1) == u"--child"_s)
        return child(args.at(2), args.at(3).toInt(), args.at(4).toInt(), args.at(5).toInt(), args.at(6).toInt(),
                     args.at(7).split(u' ', Qt::SkipEmptyParts));
    if (bench::WantsHelp(args.mid(1)))
        return bench::Usage(kUsage, true);

    int pupils = 30;
    int seconds = 300;
    int away = 0;
    int connections = 0;
    const Fault *fault = &kFaults[0];
    for (int i = 1; i < args.size(); i += 2) {
        bool ok = i + 1 < args.size();
        const int value = ok ? args.at(i + 1).toInt(&ok) : 0;
        if (args.at(i) == u"--pupils"_s && ok && value >= 1)
            pupils = value;
        else if (args.at(i) == u"--seconds"_s && ok && value >= 10)
            seconds = value;
        else if (args.at(i) == u"--away"_s && ok && value >= 1)
            away = value;
        else if (args.at(i) == u"--connections"_s && ok && value >= 5)
            connections = value;
        else if (args.at(i) == u"--fault"_s && i + 1 < args.size()
                 && std::any_of(std::begin(kFaults), std::end(kFaults),
                                [&](const Fault &f) { return args.at(i + 1) == QLatin1StringView(f.name); }))
            fault = &*std::find_if(std::begin(kFaults), std::end(kFaults),
                                   [&](const Fault &f) { return args.at(i + 1) == QLatin1StringView(f.name); });
        else
            return bench::Usage(kUsage, false);
    }

    if (away == 0)
        away = fault->seconds;

    lx::test::PrivateCluster cluster;
    if (connections > 0)
        cluster.setServerOptions(u"-c max_connections=%1 -c superuser_reserved_connections=0"_s.arg(connections));
    if (!cluster.create()) {
        std::fprintf(stderr, "no server of the soak's own: %s\n", qPrintable(cluster.error()));
        return 1;
    }
    QTemporaryDir root;
    root.setAutoRemove(!qEnvironmentVariableIsSet("LX_SOAK_KEEP"));
    const QString product = root.path() + u"/lxnet3"_s;
    if (!lx::test::WriteServerSettings(root.path(), cluster.account()))
        return 1;
    {
        QProcess install;
        install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), {u"--remote"_s, u"--demo"_s, root.path()});
        if (!install.waitForFinished(600000) || install.exitCode() != 0) {
            std::fprintf(stderr, "lxinstall --remote --demo failed: %s\n", install.readAllStandardError().constData());
            return 1;
        }
    }

    // The class: pupils of Sanne's group, with her settings; one more pupil for the baseline.
    // The exercise's words without "plein" (the driver cannot tell it from "klein").
    QStringList words;
    int pupilMap = 0;
    {
        QSqlDatabase central = openServer(product, u"setup-central"_s, RemoteNames::Central);
        QSqlDatabase db = openServer(product, u"setup-product"_s, RemoteNames::Product);
        auto c = std::make_unique<QSqlQuery>(central);
        auto q = std::make_unique<QSqlQuery>(db);
        QStringList columns;
        bool ok = exec(*c, u"SELECT \"PupilMapNo\" FROM pupils WHERE \"FirstName\" = 'Sanne'"_s) && c->next();
        pupilMap = ok ? c->value(0).toInt() : 0;
        ok = ok && exec(*c, u"INSERT INTO pupils (\"PupilMapNo\", \"FirstName\", \"PupilNo\", \"InBetween\", \"LastName\") "
                          u"SELECT \"PupilMapNo\", 'Leerling' || g, %1 + g, '', 'Klas' FROM pupils, "
                          u"generate_series(0, %2) g WHERE \"FirstName\" = 'Sanne'"_s.arg(kFirstPupil).arg(pupils))
                  && exec(*q, u"SELECT column_name FROM information_schema.columns WHERE table_name = 'psettings' "
                             u"AND column_name NOT IN ('lx_rowid', 'PupilNo') ORDER BY ordinal_position"_s);
        while (ok && q->next())
            columns << u'"' + q->value(0).toString() + u'"';
        ok = ok && !columns.isEmpty()
             && exec(*q, u"INSERT INTO psettings (\"PupilNo\", %1) SELECT %2 + g, %1 FROM psettings, generate_series(0, %3) g "
                        u"WHERE \"PupilNo\" = (SELECT MIN(\"PupilNo\") FROM psettings)"_s.arg(columns.join(u", "_s))
                            .arg(kFirstPupil)
                            .arg(pupils))
             // A pass mark no turn reaches keeps every pupil on the exercise the driver knows.
             && exec(*q, u"UPDATE psettings SET \"ExerciseNo\" = %1, \"Ex5PercCorrect\" = 101 WHERE \"PupilNo\" >= %2"_s
                             .arg(kExercise)
                             .arg(kFirstPupil))
             && exec(*q, u"SELECT l.\"Lines\" FROM lists l JOIN exer e ON e.\"WordListNo\" = l.\"WordListNo\" "
                        u"WHERE e.\"ExerciseNo\" = %1"_s.arg(kExercise))
             && q->next();
        if (ok) {
            words = q->value(0).toString().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
            words.removeAll(u"plein"_s);
            q->prepare(u"UPDATE lists SET \"Lines\" = ? WHERE \"WordListNo\" = (SELECT \"WordListNo\" FROM exer "
                      u"WHERE \"ExerciseNo\" = %1)"_s.arg(kExercise));
            q->addBindValue(words.join(u' '));
            ok = q->exec();
        }
        c.reset();
        q.reset();
        central.close();
        db.close();
        if (!ok || words.size() < 4) {
            std::fprintf(stderr, "setting up the class failed\n");
            return 1;
        }
    }
    QSqlDatabase::removeDatabase(u"setup-central"_s);
    QSqlDatabase::removeDatabase(u"setup-product"_s);

    std::map<int, Outcome> outcomes;
    // One pupil alone: the baseline turn start.
    {
        Children alone;
        startChild(alone, root.path(), product, kFirstPupil, pupilMap, kAloneSeconds, kAloneTurns, words);
        QElapsedTimer clock;
        clock.start();
        const int killed = waitChildren(alone, clock, (kAloneSeconds + kGraceSeconds) * 1000LL, -1, [] {});
        readChild(alone.outputs.front(), kFirstPupil, outcomes);
        if (killed || outcomes[kFirstPupil].starts.empty()) {
            std::fprintf(stderr, "the pupil alone played no turn; see %s\n", qPrintable(alone.outputs.front()));
            return 1;
        }
    }
    const Outcome alone = outcomes[kFirstPupil];
    const double aloneMedian = percentile(alone.starts, 0.5);

    Children klas;
    for (int i = 1; i <= pupils; ++i)
        startChild(klas, root.path(), product, kFirstPupil + i, pupilMap, seconds, 1000000, words);
    QElapsedTimer clock;
    clock.start();
    bool faultMade = false;
    const int killed = waitChildren(klas, clock, (seconds + kGraceSeconds) * 1000LL, seconds * 500LL,
                                    [&] { faultMade = fault->make(cluster, away); });
    if (!faultMade)
        std::fprintf(stderr, "making the fault (%s) failed: %s\n", fault->name, qPrintable(cluster.error()));
    // A child that ended by itself but not well: crashed, or its driver's watchdog ended it. A
    // pupil the server never let in ended as lxpupil does after "Nee": not a failure.
    int failed = 0;
    std::vector<int> neverPlayed; // pupils who got in or failed, and played no turn
    for (size_t i = 0; i < klas.processes.size(); ++i) {
        const QProcess &p = *klas.processes[i];
        readChild(klas.outputs[i], klas.pupils[i], outcomes);
        const Outcome &out = outcomes[klas.pupils[i]];
        const bool neverIn = p.exitStatus() == QProcess::NormalExit && p.exitCode() == kNeverGotIn
                             && !out.neverIn.isEmpty();
        if (!klas.killed[i] && !neverIn && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
            ++failed;
        if (!neverIn && out.turns == 0)
            neverPlayed.push_back(klas.pupils[i]);
    }

    // The rows on the server, per pupil.
    std::map<int, int> rows;
    {
        QSqlDatabase db = openServer(product, u"count"_s, RemoteNames::Product);
        {
            QSqlQuery q(db);
            if (!exec(q, u"SELECT \"PupilNo\", count(*) FROM results WHERE \"PupilNo\" >= %1 GROUP BY 1"_s.arg(kFirstPupil)))
                return 1;
            while (q.next())
                rows[q.value(0).toInt()] = q.value(1).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"count"_s);

    int turns = 0, stored = 0, unknown = 0, gaveUp = 0, lost = 0, duplicated = 0, rowCount = 0;
    int neverIn = 0, inAfterWaiting = 0;
    std::map<QString, int> neverInSaid;
    std::vector<double> starts;
    std::map<QString, int> messages;
    for (int pupil = kFirstPupil; pupil <= kFirstPupil + pupils; ++pupil) {
        const Outcome &out = outcomes[pupil];
        const int onServer = rows[pupil];
        rowCount += onServer;
        lost += std::max(0, out.stored - onServer);
        duplicated += std::max(0, onServer - out.stored - out.unknown);
        if (pupil == kFirstPupil)
            continue;
        if (!out.neverIn.isEmpty()) {
            ++neverIn;
            ++neverInSaid[out.neverIn];
        }
        inAfterWaiting += out.gotIn && out.startQuestions > 0 ? 1 : 0;
        turns += out.turns;
        stored += out.stored;
        unknown += out.unknown;
        gaveUp += out.gaveUp;
        starts.insert(starts.end(), out.starts.begin(), out.starts.end());
        for (const auto &[text, count] : out.messages)
            messages[text] += count;
    }

    std::printf("classroom soak: %d pupils, %d s, %s for %d s at %d s (%s)%s\n", pupils, seconds, fault->said, away,
                seconds / 2, faultMade ? "made and mended" : "FAILED",
                connections > 0 ? qPrintable(u", max_connections %1"_s.arg(connections)) : "");
    std::printf("pupil alone: %d turns, turn start median %.1f ms\n", alone.turns, aloneMedian);
    std::printf("turns played: %d (children reported %d stored, %d unknown after the server was away)\n", turns,
                stored, unknown);
    std::printf("Results rows stored (counted on the server, with the pupil alone's %d): %d\n", rows[kFirstPupil],
                rowCount);
    std::printf("rows lost: %d, rows duplicated: %d\n", lost, duplicated);
    std::printf("pupils who got in only after \"Opnieuw proberen?\": %d; never got in: %d\n", inAfterWaiting, neverIn);
    for (const auto &[text, count] : neverInSaid)
        std::printf("  %4d  %s\n", count, qPrintable(text));
    std::printf("children killed at the end of their time: %d, ended with an error: %d, turns the driver gave up: %d\n",
                killed, failed, gaveUp);
    int shown = 0;
    for (const auto &[text, count] : messages)
        shown += count;
    std::printf("errors shown to pupils: %d\n", shown);
    for (const auto &[text, count] : messages)
        std::printf("  %4d  %s\n", count, qPrintable(text));
    const double p50 = percentile(starts, 0.5);
    const double p95 = percentile(starts, 0.95);
    std::printf("turn start (click on Oefenen. to exercise shown), %zu turns: 50th %.1f ms, 95th %.1f ms; "
                "alone median %.1f ms; 95th / alone median %.2f\n",
                starts.size(), p50, p95, aloneMedian, aloneMedian > 0 ? p95 / aloneMedian : 0.0);
    // A class that did not play measured nothing: said, with the children's output kept.
    if (failed > 0 || !neverPlayed.empty() || turns == 0) {
        root.setAutoRemove(false);
        QStringList who;
        for (int pupil : neverPlayed)
            who << QString::number(pupil);
        std::fprintf(stderr,
                     "FAILED: the class did not play: %d turns, %zu pupils never played a turn%s%s, %d children "
                     "ended with an error; their output (child-<pupil>.out, .err) is in %s\n",
                     turns, neverPlayed.size(), neverPlayed.empty() ? "" : ": ",
                     qPrintable(who.join(u", "_s)), failed, qPrintable(root.path()));
        return 1;
    }
    if (!root.autoRemove())
        std::printf("children's output kept in %s\n", qPrintable(root.path()));
    return 0;
}
