/*
 * Tests check the flashing helpers as plain functions: splitting a word into parts, the balloon
 * texts, the recorded texts and the judging rules. Then they drive the page-6 flashed-syllables
 * form on the demo school. form() writes page-6 settings through prepare() and builds the form.
 * Each test starts the flash with TextBalloonClick, waits until flashing ends, types with
 * FormKeyPress and submits with Enter. Results are read back by pupil number, and a
 * ListeningPlayer put in the form's player lets a test run code each time a part is spoken.
 */
#include "tests/exercises/moduleform.h"
#include "exercises/praxmod_6/dllpraxmod_6.h"
#include "exercises/support/flashing.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/settings/settings.h"
#include "platform/sound/wavplayer.h"
#include "tests/support/rowname.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

struct PartsRow
{
    const char *name;
    QString word;
    // The syllables are joined by hyphens, or the string is empty. Without a hyphen, as in "boom"
    // or an empty split, the expected parts are the letter units.
    QString split;
    QStringList units;
    QStringList parts;
    bool syllables;
    QStringList shown;       // balloon texts without speech
    QStringList recordings;  // the texts spoken, step by step
};

class FlashParts : public ::testing::TestWithParam<PartsRow> {};

TEST_P(FlashParts, PartsTextsAndRecordings)
{
    const PartsRow row = GetParam();
    // "appel" split "ap-pel" gives the syllables ap and pel. "boom" falls back to the units b, oo
    // and m with syllables false.
    const auto parts = flashing::PartsOf(row.word, row.split, row.units);
    EXPECT_EQ(parts.parts, row.parts);
    EXPECT_EQ(parts.syllables, row.syllables);
    QStringList shown, spoken;
    // Steps are numbered from 1, one per part.
    for (int step = 1; step <= parts.parts.size(); ++step) {
        // Shown syllables carry a trailing hyphen except the last; letter units are shown bare.
        // Recordings bracket the part inside the whole word: step 2 of appel gives "ap[pel]".
        shown << flashing::PartText(parts, step, false, 0);
        spoken << flashing::RecordingText(parts, step);
        // With speech and a last argument of 0, every step shows the placeholder "     ..."
        // instead of its part.
        EXPECT_EQ(flashing::PartText(parts, step, true, 0), u"     ..."_s);
    }
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(spoken, row.recordings);
}

INSTANTIATE_TEST_SUITE_P(Rows, FlashParts, ::testing::Values(
    PartsRow{"TwoSyllables", u"appel"_s, u"ap-pel"_s, {}, {u"ap"_s, u"pel"_s}, true, {u"ap-"_s, u"pel"_s},
             {u"[ap]pel"_s, u"ap[pel]"_s}},
    PartsRow{"OneSyllableByLetterUnits", u"boom"_s, u"boom"_s, {u"b"_s, u"oo"_s, u"m"_s}, {u"b"_s, u"oo"_s, u"m"_s},
             false, {u"b"_s, u"oo"_s, u"m"_s}, {u"b"_s, u"oo"_s, u"m"_s}},
    PartsRow{"NoSplitIsOneSyllable", u"vis"_s, QString(), {u"v"_s, u"i"_s, u"s"_s}, {u"v"_s, u"i"_s, u"s"_s}, false,
             {u"v"_s, u"i"_s, u"s"_s}, {u"v"_s, u"i"_s, u"s"_s}},
    PartsRow{"FiveSyllables", u"onafhankelijk"_s, u"on-af-han-ke-lijk"_s, {},
             {u"on"_s, u"af"_s, u"han"_s, u"ke"_s, u"lijk"_s}, true,
             {u"on-"_s, u"af-"_s, u"han-"_s, u"ke-"_s, u"lijk"_s},
             {u"[on]afhankelijk"_s, u"on[af]hankelijk"_s, u"onaf[han]kelijk"_s, u"onafhan[ke]lijk"_s,
              u"onafhanke[lijk]"_s}}),
    lx::test::RowName());

TEST(FlashRules, BalloonsHelpAndJudging)
{
    // Balloon numbers cycle through four: steps 5 and 9 map back to 1, and step 8 maps to 4.
    EXPECT_EQ((QList<int>{flashing::BalloonOfStep(1), flashing::BalloonOfStep(4), flashing::BalloonOfStep(5),
                          flashing::BalloonOfStep(8), flashing::BalloonOfStep(9)}),
              (QList<int>{1, 4, 1, 4, 1}));
    // In these checks only balloon 1 stays, and only when the second argument is 1.
    EXPECT_FALSE(flashing::BalloonStays(1, 0));
    EXPECT_TRUE(flashing::BalloonStays(1, 1));
    EXPECT_FALSE(flashing::BalloonStays(2, 1));
    // With speech a balloon kept by "Zeg voor" shows its part as text.
    const auto parts = flashing::PartsOf(u"appel"_s, u"ap-pel"_s, {});
    EXPECT_EQ(flashing::PartText(parts, 1, true, 1), u"ap-"_s);
    EXPECT_EQ(flashing::PartText(parts, 2, true, 1), u"     ..."_s);
    // Judging drops every blank: " ijs beer " becomes "ijsbeer".
    EXPECT_EQ(flashing::Judged(u" ijs beer "_s), u"ijsbeer"_s);
    // CountsAsCorrect holds for (1,0) and (0,1), and fails for (1,1) and (0,2).
    EXPECT_TRUE(flashing::CountsAsCorrect(1, 0));
    EXPECT_TRUE(flashing::CountsAsCorrect(0, 1));
    EXPECT_FALSE(flashing::CountsAsCorrect(1, 1));
    EXPECT_FALSE(flashing::CountsAsCorrect(0, 2));
}

// Remembers what was said and how far the flash was at that moment.
class ListeningPlayer : public lx::sound::TWavPlayer
{
public:
    // Runs in place of sound, inside PlayToEnd, so the test can act while a part is spoken.
    std::function<void()> onPlay;
    void PlayToEnd(const QString &) override
    {
        if (onPlay)
            onPlay();
    }
};

// The flashed-syllables form driven on the demo school, with short flash times.
class FlashedSyllables : public lx::test::ModuleFormTest
{
protected:
    // The defaults are no speech, a skip count of 2 and a flash time of 0.05. PersonalWords is
    // cleared, and the pass mark is 50%.
    std::unique_ptr<TExercise_6Form> form(const QString &words, bool useVoice = false, int skip = 2,
                                          double flashTime = 0.05)
    {
        pupil = prepare(6, words, useVoice,
                        {{u"Ex6SkipWordCount"_s, skip}, {u"Ex6PercCorrect"_s, 50}, {u"Ex6MaxItems"_s, 20},
                         {u"Ex6FlashTime"_s, flashTime}, {u"PersonalWords"_s, QString()}});
        auto f = std::make_unique<TExercise_6Form>();
        f->SetPupilNo(pupil);
        return f;
    }
    static bool waitForTyping(TExercise_6Form &f)
    {
        // Events are processed for up to 20 s, so the flash timers run, until flashing stops or
        // results are written.
        return QTest::qWaitFor([&f] { return !f.Flashing() || f.ResultsWritten; }, 20000);
    }
    static void answer(TExercise_6Form &f, const QString &text)
    {
        ASSERT_TRUE(waitForTyping(f));
        for (const QChar c : text)
            f.FormKeyPress(c);
        // Enter (13) submits what was typed.
        f.FormKeyPress(QChar(13));
    }
    int pupil = 0;
};

TEST_F(FlashedSyllables, StartClickFlashesTheWordThenTypingIsPossible)
{
    auto f = form(u"tafel"_s);
    EXPECT_FALSE(f->HasStarted);
    EXPECT_FALSE(f->btHelpExercise->isEnabled());
    f->TextBalloonClick();
    EXPECT_TRUE(f->Flashing());
    f->FormKeyPress(u't');  // keys wait while the word is flashed
    EXPECT_TRUE(f->UserStr.isEmpty());
    ASSERT_TRUE(waitForTyping(*f));
    EXPECT_EQ(f->Parts.parts, (QStringList{u"ta"_s, u"fel"_s}));
    EXPECT_TRUE(f->btHelpExercise->isEnabled());
    EXPECT_TRUE(f->TextCursorTimer->isActive());
    for (const QChar c : u"ta fel"_s)
        f->FormKeyPress(c);
    EXPECT_EQ(f->UserStrLabel->text(), u"ta fel"_s);
    f->FormKeyPress(QChar(13));  // the blank inside is ignored when judging
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].correctCount, 1);
    // mid(1) skips the first report line.
    EXPECT_EQ(rows[0].report.mid(1), (QStringList{u"{b}tafel"_s, u"tafel"_s}));
}

// An item joined with "_" holds a blank: typed with or without it, it is right.
TEST_F(FlashedSyllables, ItemJoinedWithUnderscoreCanBeAnsweredRight)
{
    for (const QString &typed : {u"ijsbeer"_s, u"ijs beer"_s}) {
        SCOPED_TRACE(typed.toStdString());
        auto f = form(u"ijs_beer"_s);
        // The underscore in the list item becomes a blank in the current item.
        ASSERT_EQ(f->CurrentItem(), u"ijs beer"_s);
        f->TextBalloonClick();
        answer(*f, typed);
        ASSERT_TRUE(f->ResultsWritten);
        const auto rows = results(pupil);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].correctCount, 1);
        EXPECT_EQ(spellingPopups, 0);
    }
}

TEST_F(FlashedSyllables, MistakesAndHelpDecideTheCountAndSkipTheWord)
{
    auto f = form(u"tafel appel"_s, false, 2);
    f->TextBalloonClick();
    const QString first = f->CurrentItem();
    answer(*f, first + u"x"_s);     // one mistake: still right afterwards
    EXPECT_EQ(spellingPopups, 1);
    answer(*f, first);
    const QString second = f->CurrentItem();
    ASSERT_NE(second, first);
    ASSERT_TRUE(waitForTyping(*f));
    f->btHelpExerciseClick();      // "Zeg voor": flashed again, balloon 1 stays
    ASSERT_TRUE(waitForTyping(*f));
    EXPECT_FALSE(f->FlashBalloons[0]->isHidden());
    answer(*f, second + u"x"_s);    // help and a mistake ...
    answer(*f, second + u"y"_s);    // ... and a second mistake: skipped
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 2);
    EXPECT_EQ(rows[0].correctCount, 1);
    // One of the two items is correct, giving 50%.
    EXPECT_EQ(rows[0].percCorrect, 50);
    EXPECT_EQ(rows[0].report.mid(1),
              (QStringList{u"{b}"_s + first, u"{w}"_s + first + u"x"_s, first, u"{b}"_s + second,
                           u"{w}"_s + second + u"x"_s, u"{w}"_s + second + u"y (overgeslagen)"_s}));
}

// Speaking a part runs its own event loop: the next part waits until the voice is done.
TEST_F(FlashedSyllables, FlashWaitsWhileAPartIsSpoken)
{
    // With a flash time of 0.02, the 200 ms wait inside onPlay covers about ten flash times.
    auto f = form(u"appel"_s, true, 2, 0.02);  // the demo school has its parts recorded
    auto player = std::make_unique<ListeningPlayer>();
    QList<int> steps;
    bool overlapped = false;
    player->onPlay = [&] {
        const int step = f->Step;
        QTest::qWait(200);  // ten flash times
        // If Step changed while the player was speaking, the flash went on inside the nested event
        // loop.
        overlapped = overlapped || f->Step != step;
        steps << step;
    };
    f->mp = std::move(player);
    f->TextBalloonClick();
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f->Flashing(); }, 20000));
    EXPECT_FALSE(overlapped);
    // One call per syllable of "ap-pel", at steps 1 and 2.
    EXPECT_EQ(steps, (QList<int>{1, 2}));
}

// A modal balloon (the stop advice) holds the flash still until the arrow is clicked.
TEST_F(FlashedSyllables, FlashWaitsWhileTheStopAdviceIsShown)
{
    CanAbortExercises = false;
    auto f = form(u"tafel olifant"_s, false, 2, 0.05);
    f->TextBalloonClick();
    answer(*f, f->CurrentItem());
    ASSERT_TRUE(f->Flashing());
    // The auto-accept timer is stopped, so the stop advice stays open until the single-shot
    // accepts it after 400 ms and records Step at that moment.
    m_arrows.stop();
    int stepBefore = -1, stepDuring = -1;
    QTimer::singleShot(400, [&] {
        stepDuring = f->Step;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == u"RemarkForm"_s)
                static_cast<QDialog *>(w)->accept();
        }
    });
    stepBefore = f->Step;
    // The click returns only after the dialog closes. Equal Step values show the flash did not
    // advance while it was open.
    f->WordBankCell2->OnClick(f->WordBankCell2);
    EXPECT_EQ(stepDuring, stepBefore);
    EXPECT_TRUE(f->TextBalloon->CellText().contains(u"Sanne"_s));
    m_arrows.start(10);
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f->Flashing(); }, 20000));
    // Step ends one past the number of parts.
    EXPECT_EQ(f->Step, f->Parts.parts.size() + 1);  // every part was flashed
}

} // namespace
