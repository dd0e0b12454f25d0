/*
 * Tests the look-erase-type exercise in two layers: the pure lookerase helpers that build a prompt
 * answer and the board text, and the form itself, driven by key presses and button clicks on a
 * prepared pupil and checked through its widgets and the results rows it writes. The fixture's
 * form() must run first, because it stores the pupil number that results() and personalWords()
 * read back. answer() is one whole attempt: a space to wipe the board, the letters, then Enter as
 * character 13. Parameter rows go through a row-name printer, so each case is reported by its name
 * field.
 */
#include "tests/exercises/moduleform.h"
#include "exercises/praxmod_11/dllpraxmod11.h"
#include "exercises/praxmod_11/lookerase.h"
#include "foundation/cells/wordbankcell.h"
#include "tests/support/rowname.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// One case for PromptNextLetter: the typed text, the target word, the answer expected after the
// prompt, and whether the prompt should count as help.
struct PromptRow
{
    const char *name;
    QString typed;
    QString word;
    QString answer;
    // The rows expect no count for an empty answer or for a word already typed in full, and a
    // count in every other case.
    bool counted;
};

class LookErasePrompt : public ::testing::TestWithParam<PromptRow> {};

// The rows pin the rule down. The code keeps the longest right beginning of the typed text, then
// adds the word's next letter. For example, "boom" against "bloem" keeps "b" and gives "bl". Case
// matters: "Bl" keeps nothing and gives "b".
TEST_P(LookErasePrompt, CutsBackAndAddsTheNextLetter)
{
    const PromptRow row = GetParam();
    const auto prompt = lookerase::PromptNextLetter(row.typed, row.word);
    EXPECT_EQ(prompt.answer, row.answer);
    EXPECT_EQ(prompt.counted, row.counted);
}

INSTANTIATE_TEST_SUITE_P(Rows, LookErasePrompt, ::testing::Values(
    PromptRow{"WrongLetterCutBack", u"boom"_s, u"bloem"_s, u"bl"_s, true},
    PromptRow{"RightSoFar", u"blo"_s, u"bloem"_s, u"bloe"_s, true},
    PromptRow{"EmptyAnswerNotCounted", QString(), u"bloem"_s, u"b"_s, false},
    PromptRow{"WholeWordNothing", u"bloem"_s, u"bloem"_s, u"bloem"_s, false},
    // An answer running on past the word is cut back to it; nothing past the word is read.
    PromptRow{"PastTheWordCutBack", u"bloemen"_s, u"bloem"_s, u"bloem"_s, true},
    PromptRow{"CaseCounts", u"Bl"_s, u"bloem"_s, u"b"_s, true}),
    lx::test::RowName());

// The second argument is the attempt. Attempt 0 shows the plain word and a later attempt shows the
// hyphenated split. An empty split falls back to the plain word.
TEST(LookEraseBoard, RetryShowsSyllablesAndNeverABlankBoard)
{
    EXPECT_EQ(lookerase::BoardText(u"bakker"_s, 0, u"bak-ker"_s), u"bakker"_s);
    EXPECT_EQ(lookerase::BoardText(u"bakker"_s, 1, u"bak-ker"_s), u"bak-ker"_s);
    EXPECT_EQ(lookerase::BoardText(u"bakker"_s, 1, QString()), u"bakker"_s);
}

// The look-erase-type form driven key by key on the demo school.
class LookErase : public lx::test::ModuleFormTest
{
protected:
    // Prepares exercise 11 without voice, with the given skip count, a pass mark of 50 and an item
    // cap. It also empties the stored personal words, so personalWords() later sees only this
    // run's entries.
    std::unique_ptr<TExercise_11Form> form(const QString &words, int skip = 2, int maxItems = 20)
    {
        pupil = prepare(11, words, false,
                        {{u"Ex11SkipWordCount"_s, skip}, {u"Ex11PercCorrect"_s, 50}, {u"Ex11MaxItems"_s, maxItems},
                         {u"PersonalWords"_s, QString()}});
        auto f = std::make_unique<TExercise_11Form>();
        f->SetPupilNo(pupil);
        return f;
    }
    // Each character goes in as its own key press, as the pupil would type it.
    static void type(TExercise_11Form &f, const QString &text)
    {
        for (const QChar c : text)
            f.FormKeyPress(c);
    }
    // Wipes the board, types the answer and presses Enter.
    static void answer(TExercise_11Form &f, const QString &text)
    {
        f.FormKeyPress(u' ');
        type(f, text);
        f.FormKeyPress(QChar(13));
    }
    // Reads back the PersonalWords field of this pupil's PSettings row, then sets m_check inactive
    // before returning the text.
    QString personalWords()
    {
        auto settings = table(Aliases::Product, u"PSettings"_s);
        settings->Locate(u"PupilNo"_s, pupil);
        const QString words = settings->FieldByName(u"PersonalWords"_s).AsString();
        m_check.SetActive(false);
        return words;
    }
    int pupil = 0;
};

// Walks the whole flow. The word stays on the board until btTypeOver wipes it, and letters typed
// before that are dropped. Wiping enables help and starts the cursor timer. Backspace (character
// 8) removes the last letter. Repeat restores the word and clears the answer. The repeat appears
// in the report as an info line.
TEST_F(LookErase, WordOnTheBoardUntilWipedThenTyped)
{
    auto f = form(u"bloem"_s);
    EXPECT_TRUE(f->HasStarted);  // no start click
    EXPECT_EQ(f->lbFlash->text(), u"bloem"_s);
    EXPECT_TRUE(f->btTypeOver->isEnabled());
    EXPECT_FALSE(f->btHelpExercise->isEnabled());
    type(*f, u"bl"_s);  // before wiping letters do nothing
    EXPECT_TRUE(f->UserStr.isEmpty());
    f->btTypeOverClick();
    EXPECT_TRUE(f->lbFlash->text().isEmpty());
    EXPECT_FALSE(f->btTypeOver->isEnabled());
    EXPECT_TRUE(f->btHelpExercise->isEnabled());
    EXPECT_TRUE(f->TextCursorTimer->isActive());
    type(*f, u"bloex"_s);
    f->FormKeyPress(QChar(8));
    EXPECT_EQ(f->UserStr, u"bloe"_s);
    EXPECT_EQ(f->UserStrLabel->text(), u"bloe"_s);
    f->RepeatButtonClick();  // the word comes back, the answer goes
    EXPECT_EQ(f->lbFlash->text(), u"bloem"_s);
    EXPECT_TRUE(f->UserStr.isEmpty());
    answer(*f, u"bloem"_s);
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].correctCount, 1);
    EXPECT_EQ(rows[0].report.mid(1),
              (QStringList{u"{b}bloem"_s, u"{i}Sanne herhaalt het woord: bloem"_s}));
}

// With a skip count of 2, the first wrong answer gives a spelling popup and a retry in syllables.
// The second wrong answer skips the word, which ends the one-word run with the word counted wrong.
// The personal words then begin with "2|bakker|" and hold both wrong spellings.
TEST_F(LookErase, WrongAnswersBringTheWordBackInSyllablesThenSkipIt)
{
    auto f = form(u"bakker"_s, 2);
    answer(*f, u" baker "_s);
    EXPECT_EQ(spellingPopups, 1);
    EXPECT_EQ(f->lbFlash->text(), u"bak-ker"_s);  // the retry in syllables
    EXPECT_FALSE(f->ResultsWritten);
    answer(*f, u"bakkr"_s);
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 1);
    EXPECT_EQ(rows[0].correctCount, 0);
    // The report shows the answer as typed, blanks and all.
    EXPECT_EQ(rows[0].report.mid(1), (QStringList{u"{b}bakker"_s, u"{w} baker "_s, u"{b}bakker"_s,
                                                  u"{w}bakkr (overgeslagen)"_s}));
    EXPECT_GE(arrows, 2);  // the skip and the closing text
    const QString words = personalWords();
    EXPECT_TRUE(words.startsWith(u"2|bakker|"_s)) << words.toStdString();
    EXPECT_TRUE(words.contains(u"baker"_s) && words.contains(u"bakkr"_s)) << words.toStdString();
}

// A help case: how many prompts are pressed, and the correct count expected. One prompt still
// counts the word right; two do not.
struct HelpRow
{
    const char *name;
    int prompts;
    int correct;
};

class LookEraseHelp : public LookErase, public ::testing::WithParamInterface<HelpRow> {};

// The wrong "boom" is typed first, so each help press cuts back to a right beginning and adds one
// letter. One press gives "bl" and two give "blo", which is the word's first 1 + prompts letters.
// The help press after the full word is excluded from the reported count.
TEST_P(LookEraseHelp, PromptsAndTheRightCount)
{
    const HelpRow row = GetParam();
    auto f = form(u"bloem"_s);
    f->btTypeOverClick();
    if (row.prompts > 0)
        type(*f, u"boom"_s);
    for (int i = 0; i < row.prompts; ++i)
        f->btHelpExerciseClick();
    if (row.prompts > 0) {
        EXPECT_EQ(f->UserStr, u"bloem"_s.left(1 + row.prompts));
    }
    type(*f, u"bloem"_s.mid(f->UserStr.size()));
    EXPECT_EQ(f->UserStr, u"bloem"_s);
    f->btHelpExerciseClick();  // the whole word typed: nothing more
    f->FormKeyPress(QChar(13));
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].correctCount, row.correct);
    QStringList tail{u"{b}bloem"_s};
    if (row.prompts > 0)
        tail << u"{i}Bij het woord \"bloem\" vraagt Sanne %1 keer om hulp."_s.arg(row.prompts);
    EXPECT_EQ(rows[0].report.mid(1), tail);
}

INSTANTIATE_TEST_SUITE_P(Rows, LookEraseHelp, ::testing::Values(HelpRow{"NoHelp", 0, 1}, HelpRow{"OnePrompt", 1, 1},
                                                                 HelpRow{"TwoPrompts", 2, 0}),
                         lx::test::RowName());

// Five words with an item cap of 3 give three items. Once the form is shown, one reward sun is
// visible per item. Three right answers light all three and give 100 percent.
TEST_F(LookErase, SunsCountTheRightWordsAndTheRunEndsAtTheItemCount)
{
    auto f = form(u"trein fiets bloem school vogel"_s, 2, 3);
    ASSERT_EQ(f->GetItemCount(), 3);
    f->show();
    int shown = 0;
    for (auto *cell : f->RewardCells)
        shown += cell->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 3);  // a grey sun per item
    for (int i = 0; i < 3; ++i)
        answer(*f, f->CurrentItem());
    ASSERT_TRUE(f->ResultsWritten);
    EXPECT_EQ(f->iReward, 3);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 3);
    EXPECT_EQ(rows[0].percCorrect, 100);
    EXPECT_TRUE(rows[0].resultsOK);
}

} // namespace
