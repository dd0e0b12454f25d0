/*
 * Tests the sentence-gap exercise in two layers. The pure sentencegap helpers parse a sentence
 * with a bracketed gap, draw it with dots, merge a typed answer into it and give one-letter
 * prompts. The form is driven by key presses on a prepared pupil. In the lists, underscores stand
 * for blanks inside a sentence and spaces separate sentences. The form keeps each line's Gap,
 * answer and help count at index line - 1, where the line is the active label's Tag, and active()
 * gives 0 when no line is active.
 */
#include "tests/exercises/moduleform.h"
#include "exercises/praxmod_3/dllpraxmod_3.h"
#include "exercises/praxmod_3/sentencegap.h"
#include "foundation/cells/wordbankcell.h"
#include "tests/support/rowname.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// One parse case: the raw sentence, the expected gap text and whole word, the dotted line, an
// answer, the line showing that answer, and the word judged.
struct GapRow
{
    const char *name;
    QString sentence;
    QString gapText;
    QString expected;
    QString dotted;
    QString answer;
    QString shown;  // the input panel with the answer
    QString typed;  // the word judged
};

class SentenceGaps : public ::testing::TestWithParam<GapRow> {};

// The gap text lies between the brackets. The expected word is the whole word around it:
// "fiets[t]" expects "fietst". Each gap character becomes one dot, and punctuation after the gap
// stays outside it. InputText fills the dots from the answer, so "lo" in "loop" shows "lo..".
// TypedWord joins the answer with the letters around the gap, so "d" gives "fietsd". A gap is
// valid exactly when its expected word is non-empty.
TEST_P(SentenceGaps, GapDotsInputAndTypedWord)
{
    const GapRow row = GetParam();
    const auto gap = sentencegap::ParseSentence(row.sentence);
    EXPECT_EQ(gap.gapText, row.gapText);
    EXPECT_EQ(gap.expected, row.expected);
    EXPECT_EQ(gap.valid(), !row.expected.isEmpty());
    EXPECT_EQ(sentencegap::DottedSentence(gap), row.dotted);
    EXPECT_EQ(sentencegap::InputText(gap, row.answer), row.shown);
    EXPECT_EQ(sentencegap::TypedWord(gap, row.answer), row.typed);
}

INSTANTIATE_TEST_SUITE_P(Rows, SentenceGaps, ::testing::Values(
    GapRow{"WholeWord", u"Ik_[loop]_naar_school."_s, u"loop"_s, u"loop"_s, u"Ik .... naar school."_s, u"lo"_s,
           u"Ik lo.. naar school."_s, u"lo"_s},
    GapRow{"EndingOfAWord", u"Hij_fiets[t]_naar_huis."_s, u"t"_s, u"fietst"_s, u"Hij fiets. naar huis."_s, u"d"_s,
           u"Hij fietsd naar huis."_s, u"fietsd"_s},
    GapRow{"PunctuationIsNoPartOfTheWord", u"Ik_drink_[melk]."_s, u"melk"_s, u"melk"_s, u"Ik drink ....."_s,
           u"melk"_s, u"Ik drink melk."_s, u"melk"_s},
    GapRow{"LongerAnswerFillsWithoutDots", u"Wij_[eten]."_s, u"eten"_s, u"eten"_s, u"Wij ....."_s, u"etenn"_s,
           u"Wij etenn."_s, u"etenn"_s},
    // A gap over two words is judged as both words.
    GapRow{"GapSpansABlank", u"Wij_[gaan_zwemmen]_vandaag."_s, u"gaan zwemmen"_s, u"gaan zwemmen"_s,
           u"Wij ............ vandaag."_s, u"gaan zwemmen"_s, u"Wij gaan zwemmen vandaag."_s, u"gaan zwemmen"_s},
    GapRow{"NoGap", u"Ik_loop."_s, QString(), QString(), u"Ik loop."_s, QString(), u"Ik loop."_s, QString()}),
    lx::test::RowName());

// One prompt case: the gap text, the current answer, whether a prompt applies, and the erasures
// and answer expected after it.
struct PromptRow
{
    const char *name;
    QString gapText;
    QString answer;
    bool applies;
    int erasures;
    QString after;
};

class GapPrompt : public ::testing::TestWithParam<PromptRow> {};

// PromptApplies is false once the answer equals the gap. Otherwise PromptNextLetter erases back to
// the longest right beginning, counting each erased letter, then adds the next gap character.
// "lop" erases one letter and gives "loo". "loopt" erases one letter and gives "loop" with nothing
// added, because the gap is full.
TEST_P(GapPrompt, RepairsTheAnswerAndAddsOneLetter)
{
    const PromptRow row = GetParam();
    sentencegap::Gap gap;
    gap.gapText = row.gapText;
    EXPECT_EQ(sentencegap::PromptApplies(gap, row.answer), row.applies);
    if (!row.applies)
        return;
    const auto prompt = sentencegap::PromptNextLetter(gap, row.answer);
    EXPECT_EQ(prompt.erasures, row.erasures);
    EXPECT_EQ(prompt.answer, row.after);
}

INSTANTIATE_TEST_SUITE_P(Rows, GapPrompt, ::testing::Values(
    PromptRow{"Empty", u"loop"_s, QString(), true, 0, u"l"_s},
    PromptRow{"RightBeginning", u"loop"_s, u"lo"_s, true, 0, u"loo"_s},
    PromptRow{"WrongLetterErased", u"loop"_s, u"lop"_s, true, 1, u"loo"_s},
    PromptRow{"TooLongErasedToTheGap", u"loop"_s, u"loopt"_s, true, 1, u"loop"_s},
    PromptRow{"AlreadyRight", u"loop"_s, u"loop"_s, false, 0, QString()},
    // A character the keys cannot type is given all the same: one press, one character.
    PromptRow{"CharacterNoKeyTypes", u"3e"_s, QString(), true, 0, u"3"_s},
    PromptRow{"BlankInsideTheGap", u"is gaan"_s, u"is"_s, true, 0, u"is "_s}),
    lx::test::RowName());

// The sentence-gap form driven key by key on the demo school.
class SentenceGap : public lx::test::ModuleFormTest
{
protected:
    // Prepares exercise 3 with the given skip count and a pass mark of 50, and empties the stored
    // personal words.
    std::unique_ptr<TExercise_3Form> form(const QString &sentences, int skip = 2)
    {
        pupil = prepare(3, sentences, false,
                        {{u"Ex3SkipWordCount"_s, skip}, {u"Ex3PercCorrect"_s, 50}, {u"PersonalWords"_s, QString()}});
        auto f = std::make_unique<TExercise_3Form>();
        f->SetPupilNo(pupil);
        return f;
    }
    static void type(TExercise_3Form &f, const QString &text)
    {
        for (const QChar c : text)
            f.FormKeyPress(c);
    }
    static int active(TExercise_3Form &f) { return f.ActiveLine ? f.ActiveLine->Tag() : 0; }
    int pupil = 0;
};

// Three sentences are offered, so the fourth label is hidden. The first line gets its gap plus an
// "x". Enter keeps the same line and answer, backspace drops the "x", and a second Enter is right.
// That single wrong try gives the only popup and leaves 2 of 3 right, which rounds to 67 percent.
// The report shows the gap in brackets with blanks restored.
TEST_F(SentenceGap, LinesDotsAndAWholeRun)
{
    auto f = form(u"Ik_[loop]_naar_school. Hij_fiets[t]_naar_huis. Wij_[gaan_zwemmen]."_s);
    ASSERT_EQ(f->GetItemCount(), 3);
    EXPECT_TRUE(f->Labels[3]->isHidden());
    EXPECT_EQ(f->TextBalloon->CellText(), u"Dag Sanne.\nLees de zin en vul dan het goede woord in."_s);
    ASSERT_EQ(active(*f), 1);  // line 1 is picked when the form comes up
    EXPECT_FALSE(f->Panel1->isHidden());

    // Every line answered in turn; line order follows the shuffle, so answer by each line's gap.
    QList<int> wrongFirst;
    for (int i = 0; i < 3 && !f->ResultsWritten; ++i) {
        const int line = active(*f);
        ASSERT_GT(line, 0);
        const auto &gap = f->Gaps[line - 1];
        if (i == 0) {
            type(*f, gap.gapText + u"x"_s);
            f->FormKeyPress(QChar(13));  // wrong: the same line again, answer kept
            EXPECT_EQ(active(*f), line);
            EXPECT_EQ(f->Answers[line - 1], gap.gapText + u"x"_s);
            f->FormKeyPress(QChar(8));
        } else {
            type(*f, gap.gapText);
        }
        f->FormKeyPress(QChar(13));
    }
    ASSERT_TRUE(f->ResultsWritten);
    EXPECT_EQ(spellingPopups, 1);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 3);
    EXPECT_EQ(rows[0].correctCount, 2);
    EXPECT_EQ(rows[0].percCorrect, 67);
    EXPECT_TRUE(rows[0].resultsOK);
    EXPECT_EQ(rows[0].report.filter(u"{w}"_s).size(), 1);
    EXPECT_TRUE(rows[0].report.contains(u"Wij [gaan zwemmen]."_s));
}

TEST_F(SentenceGap, LeavingALineKeepsItsAnswerOrItsDots)
{
    auto f = form(u"Ik_[loop]_naar_school. De_hond_[blaft]."_s);
    const int first = active(*f);
    const int other = first == 1 ? 2 : 1;
    // Moving to another line with an empty answer puts the dots back on the first line and judges
    // nothing. Then "bl" is typed on the newly active line, and clicking back judges it wrong, so
    // a popup shows and that line stays active.
    f->ClickLabel(f->Labels[other - 1]);  // empty answer: dots back, nothing judged
    EXPECT_EQ(f->Labels[first - 1]->text(), sentencegap::DottedSentence(f->Gaps[first - 1]));
    type(*f, u"bl"_s);
    f->ClickLabel(f->Labels[first - 1]);  // an answer typed: judged when the line is left
    EXPECT_EQ(spellingPopups, 1);
    EXPECT_EQ(active(*f), other);  // wrong: the same line again
}

// From "lap", the first help press erases "ap" and adds "o", giving "lo". Two more presses give
// "loo" and "loop". A fourth press, with the gap full, is not counted, so Helps holds 3. The word
// is right but carries three helps, so it counts 0.
TEST_F(SentenceGap, PromptGivesOneLetterPerPressAndCountsHelp)
{
    auto f = form(u"Ik_[loop]_naar_school."_s);
    type(*f, u"lap"_s);
    f->btHelpExerciseClick();
    EXPECT_EQ(f->Answers[0], u"lo"_s);
    f->btHelpExerciseClick();
    f->btHelpExerciseClick();
    EXPECT_EQ(f->Answers[0], u"loop"_s);
    f->btHelpExerciseClick();  // the gap is filled: no more help counted
    EXPECT_EQ(f->Helps[0], 3);
    f->FormKeyPress(QChar(13));
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].correctCount, 0);  // two or more helps: not counted right
    EXPECT_EQ(rows[0].report.mid(1),
              (QStringList{u"{i}Bij het woord \"loop\" vraagt Sanne 3 keer om hulp."_s, u"Ik [loop] naar school."_s}));
}

// With a skip count of 2, "mel" is wrong once. The "q" is added to the kept answer, making the
// second wrong try "melq", which skips the sentence and ends the run. The skipped line is struck
// out, and each report line pairs the sentence with its gap and the typed answer.
TEST_F(SentenceGap, SkippedSentenceIsStruckOutAndTheRunEnds)
{
    auto f = form(u"Ik_drink_[melk]."_s, 2);
    type(*f, u"mel"_s);
    f->FormKeyPress(QChar(13));
    type(*f, u"q"_s);
    f->FormKeyPress(QChar(13));
    ASSERT_TRUE(f->ResultsWritten);
    EXPECT_TRUE(f->Labels[0]->font().strikeOut());
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].report.mid(1), (QStringList{u"{w}Ik drink [melk]., mel"_s,
                                                  u"{w}Ik drink [melk]., melq (overgeslagen)"_s}));
}

// A sentence without a bracketed gap is dropped, so the only item, at index 0, is the "melk"
// sentence.
TEST_F(SentenceGap, SentencesWithoutAGapAreNotOffered)
{
    auto f = form(u"Ik_loop. Ik_drink_[melk]."_s);
    EXPECT_EQ(f->GetItemCount(), 1);
    EXPECT_EQ(f->Gaps[0].expected, u"melk"_s);
}

} // namespace
