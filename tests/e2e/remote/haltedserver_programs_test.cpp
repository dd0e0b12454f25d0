// The real launcher on a school whose server halts (its processes stopped, as on a hung disk),
// on a display of its own (Xvfb) with input from outside the process (xdotool), as a pupil gives
// it: what the pupil or the desktop does while the launcher waits for the server is acted on
// without any further input.

#include "tests/support/demoschool.h"
#include "tests/support/privatecluster.h"
#include "tests/support/serversettings.h"

#include "foundation/settings/startup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A display of its own (Xvfb) and xdotool on it.
class OwnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty() || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            GTEST_SKIP() << "no Xvfb or xdotool";
        ASSERT_TRUE(m_desktop.isValid());
        // -displayfd says which display once it takes connections.
        m_display.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s, u"-nolisten"_s, u"tcp"_s});
        ASSERT_TRUE(m_display.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_display.canReadLine() || m_display.state() != QProcess::Running; }, 20000));
        const QString number = QString::fromLatin1(m_display.readLine()).trimmed();
        ASSERT_FALSE(number.isEmpty()) << "Xvfb did not start";
        m_displayName = u":"_s + number;
    }
    void TearDown() override
    {
        if (m_display.state() != QProcess::NotRunning) {
            m_display.terminate();
            if (!m_display.waitForFinished(10000))
                m_display.kill();
        }
    }

    // The environment of a program on the display, with a desktop of its own.
    QProcessEnvironment programEnvironment()
    {
        QDir().mkpath(m_desktop.path() + u"/run"_s);
        QFile::setPermissions(m_desktop.path() + u"/run"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, m_desktop.path() + u"/run"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, m_desktop.path() + u"/config"_s);
        env.insert(u"HOME"_s, m_desktop.path());
        env.insert(u"DISPLAY"_s, m_displayName);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        return env;
    }

    // xdotool on the test's display; its output, or a null string when it failed.
    QString xdotool(const QStringList &arguments, int limitMs = 60000)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_displayName);
        tool.setProcessEnvironment(env);
        tool.start(u"xdotool"_s, arguments);
        if (!tool.waitForFinished(limitMs)) {
            tool.kill();
            tool.waitForFinished(5000);
            return QString();
        }
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return QString();
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed() + u' ';
    }

    // A window with this title (or of this process, title empty), once shown; empty when it is
    // not within the limit or the program ended.
    QString awaitWindow(const QProcess &program, const QString &title, int limitMs = 60000)
    {
        QString window;
        const QStringList by = title.isEmpty() ? QStringList{u"--pid"_s, QString::number(program.processId())}
                                               : QStringList{u"--name"_s, title};
        QTest::qWaitFor([&] {
            const QString found = xdotool(QStringList{u"search"_s, u"--onlyvisible"_s} + by, 10000).trimmed();
            window = found.split(u'\n').value(0);
            return !window.isEmpty() || program.state() != QProcess::Running;
        }, limitMs);
        return window;
    }

    // The pointer on the window's spot (x, y from its right and bottom edges when negative): the
    // display has no window manager, so the keyboard goes where the pointer is.
    bool pointAt(const QString &window, int x, int y)
    {
        const QString geometry = xdotool({u"getwindowgeometry"_s, u"--shell"_s, window});
        int left = 0, top = 0, width = 0, height = 0;
        for (const QString &line : geometry.split(u'\n')) {
            const QString value = line.section(u'=', 1).trimmed();
            if (line.startsWith(u"X="_s))
                left = value.toInt();
            else if (line.startsWith(u"Y="_s))
                top = value.toInt();
            else if (line.startsWith(u"WIDTH="_s))
                width = value.toInt();
            else if (line.startsWith(u"HEIGHT="_s))
                height = value.toInt();
        }
        if (width == 0 || height == 0)
            return false;
        const int atX = left + (x < 0 ? width + x : x);
        const int atY = top + (y < 0 ? height + y : y);
        return !xdotool({u"mousemove"_s, QString::number(atX), QString::number(atY)}).isNull();
    }

    QTemporaryDir m_desktop;
    QProcess m_display;
    QString m_displayName;
};

class HaltedServerSchool : public OwnDisplay
{
public:
    static QString ProductDir() { return root()->path() + u"/lxnet3"_s; }

protected:
    static void SetUpTestSuite()
    {
        cluster() = std::make_unique<lx::test::PrivateCluster>();
        if (!cluster()->available() || QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty()
            || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            return;
        ASSERT_TRUE(cluster()->create()) << cluster()->error().toStdString();
        root() = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(lx::test::WriteServerSettings(root()->path(), cluster()->account()));
        ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(root()->path(), {u"--remote"_s}));
    }
    static void TearDownTestSuite()
    {
        root().reset();
        cluster().reset();
    }
    static std::unique_ptr<QTemporaryDir> &root()
    {
        static std::unique_ptr<QTemporaryDir> dir;
        return dir;
    }
    static std::unique_ptr<lx::test::PrivateCluster> &cluster()
    {
        static std::unique_ptr<lx::test::PrivateCluster> server;
        return server;
    }

    void SetUp() override
    {
        if (!cluster() || !cluster()->available())
            GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
        if (!root())
            GTEST_SKIP() << "no Xvfb or xdotool";
        OwnDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
    }
    void TearDown() override
    {
        if (m_launcher.state() != QProcess::NotRunning) {
            m_launcher.kill();
            m_launcher.waitForFinished(10000);
        }
        if (cluster())
            cluster()->resume();
        OwnDisplay::TearDown();
    }

    void startLauncher()
    {
        m_launcher.setProcessEnvironment(programEnvironment());
        m_launcher.setWorkingDirectory(ProductDir());
        m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_launcher.start(ProductDir() + u"/lxpupil"_s, {});
        ASSERT_TRUE(m_launcher.waitForStarted(20000));
    }

    // Whether the launcher's process holds a connection to the test's server now.
    bool connectedToTheServer()
    {
        QProcess ss;
        ss.start(u"ss"_s, {u"-Htnp"_s, u"state"_s, u"established"_s,
                           u"( dport = :%1 )"_s.arg(cluster()->account().port)});
        if (!ss.waitForFinished(10000))
            return false;
        return QString::fromLocal8Bit(ss.readAllStandardOutput()).contains(u"pid=%1,"_s.arg(m_launcher.processId()));
    }

    // The launcher started while the server is halted, told "Ja" to "Opnieuw proberen?": the
    // window of the wait for the server, once it asks the server a second time.
    QString waitWindowInItsProbe()
    {
        if (!cluster()->pause())
            return QString();
        startLauncher();
        const QString question = awaitWindow(m_launcher, u"^Lexvane leerling$"_s);
        if (question.isEmpty() || !pointAt(question, 20, 20) || xdotool({u"key"_s, u"Return"_s}).isNull())
            return QString();
        const QString wait = awaitWindow(m_launcher, u"^Even wachten"_s);
        // The first poll comes a second after the window shows, and a log-on to the halted
        // server takes two: the input below comes while the window asks.
        QTest::qWait(1500);
        return wait;
    }

    QProcess m_launcher;
};

struct StopInput
{
    const char *name;
    bool click; // a click on Stoppen, else the space bar on it (it has the focus)
};

void PrintTo(const StopInput &input, std::ostream *os)
{
    *os << input.name;
}

class StoppenInTheWait : public HaltedServerSchool, public ::testing::WithParamInterface<StopInput>
{
};

// "Stoppen" acts while the window asks the server, and ends the wait as "Nee" would: the
// launcher does not start, and does not ask again.
TEST_P(StoppenInTheWait, EndsTheWaitAtOnceAsNee)
{
    lx::test::ResumeLater resumeLater(*cluster(), 120000);
    const QString wait = waitWindowInItsProbe();
    ASSERT_FALSE(wait.isEmpty()) << "no wait window";
    // The button's middle, at the window's bottom right.
    ASSERT_TRUE(pointAt(wait, -45, -24));
    ASSERT_FALSE(xdotool(GetParam().click ? QStringList{u"click"_s, u"1"_s} : QStringList{u"key"_s, u"space"_s}).isNull());
    // Nothing more is done: no key, no move of the pointer.
    const bool ended = m_launcher.waitForFinished(15000);
    ASSERT_TRUE(ended) << "the launcher still waits 15 s after Stoppen";
    EXPECT_EQ(m_launcher.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_launcher.exitCode(), Startup::NotStarted);
}

INSTANTIATE_TEST_SUITE_P(ByClickAndByKey, StoppenInTheWait,
                         ::testing::Values(StopInput{"Click", true}, StopInput{"Key", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The desktop session ends while the launcher's start waits for a server that is slow (halted,
// then going on): it ends a moment after, not after the wait's bound and never not at all.
TEST_F(HaltedServerSchool, TheSessionsEndDuringAWaitEndsTheLauncher)
{
    lx::test::ResumeLater resumeLater(*cluster(), 120000);
    ASSERT_TRUE(cluster()->pause()) << cluster()->error().toStdString();
    startLauncher();
    // Its log-on waits for the server's answer.
    ASSERT_TRUE(QTest::qWaitFor([this] { return connectedToTheServer() || m_launcher.state() != QProcess::Running; }, 30000));
    ASSERT_EQ(m_launcher.state(), QProcess::Running);
    QTest::qWait(300);
    m_launcher.terminate(); // the desktop session ends
    QTest::qWait(500);
    ASSERT_TRUE(cluster()->resume()) << cluster()->error().toStdString();
    const bool ended = m_launcher.waitForFinished(30000);
    ASSERT_TRUE(ended) << "the launcher did not end within 30 s of the end of the session";
    EXPECT_EQ(m_launcher.exitStatus(), QProcess::NormalExit);
}

// A key typed while a statement waits acts at the latest when the wait ends, with nothing typed,
// moved or clicked afterwards: the window system holds it meanwhile and is not looked at again by
// itself.
TEST_F(OwnDisplay, AKeyTypedDuringAWaitArrivesWhenTheWaitEnds)
{
    QProcess probe;
    probe.setProcessEnvironment(programEnvironment());
    probe.start(QStringLiteral(LX_WAIT_INPUT_PROBE), {});
    ASSERT_TRUE(probe.waitForStarted(20000));
    const QString window = awaitWindow(probe, QString());
    ASSERT_FALSE(window.isEmpty()) << "the probe's window did not show";
    ASSERT_TRUE(pointAt(window, 50, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.canReadLine() || probe.state() != QProcess::Running; }, 60000));
    ASSERT_EQ(probe.readLine().trimmed(), "waiting");
    ASSERT_FALSE(xdotool({u"key"_s, u"k"_s}).isNull());
    const bool ended = probe.waitForFinished(60000);
    if (!ended)
        probe.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(probe.readAll().trimmed(), "typed k");
    EXPECT_EQ(probe.exitCode(), 0);
}

} // namespace
