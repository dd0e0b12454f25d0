/*
 * Tests PlayVoice, which looks up a text in the VOICE table and hands its Sound bytes to a
 * TWavPlayer. Each test gets a fresh speech database in a temporary folder with three recordings
 * and opens the table read-only. It also lists the temp folder, so the test can check that no file
 * is left behind. RecordingPlayer notes the file it is handed and reads its bytes at play time,
 * and can throw on demand. ScriptedBoxes shows which message boxes were raised. PlayVoiceAloud
 * uses the real media player instead and is skipped when no sound server is set.
 */
#include "foundation/helpers/xdos.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "foundation/speech/playvoice.h"
#include "platform/db/table.h"
#include "platform/sound/wavplayer.h"
#include "platform/ui/messagebox.h"
#include "tests/platform/sound/sinewav.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using lx::speech::PlayVoice;

namespace {

// Looks at the file it is handed while it "plays".
class RecordingPlayer : public lx::sound::TWavPlayer
{
public:
    // The file is read while PlayToEnd runs because PlayVoice deletes it afterwards, as the tests
    // check with played.exists().
    void PlayToEnd(const QString &fileName) override
    {
        files << fileName;
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            contents << file.readAll();
        // fail runs only after the name and bytes are kept, so a test of a throwing player can
        // still see which file was handed over.
        if (fail)
            fail();
    }

    QStringList files;
    QList<QByteArray> contents;
    std::function<void()> fail;
};

// Hidden files are listed too; comparing with the listing taken in SetUp shows whether any file,
// hidden or not, was left behind.
QStringList tempFiles()
{
    return QDir(XDos::GetTempPathName()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class PlayVoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Three rows are stored. "fiets" holds the fixture's bytes, compared later. A sentence
        // differs from a lowercase query only in its first letter. "kapot" holds a 24-byte string
        // that the real player is expected to reject.
        lx::schema::CreateEmptyDatabase(session, Aliases::Speech, dir.path(), lx::schema::DatabaseKind::Speech);
        lx::db::TTable writer(Aliases::Speech, u"VOICE"_s);
        writer.SetSession(session);
        writer.Open();
        addRecording(writer, u"fiets"_s, fiets);
        addRecording(writer, u"De fiets is rood."_s, lx::sound::test::SineWav(300, 330));
        addRecording(writer, u"kapot"_s, QByteArray("RIFF\x10\0\0\0WAVEgeen geluid", 24));
        writer.Close();

        voice.SetSession(session);
        voice.SetDatabaseName(Aliases::Speech);
        voice.SetTableName(u"VOICE"_s);
        voice.SetReadOnly(true);
        voice.Open();
        // The listing is taken after the database is created and opened, so files those steps make
        // count as the baseline, not as leftovers.
        before = tempFiles();
    }

    static void addRecording(lx::db::TTable &table, const QString &text, const QByteArray &sound)
    {
        table.Append();
        table.FieldByName(u"TextStr"_s).SetAsString(text);
        table.FieldByName(u"Sound"_s).SetAsBytes(sound);
        table.Post();
    }

    QTemporaryDir dir;
    lx::db::TSession session{u"spraak"_s};
    lx::db::TTable voice;
    lx::ui::ScriptedBoxes boxes;
    QByteArray fiets = lx::sound::test::SineWav(200);
    QStringList before;
};

TEST_F(PlayVoiceTest, PlaysTheRecordingFromAPrivateWavFileAndRemovesIt)
{
    RecordingPlayer player;
    EXPECT_TRUE(PlayVoice(u"fiets"_s, voice, player));
    ASSERT_EQ(player.files.size(), 1);
    const QFileInfo played(player.files.first());
    EXPECT_EQ(played.suffix(), u"wav"_s);
    // The private file must sit directly in the temp folder returned by XDos::GetTempPathName.
    EXPECT_EQ(played.absolutePath(), QFileInfo(XDos::GetTempPathName()).absoluteFilePath());
    ASSERT_EQ(player.contents.size(), 1);
    EXPECT_EQ(player.contents.first(), fiets);
    // The file is gone after the call, yet its bytes equalled the stored recording: it was
    // written, played, then removed.
    EXPECT_FALSE(played.exists());
    EXPECT_EQ(tempFiles(), before);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PlayVoiceTest, TextThatDiffersInCaseIsNotFound)
{
    RecordingPlayer player;
    EXPECT_FALSE(PlayVoice(u"Fiets"_s, voice, player));
    EXPECT_FALSE(PlayVoice(u"de fiets is rood."_s, voice, player));
    EXPECT_TRUE(player.files.isEmpty());
    // Each miss gives one warning quoting the text exactly as asked; the correctly cased sentence
    // then still plays.
    EXPECT_EQ(boxes.texts(), QStringList({u"Ik heb de tekst \"Fiets\" niet in het spraakbestand gevonden"_s,
                                          u"Ik heb de tekst \"de fiets is rood.\" niet in het spraakbestand gevonden"_s}));
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Warning);
    EXPECT_TRUE(PlayVoice(u"De fiets is rood."_s, voice, player));
}

TEST_F(PlayVoiceTest, ClosedTableGivesTheWarning)
{
    voice.Close();
    RecordingPlayer player;
    EXPECT_FALSE(PlayVoice(u"fiets"_s, voice, player));
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(player.files.isEmpty());
}

TEST_F(PlayVoiceTest, PlayerErrorReachesTheCallerAndTheFileIsRemoved)
{
    RecordingPlayer player;
    player.fail = [] { throw lx::sound::SoundError(u"kapot"_s); };
    // The player's SoundError passes through PlayVoice uncaught, yet the temp file is removed on
    // the way out.
    EXPECT_THROW(PlayVoice(u"fiets"_s, voice, player), lx::sound::SoundError);
    ASSERT_EQ(player.files.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(player.files.first()));
    EXPECT_EQ(tempFiles(), before);
}

TEST_F(PlayVoiceTest, NoAudioDeviceIsSaidOnceAndTheExerciseGoesOn)
{
    RecordingPlayer player;
    player.fail = [] { throw lx::sound::NoAudioDevice(); };
    // NoAudioDevice turns into a false return rather than an exception; two calls raise only one
    // box between them.
    EXPECT_FALSE(PlayVoice(u"fiets"_s, voice, player));
    EXPECT_FALSE(PlayVoice(u"fiets"_s, voice, player));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Warning);
    EXPECT_TRUE(boxes.shown().front().text.contains(u"geen geluidsapparaat"_s));
    EXPECT_EQ(tempFiles(), before);
}

class PlayVoiceAloud : public PlayVoiceTest
{
protected:
    void SetUp() override
    {
        // This check runs before the base SetUp, so no database is built for a skipped test.
        if (!qEnvironmentVariableIsSet("PULSE_SERVER"))
            GTEST_SKIP() << "PULSE_SERVER is not set: no sound server to play on (scripts/test starts one)";
        PlayVoiceTest::SetUp();
    }

    lx::sound::TMediaWavPlayer player;
};

TEST_F(PlayVoiceAloud, PlaysToTheEndAndLeavesNoFile)
{
    EXPECT_TRUE(PlayVoice(u"fiets"_s, voice, player));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(tempFiles(), before);
}

TEST_F(PlayVoiceAloud, DamagedRecordingRaisesThePlayersError)
{
    // The damaged recording makes the real player throw, and still no temp file remains.
    EXPECT_THROW(PlayVoice(u"kapot"_s, voice, player), lx::sound::SoundError);
    EXPECT_EQ(tempFiles(), before);
}
