/*
 * Tests the syllable-clicking exercise, where the pupil clicks cards showing the word's syllables
 * in order. form() prepares exercise 4 with an item cap and optional voice. click() uses the first
 * visible card with the syllable whose Tag is 0. clickWordRight() clicks the syllables SyllablesOf
 * gives for the current word and stops if the word changes. CountingPlayer takes the sound
 * player's place and only counts the words sent to PlayToEnd, so spoken words can be checked
 * without sound.
 */
#include "tests/exercises/moduleform.h"
#include "exercises/praxmod_4/dllpraxmod_4.h"
#include "exercises/support/scenepictures.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/settings/settings.h"
#include "platform/sound/wavplayer.h"
#include "tests/support/rowname.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

class CountingPlayer : public lx::sound::TWavPlayer
{
public:
    // Keeps a pointer to the test's counter, which must outlive the player.
    explicit CountingPlayer(int *count) : m_count(count) {}
    void PlayToEnd(const QString &) override { ++*m_count; }

private:
    int *m_count;
};

// The syllable-clicking form driven click by click on the demo school.
class SyllableClicking : public lx::test::ModuleFormTest
{
protected:
    std::unique_ptr<TExercise_4Form> form(const QString &words, int maxItems = 20, bool useVoice = false)
    {
        pupil = prepare(4, words, useVoice, {{u"Ex4MaxItems"_s, maxItems}, {u"Ex4PercCorrect"_s, 50}});
        auto f = std::make_unique<TExercise_4Form>();
        f->SetPupilNo(pupil);
        return f;
    }
    // Clicks the first card still open that shows the syllable.
    static void click(TExercise_4Form &f, const QString &syllable)
    {
        for (auto *card : f.Cards) {
            // The code treats a Tag of 0 as a card not yet used.
            if (!card->isHidden() && card->CellText() == syllable && card->Tag() == 0) {
                f.HotspotClick(card);
                return;
            }
        }
        ADD_FAILURE() << "no open card " << syllable.toStdString() << " for " << f.Word.Word.toStdString();
    }
    static void clickWordRight(TExercise_4Form &f)
    {
        const QString word = f.Word.Word;
        for (const QString &syllable : SyllablesOf(word, f.Word.SplitWord)) {
            // The last right syllable moves the form on to the next word, after which the
            // remaining syllables would belong to another word.
            if (f.Word.Word != word)
                break;
            click(f, syllable);
        }
    }
    int pupil = 0;
};

struct WordRow
{
    const char *name;
    QStringList clicks;  // "?" is a press on "Zeg voor"
    int correct;
    QStringList reportTail;
};

class OneWord : public SyllableClicking, public ::testing::WithParamInterface<WordRow> {};

// "beloven" splits as be-lo-ven. One wrong click still counts the word right. Two wrong clicks, or
// help plus one wrong click, do not. The report marks each wrong syllable in brackets within the
// sequence as clicked. Every report opens with a {h} line, then the {b} word line.
TEST_P(OneWord, ResultsRowOfTheWord)
{
    const WordRow row = GetParam();
    auto f = form(u"beloven"_s);
    ASSERT_EQ(f->Word.SplitWord, u"be-lo-ven"_s);
    for (const QString &c : row.clicks) {
        if (c == u"?"_s)
            f->btHelpExerciseClick();
        else
            click(*f, c);
    }
    ASSERT_TRUE(f->ResultsWritten);
    EXPECT_EQ(f->iReward, row.correct);  // a flag for a right word
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 1);
    EXPECT_EQ(rows[0].correctCount, row.correct);
    EXPECT_EQ(rows[0].percCorrect, row.correct * 100);
    EXPECT_EQ(rows[0].resultsOK, row.correct == 1);
    ASSERT_EQ(rows[0].report.size(), 2 + row.reportTail.size());
    EXPECT_TRUE(rows[0].report[0].startsWith(u"{h}"_s));
    EXPECT_EQ(rows[0].report[1], u"{b}beloven"_s);
    EXPECT_EQ(rows[0].report.mid(2), row.reportTail);
    EXPECT_GE(arrows, 1);  // the closing text waited for the arrow
}

INSTANTIATE_TEST_SUITE_P(Rows, OneWord, ::testing::Values(
    WordRow{"Right", {u"be"_s, u"lo"_s, u"ven"_s}, 1, {u"beloven"_s}},
    WordRow{"OneWrongClick", {u"be"_s, u"ven"_s, u"lo"_s, u"ven"_s}, 1, {u"beloven"_s}},
    WordRow{"TwoWrongClicks", {u"be"_s, u"ven"_s, u"ven"_s, u"lo"_s, u"ven"_s}, 0,
            {u"{w}be-[ven]-[ven]-lo-ven"_s}},
    WordRow{"HelpAndWrongClick", {u"?"_s, u"be"_s, u"ven"_s, u"lo"_s, u"ven"_s}, 0,
            {u"{w}be-[ven]-lo-ven"_s, u"{i}Bij het woord \"beloven\" vraagt Sanne 1 keer om hulp."_s}}),
    lx::test::RowName());

struct StoredSplitRow
{
    const char *name;
    QString word;
    QString split;
};
// Lets googletest print a row by its name in failure messages.
void PrintTo(const StoredSplitRow &row, std::ostream *os) { *os << row.name; }

class DemoSchoolWord : public SyllableClicking, public ::testing::WithParamInterface<StoredSplitRow> {};

// The words the rule cuts wrongly (pa-rap-lu, fiet-sband) come on the cards as the demo school
// stores them, and the flag is earned on that split.
TEST_P(DemoSchoolWord, CardsAndFlagFollowTheStoredSplit)
{
    const StoredSplitRow row = GetParam();
    auto f = form(row.word);
    ASSERT_EQ(f->Word.SplitWord.toStdString(), row.split.toStdString());
    for (const QString &syllable : row.split.split(u'-'))
        click(*f, syllable);
    ASSERT_TRUE(f->ResultsWritten);
    EXPECT_EQ(f->iReward, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, DemoSchoolWord, ::testing::Values(
    StoredSplitRow{"paraplu", u"paraplu"_s, u"pa-ra-plu"_s},
    StoredSplitRow{"fietsband", u"fietsband"_s, u"fiets-band"_s}),
    lx::test::RowName());

// A one-word list fills all ten cards with its two syllables repeated, and the word shows in its
// panel at once.
TEST_F(SyllableClicking, OneWordListFillsAllTenCards)
{
    auto f = form(u"tafel"_s);
    int shown = 0;
    for (auto *card : f->Cards) {
        if (!card->isHidden()) {
            ++shown;
            EXPECT_TRUE(card->CellText() == u"ta"_s || card->CellText() == u"fel"_s);
        }
    }
    EXPECT_EQ(shown, 10);
    EXPECT_TRUE(f->HasStarted);  // no start click: the cards work at once
    EXPECT_EQ(f->SelectedWordPanel->text(), u"tafel"_s);
    EXPECT_TRUE(f->btHelpExercise->isEnabled());
}

TEST_F(SyllableClicking, StopAfterThreeWordsWritesTheWordsFinished)
{
    // The abort permission is switched off again before any ASSERT can return early, so later
    // tests start with it off.
    CanAbortExercises = true;
    auto f = form(u"tafel appel winter zomer kippen konijn banaan tomaat"_s, 8);
    for (int i = 0; i < 3; ++i)
        clickWordRight(*f);
    EXPECT_EQ(f->cDone, 3);
    // Leaving after three right words writes 3 items but 0 right, and the report ends with the
    // abort line.
    f->ExitButtonClick();
    CanAbortExercises = false;
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 3);
    EXPECT_EQ(rows[0].correctCount, 0);
    EXPECT_EQ(rows[0].percCorrect, 0);
    EXPECT_EQ(rows[0].report.last(), u"{b}Oefening afgebroken!"_s);
    // Each word put before the pupil has its line, the fourth included.
    EXPECT_EQ(rows[0].report.filter(u"{b}"_s).size(), 5);
}

TEST_F(SyllableClicking, WordsThatDoNotFitTheCardsAreNotOffered)
{
    // The very long word does not fit on the cards and is left out, so "tafel" is the only item.
    auto f = form(u"[kop] onafhankelijkheidsverklaringsvoorwaardenbundeling tafel"_s);
    EXPECT_EQ(f->GetItemCount(), 1);
    EXPECT_EQ(f->Word.Word, u"tafel"_s);
}

// The word is said when the form first becomes active, not again when it returns from a popup.
TEST_F(SyllableClicking, WordSpokenAtTheFirstActivationOnly)
{
    // The counting player goes in before show(), so the first activation speaks through it. The
    // wait allows up to 20 seconds and prints the message-box texts if nothing is spoken. After
    // the balloon takes focus and gives it back, the count must still be 1. The repeat button
    // speaks again and logs the repeat.
    int spoken = 0;
    auto f = form(u"tafel"_s, 20, true);
    f->mp = std::make_unique<CountingPlayer>(&spoken);
    EXPECT_TRUE(f->SelectedWordPanel->isHidden());
    f->show();
    ASSERT_TRUE(QTest::qWaitFor([&spoken] { return spoken > 0; }, 20000)) << m_boxes.texts().join(u" / "_s).toStdString();
    f->TalkBalloon(u"Even wachten."_s, true);  // the continue arrow takes the focus and gives it back
    f->activateWindow();
    QTest::qWait(300);
    EXPECT_EQ(spoken, 1);
    f->btRepeatClick();
    EXPECT_EQ(spoken, 2);
    EXPECT_TRUE(f->ReportList.contains(u"{i}Sanne herhaalt het woord: tafel"_s));
    clickWordRight(*f);
    ASSERT_TRUE(f->ResultsWritten);
}

} // namespace
