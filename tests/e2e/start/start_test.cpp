// Every program starts on a school whose tables it cannot reach: an account outside the school's
// group on a group installation, a school server that is down, one that is full, and one that
// refuses the log-on of dbsrvr.ini. Each says what it cannot reach or read, and whom to ask, in a
// Dutch box, and ends normally or waits for the server; none ends by terminate. The programs start in lx_start_probe as their main() starts
// them.

#include "tests/support/privatecluster.h"
#include "tests/support/serversettings.h"
#include "tests/support/serverwait.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr gid_t SchoolGroup = 4270;
const QString Outsider = u"4273:4273:4273"_s; // an account of another group

// What a program's start showed, as the probe tells it.
struct StartSeen
{
    bool crashed = true;
    QStringList errors;
    QStringList questions;
    QStringList others;
    bool waited = false;
    bool window = false;
    bool works = false;
    bool ended = false;
    QString output;

    QStringList boxes() const { return errors + questions + others; }
};

StartSeen readProbe(QProcess &probe)
{
    StartSeen seen;
    seen.crashed = probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0;
    seen.output = QString::fromUtf8(probe.readAllStandardOutput()) + QString::fromUtf8(probe.readAllStandardError());
    for (const QString &line : seen.output.split(u'\n', Qt::SkipEmptyParts)) {
        const auto text = [&](const QString &prefix) { return line.mid(prefix.size()).replace(u"\\n"_s, u"\n"_s); };
        if (line.startsWith(u"box error "_s))
            seen.errors << text(u"box error "_s);
        else if (line.startsWith(u"box question "_s))
            seen.questions << text(u"box question "_s);
        else if (line.startsWith(u"box other "_s))
            seen.others << text(u"box other "_s);
        seen.waited = seen.waited || line == u"waiting"_s;
        seen.window = seen.window || line == u"window"_s;
        seen.works = seen.works || line == u"works"_s;
        seen.ended = seen.ended || line == u"ended"_s;
    }
    return seen;
}

QStringList probeArguments(const QString &account, const QString &program, const QString &mainDir,
                           const QString &home, const QStringList &answers)
{
    QStringList args;
    if (!account.isEmpty())
        args << u"as="_s + account;
    return args + QStringList{program, mainDir, home} + answers;
}

StartSeen runProbe(const QStringList &args)
{
    QProcess probe;
    probe.start(QStringLiteral(LX_START_PROBE), args);
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished(5000);
        StartSeen seen;
        seen.output = u"(the start did not end)"_s;
        return seen;
    }
    return readProbe(probe);
}

// HbaRefused: the server's pg_hba.conf has no line for the account of dbsrvr.ini from this computer.
enum class Condition { Outsider, ServerDown, ServerFull, LogOnRefused, HbaRefused };

struct StartRow
{
    std::string name;
    QString program;
    QString folder;    // the program's folder in the installation
    Condition condition;
    QString says;      // the part of the message that tells what is wrong
    bool asks;         // whether to try again is asked (and answered "nee")
    bool window;       // the window comes after the message, its work left off
};

std::ostream &operator<<(std::ostream &out, const StartRow &row)
{
    return out << row.name;
}

std::string rowName(const ::testing::TestParamInfo<StartRow> &info)
{
    return info.param.name;
}

// What every row checks: the start ended in the process's own way, told the user in Dutch why,
// never as an unknown engine error, and built its window only where the program shows one anyway.
void expectToldAndEnded(const StartRow &row, const StartSeen &seen)
{
    ASSERT_FALSE(seen.crashed) << seen.output.toStdString();
    const QString all = seen.boxes().join(u" / "_s);
    EXPECT_TRUE(all.contains(row.says)) << all.toStdString();
    EXPECT_FALSE(all.contains(u"Onbekende of onverwachte fout"_s)) << all.toStdString();
    EXPECT_FALSE(all.contains(u"engine error"_s)) << all.toStdString();
    EXPECT_FALSE(all.contains(u"QPSQL"_s) || all.contains(u"unable to open"_s)) << all.toStdString();
    if (row.asks) {
        ASSERT_EQ(seen.questions.size(), 1) << all.toStdString();
        EXPECT_TRUE(seen.questions.first().contains(row.says)) << all.toStdString();
        EXPECT_TRUE(seen.questions.first().endsWith(u"Opnieuw proberen?"_s)) << all.toStdString();
    } else {
        EXPECT_TRUE(seen.questions.isEmpty()) << all.toStdString();
    }
    EXPECT_EQ(seen.window, row.window) << seen.output.toStdString();
    EXPECT_EQ(seen.ended, !row.window) << seen.output.toStdString();
    // A pupil is sent to his teacher; the teacher's and the administrator's programs never are.
    if (row.program != u"lxpupil"_s) {
        EXPECT_FALSE(all.contains(u"juf of meester"_s)) << all.toStdString();
    } else if (row.condition == Condition::ServerFull || row.condition == Condition::LogOnRefused
               || row.condition == Condition::HbaRefused) {
        EXPECT_TRUE(all.contains(u"juf of meester"_s)) << all.toStdString();
    }
    if (row.condition == Condition::LogOnRefused || row.condition == Condition::HbaRefused) {
        EXPECT_FALSE(seen.waited) << seen.output.toStdString();
        EXPECT_EQ(seen.errors.size(), 1) << all.toStdString();
        const QString cause = row.condition == Condition::HbaRefused ? u"pg_hba.conf"_s : u"dbsrvr.ini"_s;
        EXPECT_TRUE(all.contains(cause) && all.contains(u"systeembeheerder van de school"_s)) << all.toStdString();
        EXPECT_FALSE(all.contains(u"niet bereikbaar"_s)) << all.toStdString();
    }
}

// A group installation as a school makes one: a folder of the school's group, set-group-id, and
// lxinstall run in it by the administrator; with ClosedFolders the data folders are then closed to
// other groups, as some schools do.
template <bool ClosedFolders>
class GroupInstallation : public ::testing::TestWithParam<StartRow>
{
protected:
    static void SetUpTestSuite()
    {
        if (::geteuid() != 0)
            return;
        base() = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(base()->isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(base()->path()).constData(), 0711), 0);
        const QString school = root();
        ASSERT_TRUE(QDir().mkpath(school));
        ASSERT_EQ(::chown(QFile::encodeName(school).constData(), 0, SchoolGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(school).constData(), 02775), 0);
        QProcess install;
        install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), {school});
        ASSERT_TRUE(install.waitForFinished(240000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
        if (ClosedFolders) {
            for (const QString &data : {u"/lxnet3/data"_s, u"/lxnet3/spraak"_s, u"/cdbzandor/data"_s})
                ASSERT_EQ(::chmod(QFile::encodeName(school + data).constData(), 02770), 0) << data.toStdString();
        }
        // The outsider's own home, as the desktop gives it.
        ASSERT_TRUE(QDir().mkpath(home()));
        ASSERT_EQ(::chown(QFile::encodeName(home()).constData(), 4273, 4273), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(home()).constData(), 0700), 0);
    }
    static void TearDownTestSuite() { base().reset(); }

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "another account needs root to become it";
        ASSERT_TRUE(base()) << "the group installation failed";
    }

    static std::unique_ptr<QTemporaryDir> &base()
    {
        static std::unique_ptr<QTemporaryDir> dir;
        return dir;
    }
    static QString root() { return base()->path() + u"/school"_s; }
    static QString home() { return base()->path() + u"/home"_s; }
};

using OutsiderStart = GroupInstallation<false>;
class OutsiderStartClosedFolders : public GroupInstallation<true>
{
};

void expectToldWhomToAsk(const StartRow &row, const StartSeen &seen)
{
    ASSERT_NO_FATAL_FAILURE(expectToldAndEnded(row, seen));
    EXPECT_TRUE(seen.boxes().join(u' ').contains(u"beheerder"_s)) << seen.output.toStdString();
    EXPECT_FALSE(seen.boxes().join(u' ').contains(u"bestaat niet"_s)) << seen.output.toStdString();
}

TEST_P(OutsiderStart, SaysWhichTableItMayNotReadAndWhomToAsk)
{
    const StartRow &row = GetParam();
    expectToldWhomToAsk(row, runProbe(probeArguments(Outsider, row.program, root() + u'/' + row.folder, home(), {})));
}

// The tables are out of sight: still a question of rights, never a missing table.
TEST_P(OutsiderStartClosedFolders, SaysWhichTableItMayNotReadAndWhomToAsk)
{
    const StartRow &row = GetParam();
    expectToldWhomToAsk(row, runProbe(probeArguments(Outsider, row.program, root() + u'/' + row.folder, home(), {})));
}

const QString Unreadable = u"kan niet gelezen worden: u hebt geen"_s;

INSTANTIATE_TEST_SUITE_P(
    EveryProgram, OutsiderStart,
    ::testing::Values(StartRow{"Launcher", u"lxpupil"_s, u"lxnet3"_s, Condition::Outsider, Unreadable, false, false},
                      StartRow{"TeacherProgram", u"lxadmin"_s, u"lxnet3"_s, Condition::Outsider, Unreadable, false, false},
                      StartRow{"RegisterManager", u"cdbzandor"_s, u"cdbzandor"_s, Condition::Outsider, Unreadable, false, true},
                      StartRow{"CareOverview", u"halvet"_s, u"halvet"_s, Condition::Outsider, Unreadable, false, true},
                      StartRow{"Assistant", u"lxassistent"_s, u"lxnet3"_s, Condition::Outsider, Unreadable, false, true}),
    rowName);
INSTANTIATE_TEST_SUITE_P(
    EveryProgram, OutsiderStartClosedFolders,
    ::testing::Values(StartRow{"Launcher", u"lxpupil"_s, u"lxnet3"_s, Condition::Outsider, Unreadable, false, false},
                      StartRow{"TeacherProgram", u"lxadmin"_s, u"lxnet3"_s, Condition::Outsider, Unreadable, false, false},
                      StartRow{"RegisterManager", u"cdbzandor"_s, u"cdbzandor"_s, Condition::Outsider, Unreadable, false, true},
                      StartRow{"CareOverview", u"halvet"_s, u"halvet"_s, Condition::Outsider, Unreadable, false, true},
                      StartRow{"Assistant", u"lxassistent"_s, u"lxnet3"_s, Condition::Outsider, Unreadable, false, true}),
    rowName);

// A school whose accounts share its data folders with the sticky bit (03775, as the README
// allows), after a program of teacher A was killed halfway through its commit to every table:
// each table's journal is A's, and no other account may delete it. Every program started by
// teacher B rolls back what it reads, says nothing of damage, and opens with its work on; each
// table it rolled back is sound and holds nothing of A's commit.
class ColleagueJournalStart : public GroupInstallation<false>
{
protected:
    static QString homeOfB() { return base()->path() + u"/home-b"_s; }

    // Every table of the school below `folder` made A's in a folder with the sticky bit, and A's
    // program killed halfway through a commit to it; what each table held before.
    static void cutEveryTable(const QString &folder, std::map<QString, QByteArray> &before)
    {
        ASSERT_TRUE(QDir().mkpath(homeOfB()));
        ASSERT_EQ(::chown(QFile::encodeName(homeOfB()).constData(), 4272, 4272), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(homeOfB()).constData(), 0700), 0);
        for (QDirIterator it(folder, {u"*.dat"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString table = it.next();
            {
                QFile file(table);
                if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16))
                    continue;
            }
            const QString data = QFileInfo(table).absolutePath();
            ASSERT_EQ(::chown(QFile::encodeName(data).constData(), 0, SchoolGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 03775), 0);
            ASSERT_EQ(::chown(QFile::encodeName(table).constData(), 4271, SchoolGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(table).constData(), 0660), 0);
            QFile file(table);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            before[table] = file.readAll();
            file.close();
            QProcess cut;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"LX_ENGINE_CUT"_s, u"table"_s);
            cut.setProcessEnvironment(environment);
            cut.start(QStringLiteral(LX_DB_HELPER), {u"as=4271:4271:4270"_s, u"local"_s, data, u"cut"_s, table});
            ASSERT_TRUE(cut.waitForFinished(60000));
            ASSERT_EQ(cut.exitStatus(), QProcess::CrashExit)
                << table.toStdString() << ": " << cut.readAllStandardOutput().toStdString();
            ASSERT_GT(QFileInfo(table + u"-journal"_s).size(), 0) << table.toStdString();
        }
        ASSERT_FALSE(before.empty());
    }

    // Whether A's killed commit is in the table, or the table is not sound: neither may be.
    static bool holdsTheCut(const QString &table)
    {
        bool found = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"cut-check"_s);
            db.setDatabaseName(table);
            if (db.open()) {
                QSqlQuery q(db);
                found = !q.exec(u"SELECT count(*) FROM sqlite_master WHERE name = 'lx_cut'"_s) || !q.next()
                        || q.value(0).toInt() != 0 || !q.exec(u"PRAGMA integrity_check"_s) || !q.next()
                        || q.value(0).toString() != u"ok"_s;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(u"cut-check"_s);
        return found;
    }
};

TEST_P(ColleagueJournalStart, EveryProgramRollsBackWhatAKilledColleagueLeftAndWorks)
{
    const StartRow &row = GetParam();
    std::map<QString, QByteArray> before;
    ASSERT_NO_FATAL_FAILURE(cutEveryTable(root(), before));

    const StartSeen seen =
        runProbe(probeArguments(u"4272:4272:4270"_s, row.program, root() + u'/' + row.folder, homeOfB(), {}));
    ASSERT_FALSE(seen.crashed) << seen.output.toStdString();
    EXPECT_TRUE(seen.boxes().isEmpty()) << seen.boxes().join(u" / "_s).toStdString();
    EXPECT_TRUE(seen.window) << seen.output.toStdString();
    EXPECT_TRUE(seen.works) << seen.output.toStdString();
    int rolledBack = 0;
    for (const auto &[table, content] : before) {
        Q_UNUSED(content);
        if (QFileInfo(table + u"-journal"_s).size() > 0)
            continue; // not read by this program: the next that reads it rolls it back
        ++rolledBack;
        EXPECT_FALSE(holdsTheCut(table)) << table.toStdString();
    }
    // The assistant reads no table before it has repaired it: its work, below, rolls them back.
    if (row.program == u"lxassistent"_s)
        EXPECT_EQ(rolledBack, 0);
    else
        EXPECT_GT(rolledBack, 0);
}

// Teacher B's unattended assistant after the same: it repairs and compacts every table, A's
// files written in place, and ends without a word; none holds A's killed commit.
class ColleagueJournalAssistant : public ColleagueJournalStart
{
};

TEST_F(ColleagueJournalAssistant, TheUnattendedRunOfAnotherTeacherDoesItsWork)
{
    const QString product = root() + u"/lxnet3"_s;
    std::map<QString, QByteArray> before;
    ASSERT_NO_FATAL_FAILURE(cutEveryTable(root(), before));
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, homeOfB());
    environment.insert(u"XDG_RUNTIME_DIR"_s, homeOfB());
    run.setProcessEnvironment(environment);
    run.setChildProcessModifier([] {
        const gid_t group = SchoolGroup;
        ::umask(022);
        if (::setgroups(1, &group) != 0 || ::setgid(4272) != 0 || ::setuid(4272) != 0)
            ::_exit(127);
    });
    run.setWorkingDirectory(product);
    run.start(product + u"/lxassistent"_s, {u"stil"_s}, QIODevice::ReadOnly);
    const bool ended = run.waitForFinished(120000);
    if (!ended) {
        run.kill();
        run.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the silent run did not end";
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(u"engine error"_s) || errors.contains(u"beschadigd"_s)) << errors.toStdString();
    for (const auto &[table, content] : before) {
        Q_UNUSED(content);
        if (QFileInfo(table + u"-journal"_s).size() > 0)
            continue; // a table the assistant leaves alone
        EXPECT_FALSE(holdsTheCut(table)) << table.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryProgram, ColleagueJournalStart,
    ::testing::Values(StartRow{"Launcher", u"lxpupil"_s, u"lxnet3"_s, Condition::Outsider, {}, false, true},
                      StartRow{"TeacherProgram", u"lxadmin"_s, u"lxnet3"_s, Condition::Outsider, {}, false, true},
                      StartRow{"RegisterManager", u"cdbzandor"_s, u"cdbzandor"_s, Condition::Outsider, {}, false, true},
                      StartRow{"CareOverview", u"halvet"_s, u"halvet"_s, Condition::Outsider, {}, false, true},
                      StartRow{"Assistant", u"lxassistent"_s, u"lxnet3"_s, Condition::Outsider, {}, false, true}),
    rowName);

// A school on a server of this test's own, which the test stops and fills.
class ServerStart : public ::testing::TestWithParam<StartRow>
{
protected:
    static constexpr int Connections = 4;

    static void SetUpTestSuite()
    {
        cluster() = std::make_unique<lx::test::PrivateCluster>();
        if (!cluster()->available())
            return;
        cluster()->setServerOptions(u"-c max_connections=%1 -c superuser_reserved_connections=0"_s.arg(Connections));
        ASSERT_TRUE(cluster()->create()) << cluster()->error().toStdString();
        ASSERT_TRUE(lx::test::TellServer(cluster()->account(), u"postgres"_s,
                                         u"CREATE ROLE \"Gast\" LOGIN PASSWORD 'gast'"_s));
        ASSERT_TRUE(cluster()->setHostRules(u"local all all scram-sha-256\n"
                                            u"host all Admin,postgres 127.0.0.1/32 scram-sha-256\n"_s))
            << cluster()->error().toStdString();
        base() = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(lx::test::WriteServerSettings(base()->path(), cluster()->account()));
        QProcess install;
        install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), {u"--remote"_s, base()->path()});
        ASSERT_TRUE(install.waitForFinished(240000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
        ASSERT_TRUE(QDir().mkpath(home()));
    }
    static void TearDownTestSuite()
    {
        base().reset();
        cluster().reset();
    }

    void SetUp() override
    {
        if (!cluster() || !cluster()->available())
            GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
        ASSERT_TRUE(base()) << "the installation on the test's server failed";
    }

    // Other computers take every connection the server has: as many as it takes, once the server
    // has ended the backends of connections closed before (an earlier test's programs and
    // computers), and then not one more.
    QStringList fillServer()
    {
        QStringList taken;
        const auto takeOne = [&taken] {
            const QString name = u"startfull-%1"_s.arg(taken.size());
            bool in = false;
            {
                QSqlDatabase db = lx::test::AddServerConnection(name, cluster()->account(), u"postgres"_s);
                in = db.open();
            }
            if (in)
                taken << name;
            else
                QSqlDatabase::removeDatabase(name);
            return in;
        };
        const auto full = lx::test::AwaitServer(
            [&] {
                while (taken.size() < Connections && takeOne()) {
                }
                return int(taken.size());
            },
            int(Connections));
        if (!full)
            ADD_FAILURE() << "the server did not make room for the other computers: " << full;
        for (int i = 0; full && i < 2 && takeOne(); ++i) {
        }
        return taken;
    }
    static void release(const QStringList &taken)
    {
        for (const QString &name : taken) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }

    static std::unique_ptr<QTemporaryDir> &base()
    {
        static std::unique_ptr<QTemporaryDir> dir;
        return dir;
    }
    static std::unique_ptr<lx::test::PrivateCluster> &cluster()
    {
        static std::unique_ptr<lx::test::PrivateCluster> server;
        return server;
    }
    static QString home() { return base()->path() + u"/home"_s; }

    // The account of dbsrvr.ini the server refuses: a password that was changed, or an account
    // its pg_hba.conf has no line for.
    static lx::db::TServerAccount refusedAccount(Condition condition)
    {
        lx::db::TServerAccount account = cluster()->account();
        if (condition == Condition::HbaRefused) {
            account.user = u"Gast"_s;
            account.password = u"gast"_s;
        } else {
            account.password += u"-oud"_s;
        }
        return account;
    }
};

TEST_P(ServerStart, SaysWhatKeepsTheServerAndEndsWhenNotTriedAgain)
{
    const StartRow &row = GetParam();
    const QStringList args = probeArguments({}, row.program, base()->path() + u'/' + row.folder, home(), {u"nee"_s});
    StartSeen seen;
    if (row.condition == Condition::LogOnRefused || row.condition == Condition::HbaRefused) {
        ASSERT_TRUE(lx::test::WriteServerSettings(base()->path(), refusedAccount(row.condition)));
    }
    if (row.condition == Condition::ServerDown) {
        ASSERT_TRUE(cluster()->stop()) << cluster()->error().toStdString();
        seen = runProbe(args);
        ASSERT_TRUE(cluster()->start()) << cluster()->error().toStdString();
    } else if (row.condition == Condition::LogOnRefused || row.condition == Condition::HbaRefused) {
        seen = runProbe(args);
        ASSERT_TRUE(lx::test::WriteServerSettings(base()->path(), cluster()->account()));
    } else {
        const QStringList taken = fillServer();
        ASSERT_EQ(taken.size(), Connections);
        seen = runProbe(args);
        release(taken);
    }
    expectToldAndEnded(row, seen);
}

const QString Away = u"is niet bereikbaar"_s;
const QString Full = u"is vol"_s;
const QString Refused = u"weigert de aanmelding"_s;

// The programs with tables on the school's server, and the server's states at their start.
std::vector<StartRow> serverRows(const std::vector<Condition> &conditions, bool window)
{
    struct Program
    {
        const char *name;
        QString program;
        QString folder;
    };
    const Program programs[] = {{"Launcher", u"lxpupil"_s, u"lxnet3"_s},
                                {"TeacherProgram", u"lxadmin"_s, u"lxnet3"_s},
                                {"RegisterManager", u"cdbzandor"_s, u"cdbzandor"_s},
                                {"CareOverview", u"halvet"_s, u"halvet"_s},
                                {"Assistant", u"lxassistent"_s, u"lxnet3"_s}};
    std::vector<StartRow> rows;
    for (const Program &p : programs) {
        for (const Condition condition : conditions) {
            const bool refused = condition == Condition::LogOnRefused || condition == Condition::HbaRefused;
            const char *state = condition == Condition::HbaRefused     ? "HbaRefused"
                                : condition == Condition::LogOnRefused ? "LogOnRefused"
                                : condition == Condition::ServerFull   ? "ServerFull"
                                                                       : "ServerDown";
            rows.push_back({std::string(p.name) + state, p.program, p.folder, condition,
                            refused ? Refused : condition == Condition::ServerFull ? Full : Away, !refused, window});
        }
    }
    return rows;
}

// Every program: the question whether to try again for a server away or full, the refusal said
// at once; no window after "nee".
INSTANTIATE_TEST_SUITE_P(
    EveryProgram, ServerStart,
    ::testing::ValuesIn(serverRows({Condition::ServerDown, Condition::ServerFull, Condition::LogOnRefused,
                                    Condition::HbaRefused},
                                   false)),
    rowName);

// The assistant run by a scheduled task ("lxassistent stil") says a refused log-on as a refusal
// on its error output, naming what refuses it, and ends at once with 1.
class SilentAssistantStart : public ServerStart
{
};

TEST_F(SilentAssistantStart, SaysARefusedLogOnAsARefusalAndEnds)
{
    for (const Condition condition : {Condition::HbaRefused, Condition::LogOnRefused}) {
        ASSERT_TRUE(lx::test::WriteServerSettings(base()->path(), refusedAccount(condition)));
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home());
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(base()->path() + u"/lxnet3"_s);
        run.start(base()->path() + u"/lxnet3/lxassistent"_s, {u"stil"_s}, QIODevice::ReadOnly);
        const bool ended = run.waitForFinished(60000);
        if (!ended) {
            run.kill();
            run.waitForFinished(5000);
        }
        ASSERT_TRUE(lx::test::WriteServerSettings(base()->path(), cluster()->account()));
        ASSERT_TRUE(ended) << "the silent run did not end";
        const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 1) << errors.toStdString();
        const QString cause = condition == Condition::HbaRefused ? u"pg_hba.conf"_s : u"dbsrvr.ini"_s;
        EXPECT_TRUE(errors.contains(Refused) && errors.contains(cause)) << errors.toStdString();
        EXPECT_FALSE(errors.contains(Away)) << errors.toStdString();
    }
}

// "Ja" to the question waits for the server, visibly, instead of asking again at once; once the
// server is back (started again, or with room again) the program opens with its work on.
class ServerStartAfterJa : public ServerStart
{
};

TEST_P(ServerStartAfterJa, WaitsForTheServerAndOpensWorkingOnceItIsBack)
{
    const StartRow &row = GetParam();
    QStringList taken;
    if (row.condition == Condition::ServerDown) {
        ASSERT_TRUE(cluster()->stop()) << cluster()->error().toStdString();
    } else {
        taken = fillServer();
        ASSERT_EQ(taken.size(), Connections);
    }
    QProcess probe;
    probe.start(QStringLiteral(LX_START_PROBE),
                probeArguments({}, row.program, base()->path() + u'/' + row.folder, home(), {u"ja"_s}));
    QString early;
    while (!early.contains(u"waiting"_s) && probe.waitForReadyRead(60000))
        early += QString::fromUtf8(probe.readAllStandardOutput());
    if (row.condition == Condition::ServerDown) {
        const bool started = cluster()->start();
        ASSERT_TRUE(started) << cluster()->error().toStdString();
    } else {
        release(taken);
    }
    if (!early.contains(u"waiting"_s)) {
        probe.kill();
        probe.waitForFinished(5000);
        FAIL() << "no wait for the server after \"ja\": " << early.toStdString()
               << probe.readAllStandardOutput().toStdString();
    }
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished(5000);
        FAIL() << "the start did not end once the server was back";
    }
    StartSeen seen = readProbe(probe);
    ASSERT_FALSE(seen.crashed) << seen.output.toStdString();
    EXPECT_EQ(seen.questions.size(), 1) << seen.boxes().join(u" / "_s).toStdString();
    EXPECT_TRUE(seen.errors.isEmpty()) << seen.boxes().join(u" / "_s).toStdString();
    EXPECT_TRUE(seen.window) << seen.output.toStdString();
    EXPECT_TRUE(seen.works) << seen.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ServerStartAfterJa,
                         ::testing::ValuesIn(serverRows({Condition::ServerDown, Condition::ServerFull}, true)), rowName);

} // namespace
