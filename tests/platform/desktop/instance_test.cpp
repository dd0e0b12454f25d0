/*
 * Tests claiming a single running copy, seeing another process's window and restoring a window.
 * Most cases start lx_desktop_probe as a real second process and read the status lines it prints.
 * Each key or title carries a fresh UUID, so test runs and tests never meet each other.
 */
#include "platform/desktop/instance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString uniqueKey(const char *what)
{
    // For example, "LXNetCopy-" followed by a UUID without braces.
    return QString::fromUtf8(what) + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::unique_ptr<QProcess> startProbe(const QString &mode, const QString &argument)
{
    auto probe = std::make_unique<QProcess>();
    probe->start(QStringLiteral(LX_BIN_DIR "/lx_desktop_probe"), {mode, argument});
    return probe;
}

// Waits up to 10 seconds for each chunk until a whole line is there. It returns "<nothing>", so a
// silent probe fails the comparison instead of blocking the test.
QString nextLine(QProcess &probe)
{
    while (!probe.canReadLine()) {
        if (!probe.waitForReadyRead(10000))
            return u"<nothing>"_s;
    }
    return QString::fromUtf8(probe.readLine()).trimmed();
}

// Gives the probe 10 seconds to end by itself, then kills it and waits for it.
void finish(QProcess &probe)
{
    if (!probe.waitForFinished(10000)) {
        probe.kill();
        probe.waitForFinished();
    }
}

} // namespace

TEST(SingleInstance, SecondProcessAsksTheFirstToRestoreAndEnds)
{
    const QString key = uniqueKey("LXNetCopy");
    auto first = startProbe(u"copy"_s, key);
    ASSERT_EQ(nextLine(*first), u"first"_s);

    auto second = startProbe(u"copy"_s, key);
    EXPECT_EQ(nextLine(*second), u"second"_s);
    finish(*second);
    EXPECT_EQ(second->exitCode(), 0);

    // The second copy's claim made the first one print "restored" and exit with 0.
    EXPECT_EQ(nextLine(*first), u"restored"_s);
    finish(*first);
    EXPECT_EQ(first->exitCode(), 0);
}

TEST(SingleInstance, ThisProcessHoldingTheCopyHearsTheRestoreRequest)
{
    const QString key = uniqueKey("LXNETPupilCopy");
    lx::desktop::SingleInstance instance(key);
    ASSERT_TRUE(instance.claim());
    // The spy exists before the other process starts, so a restore request can't arrive unseen.
    QSignalSpy restored(&instance, &lx::desktop::SingleInstance::restoreRequested);

    auto other = startProbe(u"copy"_s, key);
    ASSERT_TRUE(other->waitForStarted());
    EXPECT_TRUE(restored.wait(10000));
    EXPECT_EQ(nextLine(*other), u"second"_s);
    finish(*other);
}

TEST(SingleInstance, CopyThatDiedLeavesNoLock)
{
    const QString key = uniqueKey("LXNetCopy");
    auto first = startProbe(u"copy"_s, key);
    ASSERT_EQ(nextLine(*first), u"first"_s);
    // A copy killed without cleanup must not keep its key. next becomes the first copy, third
    // finds it, and third's claim makes next print "restored".
    first->kill();
    first->waitForFinished();

    auto next = startProbe(u"copy"_s, key);
    EXPECT_EQ(nextLine(*next), u"first"_s);
    auto third = startProbe(u"copy"_s, key);
    EXPECT_EQ(nextLine(*third), u"second"_s);
    EXPECT_EQ(nextLine(*next), u"restored"_s);
    finish(*third);
    finish(*next);
}

TEST(SingleInstance, DifferentKeysDoNotMeet)
{
    lx::desktop::SingleInstance teacher(uniqueKey("LXNetCopy"));
    lx::desktop::SingleInstance pupil(uniqueKey("LXNETPupilCopy"));
    EXPECT_TRUE(teacher.claim());
    // Each key is claimed on its own, so both claims succeed.
    EXPECT_TRUE(pupil.claim());
}

TEST(WindowPresence, WindowOfAnotherProcessIsSeenWhileItRuns)
{
    const QString title = uniqueKey("Lexvane leerling");
    EXPECT_FALSE(lx::desktop::windowExists(title));
    auto other = startProbe(u"window"_s, title);
    ASSERT_EQ(nextLine(*other), u"ready"_s);
    EXPECT_TRUE(lx::desktop::windowExists(title));
    // The title must match as a whole; a longer title with the same start is not found.
    EXPECT_FALSE(lx::desktop::windowExists(title + u" onderhoud"_s));
    other->kill();
    other->waitForFinished();
    EXPECT_FALSE(lx::desktop::windowExists(title));
}

// A probe killed without closing its beacon leaves the title free for a new beacon to listen on.
TEST(WindowPresence, BeaconTakesOverTheSocketOfAProgramThatDied)
{
    const QString title = uniqueKey("Lexvane leraar");
    auto other = startProbe(u"window"_s, title);
    ASSERT_EQ(nextLine(*other), u"ready"_s);
    other->kill();
    other->waitForFinished();

    lx::desktop::WindowBeacon beacon(title);
    EXPECT_TRUE(beacon.isListening());
    EXPECT_TRUE(lx::desktop::windowExists(title));
}

TEST(RestoreWindow, HiddenOrMinimizedWindowComesBack)
{
    QWidget window;
    window.showMinimized();
    lx::desktop::restoreWindow(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());

    window.hide();
    lx::desktop::restoreWindow(&window);
    EXPECT_TRUE(window.isVisible());
    // A null window must return without effect or crash.
    lx::desktop::restoreWindow(nullptr);
}
