/*
 * Tests two things. ReadPcmWav parses WAV bytes into a format and sample bytes, returns nullopt
 * for encodings it leaves to the media player, and throws SoundError for damaged files.
 * TMediaWavPlayer::PlayToEnd blocks until a file has played, while the event loop keeps running.
 * Inputs are built in memory by SineWav, or by Wav from a WavSpec, and written to a temporary
 * folder when a path is needed. Playback tests skip unless PULSE_SERVER is set, and the no-device
 * case reruns this binary in a child process that points at an unreachable server.
 */
#include "platform/sound/wavplayer.h"
#include "tests/platform/sound/sinewav.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace lx::sound;

namespace {

// Sound tests need the PulseAudio null sink that scripts/test starts.
bool haveSoundServer()
{
    // Only the variable's presence is checked, not whether a server answers at it.
    return qEnvironmentVariableIsSet("PULSE_SERVER");
}

// Returns an empty path when the file cannot be opened or is written short, so a later play of
// that path fails instead of this helper.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// A WAV file with any header: format code, channels, rate, bits; extensible headers carry the
// real code in their sub-format; a chunk may come before the format; the data length may lie.
struct WavSpec
{
    quint16 code = 1;
    quint16 channels = 1;
    quint32 rate = 8000;
    quint16 bits = 16;
    // A default body of 400 bytes, the count that the table rows expect back.
    QByteArray data = QByteArray(400, '\x10');
    bool extensible = false;
    // Puts a LIST chunk before "fmt ", so the reader must skip chunks it does not know.
    bool listFirst = false;
    // When set, this is written as the data chunk's length instead of the real size; for example,
    // 0xFFFFFFFF claims more than the file holds.
    std::optional<quint32> dataLength;
};

// Writes the low `size` bytes of value, least significant first; higher bytes are dropped, so
// le(0x1FFFF, 2) gives FF FF.
QByteArray le(quint32 value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray Wav(const WavSpec &w)
{
    // The byte rate and block align follow from the spec: 2 channels, 11025 Hz and 8 bits give
    // 22050 bytes per second and a block of 2. With extensible set, the format code becomes 0xFFFE
    // and the real code moves to the sub-format.
    QByteArray fmt = le(w.extensible ? 0xFFFE : w.code, 2) + le(w.channels, 2) + le(w.rate, 4)
                     + le(w.rate * w.channels * w.bits / 8, 4) + le(w.channels * w.bits / 8, 2) + le(w.bits, 2);
    if (w.extensible)
        fmt += le(22, 2) + le(w.bits, 2) + le(0, 4) + le(w.code, 2) + QByteArray(14, '\x01');
    QByteArray body = "WAVE";
    if (w.listFirst)
        body += "LIST" + le(5, 4) + "INFOx" + '\0'; // odd length, padded
    body += "fmt " + le(quint32(fmt.size()), 4) + fmt;
    body += "data" + le(w.dataLength.value_or(quint32(w.data.size())), 4) + w.data;
    // The RIFF length covers the body after this field, starting with "WAVE".
    return "RIFF" + le(quint32(body.size()), 4) + body;
}

struct WavRow
{
    const char *name;
    QByteArray file;
    std::optional<QAudioFormat::SampleFormat> sample; // nullopt: left to the media player
    int channels = 0;
    int rate = 0;
    // The expected size of PcmWav::samples. The rows show that it counts bytes: SineWav(100) gives
    // 800 two-byte samples, so 1600.
    qsizetype samples = 0;
};

// Makes gtest name each parameter by its row name instead of dumping its bytes.
void PrintTo(const WavRow &row, std::ostream *out) { *out << row.name; }

class PcmWavFiles : public ::testing::TestWithParam<WavRow> {};

TEST_P(PcmWavFiles, GiveTheirSamplesOrAreLeftToTheMediaPlayer)
{
    const WavRow &row = GetParam();
    const std::optional<PcmWav> wav = ReadPcmWav(row.file);
    // A row without a sample format expects nullopt; the assert ends the test before the optional
    // is dereferenced.
    ASSERT_EQ(wav.has_value(), row.sample.has_value());
    if (!wav)
        return;
    EXPECT_EQ(wav->format.sampleFormat(), *row.sample);
    EXPECT_EQ(wav->format.channelCount(), row.channels);
    EXPECT_EQ(wav->format.sampleRate(), row.rate);
    EXPECT_EQ(wav->samples.size(), row.samples);
}

// In the odd-tail row, the claimed length runs past the end and 401 bytes are present, yet 400
// come back: only the bytes actually present are kept, in whole 2-byte frames.
INSTANTIATE_TEST_SUITE_P(
    Rows, PcmWavFiles,
    ::testing::Values(WavRow{"spoken word", test::SineWav(100), QAudioFormat::Int16, 1, 8000, 1600},
                      WavRow{"8-bit stereo after a LIST chunk", Wav({.channels = 2, .rate = 11025, .bits = 8, .listFirst = true}),
                             QAudioFormat::UInt8, 2, 11025, 400},
                      WavRow{"32-bit float", Wav({.code = 3, .bits = 32}), QAudioFormat::Float, 1, 8000, 400},
                      WavRow{"extensible PCM", Wav({.channels = 2, .rate = 22050, .extensible = true}), QAudioFormat::Int16, 2,
                             22050, 400},
                      WavRow{"data length past the end, odd tail", Wav({.data = QByteArray(401, '\x10'), .dataLength = 0xFFFFFFFF}),
                             QAudioFormat::Int16, 1, 8000, 400},
                      WavRow{"IMA ADPCM", Wav({.code = 0x11, .bits = 4}), std::nullopt},
                      WavRow{"extensible but compressed", Wav({.code = 0x55, .extensible = true}), std::nullopt},
                      WavRow{"not a WAV file", QByteArray("OggS\0\2 geen wave maar ogg vorbis"), std::nullopt}),
    [](const ::testing::TestParamInfo<WavRow> &info) {
        // Turns a row name into a valid test name, since each run of anything but letters and
        // digits becomes one underscore: "8-bit stereo after a LIST chunk" becomes
        // 8_bit_stereo_after_a_LIST_chunk.
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"_"_s);
        return name.toStdString();
    });

TEST(PcmWavFile, WithoutItsFormatOrItsDataIsDamaged)
{
    QByteArray noFormat = Wav({});
    noFormat.replace("fmt ", "junk");
    // Length 16 counts "WAVE", the fmt chunk header and its 4 body bytes (4 + 8 + 4); a 4-byte
    // format chunk is too short to parse.
    QByteArray shortFormat = "RIFF" + le(16, 4) + "WAVEfmt " + le(4, 4) + le(1, 4);
    QByteArray noData = Wav({});
    noData.replace("data", "dat_");
    for (const QByteArray &file : {noFormat, shortFormat, noData})
        EXPECT_THROW(ReadPcmWav(file), SoundError);
}

} // namespace

// Fixture for playback on the real output; it skips in the no-device child run or when no sound
// server is configured.
class MediaWavPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The child run of NoAudioDevice sets this variable; skipping here keeps these tests away
        // from its unreachable server.
        if (qEnvironmentVariableIsSet("LX_SOUND_TEST_NO_DEVICE"))
            GTEST_SKIP() << "child run without an audio device";
        if (!haveSoundServer())
            GTEST_SKIP() << "PULSE_SERVER is not set: no sound server to play on (scripts/test starts one)";
        ASSERT_TRUE(dir.isValid());
    }

    QTemporaryDir dir;
    // Members are destroyed in reverse order, so the player goes before the folder that holds its
    // files.
    TMediaWavPlayer player;
};

TEST_F(MediaWavPlayer, PlaysToTheEndWhileTimersRun)
{
    ASSERT_TRUE(HasAudioOutput());
    const QString file = writeFile(dir, u"toon.wav"_s, test::SineWav(700));
    bool timerRan = false;
    // This timer can fire during PlayToEnd only if that call runs the event loop while it waits.
    QTimer::singleShot(100, [&] { timerRan = true; });
    player.PlayToEnd(file);
    EXPECT_TRUE(timerRan); // the call waited for the sound, and the event loop kept going
    // The file is released: it can be removed at once.
    EXPECT_TRUE(QFile::remove(file));
}

// The call comes back when the word has been said, not when it was handed over.
TEST_F(MediaWavPlayer, ReturnsOnlyOnceTheSoundHasHadItsLength)
{
    const QString file = writeFile(dir, u"woord.wav"_s, test::SineWav(800));
    QElapsedTimer clock;
    clock.start();
    player.PlayToEnd(file);
    // The tone is 800 ms; the bound leaves 50 ms of slack.
    EXPECT_GE(clock.elapsed(), 750);
}

// Words in other encodings still play, through the media player.
TEST_F(MediaWavPlayer, AnotherEncodingStillPlaysOrSaysWhyNot)
{
    // A format code that the reader does not take as PCM, so it is left to the media player:
    // either the file plays or the error names the file.
    QByteArray alaw = Wav({.code = 6, .bits = 8, .data = QByteArray(800, '\xD5')});
    const QString file = writeFile(dir, u"alaw.wav"_s, alaw);
    try {
        player.PlayToEnd(file);
    } catch (const SoundError &error) {
        EXPECT_TRUE(error.message().contains(u"alaw.wav"_s)) << error.message().toStdString();
    }
}

TEST_F(MediaWavPlayer, PlaysTwiceInARow)
{
    const QString file = writeFile(dir, u"kort.wav"_s, test::SineWav(150));
    EXPECT_NO_THROW(player.PlayToEnd(file));
    EXPECT_NO_THROW(player.PlayToEnd(file));
}

TEST_F(MediaWavPlayer, DamagedFileReachesTheCallerAsAnError)
{
    // The explicit length keeps the embedded NUL bytes, which would otherwise end the literal; the
    // header promises a body, but no fmt or data chunk follows.
    const QString file = writeFile(dir, u"kapot.wav"_s, QByteArray("RIFF\x10\0\0\0WAVEgeen geluid", 24));
    try {
        player.PlayToEnd(file);
        // Reached only if PlayToEnd returns without throwing.
        FAIL() << "a damaged file played";
    } catch (const SoundError &error) {
        EXPECT_TRUE(error.message().contains(u"kapot.wav"_s)) << error.message().toStdString();
    }
}

TEST_F(MediaWavPlayer, MissingFileIsAnError)
{
    // The path lies inside the temporary folder but is never written.
    EXPECT_THROW(player.PlayToEnd(dir.filePath(u"nergens.wav"_s)), SoundError);
}

// Without a sound server there is no audio device: a clear error instead of a crash. Run in a
// child process, since the multimedia back end keeps its device list for the whole process.
TEST(NoAudioDevice, IsReportedClearly)
{
    // Parent branch: starts this same binary, filtered to this one test. It sets the marker
    // variable, a server socket path that does not exist, autospawn off so that no server is
    // started, and the offscreen platform.
    if (!qEnvironmentVariableIsSet("LX_SOUND_TEST_NO_DEVICE")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LX_SOUND_TEST_NO_DEVICE"_s, u"1"_s);
        env.insert(u"PULSE_SERVER"_s, u"unix:/nonexistent/pulse/native"_s);
        env.insert(u"PULSE_AUTOSPAWN"_s, u"0"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=NoAudioDevice.IsReportedClearly"_s});
        // Waits up to 60 seconds, so a hanging child fails the assertion instead of blocking the
        // suite.
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        // A failing child test gives a nonzero exit code, and its output is attached to the
        // failure.
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return;
    }
    // Child branch, reached only when the marker variable is set.
    QTemporaryDir dir;
    const QString file = writeFile(dir, u"toon.wav"_s, test::SineWav(100));
    EXPECT_FALSE(HasAudioOutput());
    TMediaWavPlayer player;
    try {
        player.PlayToEnd(file);
        FAIL() << "played without an audio device";
    } catch (const NoAudioDevice &error) {
        // The no-device error must carry this fixed phrase.
        EXPECT_TRUE(error.message().contains(u"geen geluidsapparaat"_s));
    }
}
