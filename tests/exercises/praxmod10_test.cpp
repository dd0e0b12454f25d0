/*
 * Tests the page 10 syllable card module by calling its click handlers directly on a form built
 * through ModuleFormTest. form() prepares the demo exercise with the given words, a maximum item
 * count and a norm of 50. card() finds a card by its text, and clickWordRight() clicks the current
 * word's syllables in order. The tests check card colours, the trace of one word, speech calls,
 * the reward pots and the Results row written when the run ends.
 */
#include "tests/exercises/moduleform.h"
#include "exercises/praxmod_10/dllpraxmod_10.h"
#include "exercises/support/clickimage.h"
#include "foundation/cells/wordbankcell.h"
#include "platform/sound/wavplayer.h"
#include "tests/support/rowname.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

constexpr lx::ui::TColor kGreen = 0x0000C100;
constexpr lx::ui::TColor kWhite = 0x00FFFFFF;

class CountingPlayer : public lx::sound::TWavPlayer
{
public:
    explicit CountingPlayer(QStringList *said) : m_said(said) {}
    // Records a "?" for each word said instead of playing sound, so tests can count speech calls.
    void PlayToEnd(const QString &) override { m_said->append(u"?"_s); }

private:
    QStringList *m_said;
};

// The listening syllable cards driven click by click on the demo school.
class SyllableCards : public lx::test::ModuleFormTest
{
protected:
    std::unique_ptr<TExercise_10Form> form(const QString &words, int maxItems = 20, bool useVoice = false)
    {
        // Ex10MaxItems and Ex10PercCorrect are written to the pupil's settings, the norm being 50.
        pupil = prepare(10, words, useVoice, {{u"Ex10MaxItems"_s, maxItems}, {u"Ex10PercCorrect"_s, 50}});
        auto f = std::make_unique<TExercise_10Form>();
        f->SetPupilNo(pupil);
        return f;
    }
    // The first card that shows the syllable: a green one too, as the form does not exclude them.
    static lx::cells::TWordBankCell *card(TExercise_10Form &f, const QString &syllable, bool skipGreen = true)
    {
        for (auto *c : f.Cards) {
            // With skipGreen set, a card that is already green is passed over, so a repeated
            // syllable finds the next free card.
            if (c->CellText() == syllable && (!skipGreen || c->BackColor() != kGreen))
                return c;
        }
        ADD_FAILURE() << "no card " << syllable.toStdString() << " for " << f.Word.Word.toStdString();
        // Falls back to the first card after recording the failure, so the test goes on without a
        // null pointer.
        return f.Cards[0];
    }
    static void clickWordRight(TExercise_10Form &f)
    {
        const QString word = f.Word.Word;
        // The loop stops as soon as the word changes or results are written, because the last
        // right click moves the form to the next word.
        for (const QString &syllable : SyllablesOf(word, f.Word.SplitWord)) {
            if (f.Word.Word != word || f.ResultsWritten)
                break;
            f.CardClick(card(f, syllable));
        }
    }
    int pupil = 0;
};

// Clicks of one word: a syllable, "!" + syllable for the picture of its card, "?" for "Zeg voor",
// "=" + syllable for a card that is green already.
struct CardRow
{
    const char *name;
    QStringList clicks;
    int correct;
    QStringList reportTail;
};

class OneWordOnCards : public SyllableCards, public ::testing::WithParamInterface<CardRow> {};

TEST_P(OneWordOnCards, ResultsRowOfTheWord)
{
    const CardRow row = GetParam();
    auto f = form(u"beloven"_s);
    f->TextBalloonClick();
    ASSERT_TRUE(f->HasStarted);
    for (const QString &c : row.clicks) {
        if (c == u"?"_s)
            f->btHelpExerciseClick();
        else if (c.startsWith(u'!'))
            f->PictureClick(card(*f, c.mid(1))->CellID().toInt());
        else if (c.startsWith(u'='))
            f->CardClick(card(*f, c.mid(1), false));
        else
            f->CardClick(card(*f, c));
    }
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 1);
    EXPECT_EQ(rows[0].correctCount, row.correct);
    EXPECT_EQ(rows[0].resultsOK, row.correct == 1);
    // The first report line is skipped. The rest is the {b} word line followed by the row's tail.
    EXPECT_EQ(rows[0].report.mid(1), QStringList{u"{b}beloven"_s} + row.reportTail);
}

// A single wrong click still leaves the word correct. In the two failing rows, the {w} line puts
// the wrong picks in brackets.
INSTANTIATE_TEST_SUITE_P(Rows, OneWordOnCards, ::testing::Values(
    CardRow{"Right", {u"be"_s, u"lo"_s, u"ven"_s}, 1, {u"beloven"_s}},
    CardRow{"PicturesCountAsTheirLabels", {u"!be"_s, u"!lo"_s, u"!ven"_s}, 1, {u"beloven"_s}},
    CardRow{"OneWrongClick", {u"be"_s, u"ven"_s, u"lo"_s, u"ven"_s}, 1, {u"beloven"_s}},
    CardRow{"GreenCardAgainIsWrong", {u"be"_s, u"=be"_s, u"lo"_s, u"=lo"_s, u"ven"_s}, 0,
            {u"{w}be-[be]-lo-[lo]-ven"_s}},
    CardRow{"HelpAndWrongClick", {u"?"_s, u"be"_s, u"ven"_s, u"lo"_s, u"ven"_s}, 0,
            {u"{w}be-[ven]-lo-ven"_s, u"{i}Bij het woord \"beloven\" vraagt Sanne 1 keer om hulp."_s}}),
    lx::test::RowName());

TEST_F(SyllableCards, CardsWaitForTheStartClickAndTurnColour)
{
    auto f = form(u"tafel"_s);
    for (auto *c : f->Cards) {
        EXPECT_TRUE(c->CellText() == u"ta"_s || c->CellText() == u"fel"_s);
        EXPECT_EQ(c->BackColor(), kWhite);
        EXPECT_FALSE(c->isHidden());
    }
    EXPECT_TRUE(f->TextBalloon->CellText().endsWith(u"\n\nKlik hier om te beginnen."_s));
    EXPECT_FALSE(f->btHelpExercise->isEnabled());
    f->CardClick(card(*f, u"ta"_s));  // before the start nothing reacts
    EXPECT_TRUE(f->Word.AnswerTrace.isEmpty());

    // Without speech the run starts too, with the word in the panel.
    f->TextBalloonClick();
    EXPECT_TRUE(f->HasStarted);
    EXPECT_TRUE(f->btHelpExercise->isEnabled());
    EXPECT_FALSE(f->SelectedWordPanel->isHidden());
    EXPECT_EQ(f->SelectedWordPanel->text(), u"tafel"_s);
    auto *ta = card(*f, u"ta"_s);
    f->CardClick(ta);
    EXPECT_EQ(ta->BackColor(), kGreen);
    auto *wrong = card(*f, u"ta"_s);  // another "ta": not due any more
    f->CardClick(wrong);
    EXPECT_EQ(wrong->BackColor(), kWhite);
    // cWrong counts that wrong click on the current word.
    EXPECT_EQ(f->Word.cWrong, 1);
}

TEST_F(SyllableCards, WithSpeechTheStartSaysTheFirstWordAndThePanelStaysHidden)
{
    QStringList said;
    auto f = form(u"tafel appel"_s, 2, true);
    // The counting player replaces mp before the start click, so every word said is recorded.
    f->mp = std::make_unique<CountingPlayer>(&said);
    EXPECT_TRUE(f->SelectedWordPanel->isHidden());
    f->TextBalloonClick();
    EXPECT_EQ(said.size(), 1);
    f->TextBalloonClick();  // later clicks only hide the balloon
    EXPECT_EQ(said.size(), 1);
    clickWordRight(*f);
    EXPECT_EQ(said.size(), 2);  // the next word is said at once
    EXPECT_EQ(f->cDone, 1);
}

TEST_F(SyllableCards, PotsRestartAfterTheNinthRightWord)
{
    // Twelve words with a cap of 12. The reward row first shows nine pots.
    const QString words = u"tafel appel winter zomer kippen konijn banaan tomaat kabouter beloven olifant paraplu"_s;
    auto f = form(words, 12);
    f->show();
    f->TextBalloonClick();
    auto shownPots = [&f] {
        int shown = 0;
        for (auto *cell : f->RewardCells)
            shown += cell->isHidden() ? 0 : 1;
        return shown;
    };
    EXPECT_EQ(shownPots(), 9);
    // After nine right words the reward count reaches 9, and the row restarts with only the three
    // words left. The tenth word sets iReward back to 1.
    for (int i = 0; i < 9; ++i)
        clickWordRight(*f);
    EXPECT_EQ(f->cCorrect, 9);
    EXPECT_EQ(f->iReward, 9);
    EXPECT_EQ(shownPots(), 3);  // the row starts again with the three words left
    clickWordRight(*f);
    EXPECT_EQ(f->iReward, 1);
    clickWordRight(*f);
    clickWordRight(*f);
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    // All twelve words land in a single Results row.
    EXPECT_EQ(rows[0].itemCount, 12);
    EXPECT_EQ(rows[0].correctCount, 12);
}

} // namespace
