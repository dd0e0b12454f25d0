#include "platform/sound/wavplayer.h"
#include "tests/platform/sound/sinewav.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::sound;

namespace {

// Sound tests need the PulseAudio null sink that scripts/test starts.
bool haveSoundServer()
{
    return qEnvironmentVariableIsSet("PULSE_SERVER");
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

class MediaWavPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("LX_SOUND_TEST_NO_DEVICE"))
            GTEST_SKIP() << "child run without an audio device";
        if (!haveSoundServer())
            GTEST_SKIP() << "PULSE_SERVER is not set: no sound server to play on (scripts/test starts one)";
        ASSERT_TRUE(dir.isValid());
    }

    QTemporaryDir dir;
    TMediaWavPlayer player;
};

TEST_F(MediaWavPlayer, PlaysToTheEndWhileTimersRun)
{
    ASSERT_TRUE(HasAudioOutput());
    const QString file = writeFile(dir, u"toon.wav"_s, test::SineWav(700));
    bool timerRan = false;
    QTimer::singleShot(100, [&] { timerRan = true; });
    player.PlayToEnd(file);
    EXPECT_TRUE(timerRan); // the call waited for the sound, and the event loop kept going
    // The file is released: it can be removed at once.
    EXPECT_TRUE(QFile::remove(file));
}

TEST_F(MediaWavPlayer, PlaysTwiceInARow)
{
    const QString file = writeFile(dir, u"kort.wav"_s, test::SineWav(150));
    EXPECT_NO_THROW(player.PlayToEnd(file));
    EXPECT_NO_THROW(player.PlayToEnd(file));
}

TEST_F(MediaWavPlayer, DamagedFileReachesTheCallerAsAnError)
{
    const QString file = writeFile(dir, u"kapot.wav"_s, QByteArray("RIFF\x10\0\0\0WAVEgeen geluid", 24));
    try {
        player.PlayToEnd(file);
        FAIL() << "a damaged file played";
    } catch (const SoundError &error) {
        EXPECT_TRUE(error.message().contains(u"kapot.wav"_s)) << error.message().toStdString();
    }
}

TEST_F(MediaWavPlayer, MissingFileIsAnError)
{
    EXPECT_THROW(player.PlayToEnd(dir.filePath(u"nergens.wav"_s)), SoundError);
}

// Without a sound server there is no audio device: a clear error instead of a crash. Run in a
// child process, since the multimedia back end keeps its device list for the whole process.
TEST(NoAudioDevice, IsReportedClearly)
{
    if (!qEnvironmentVariableIsSet("LX_SOUND_TEST_NO_DEVICE")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LX_SOUND_TEST_NO_DEVICE"_s, u"1"_s);
        env.insert(u"PULSE_SERVER"_s, u"unix:/nonexistent/pulse/native"_s);
        env.insert(u"PULSE_AUTOSPAWN"_s, u"0"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=NoAudioDevice.IsReportedClearly"_s});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return;
    }
    QTemporaryDir dir;
    const QString file = writeFile(dir, u"toon.wav"_s, test::SineWav(100));
    EXPECT_FALSE(HasAudioOutput());
    TMediaWavPlayer player;
    try {
        player.PlayToEnd(file);
        FAIL() << "played without an audio device";
    } catch (const NoAudioDevice &error) {
        EXPECT_TRUE(error.message().contains(u"geen geluidsapparaat"_s));
    }
}
