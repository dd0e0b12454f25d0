#include "tests/exercises/moduleform.h"
#include "exercises/praxmod_7/dllpraxmod_7.h"
#include "exercises/support/spelexer.h"
#include "foundation/cells/wordbankcell.h"
#include "tests/support/rowname.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// The word-puzzle form driven key by key on the demo school.
class WordPuzzle : public lx::test::ModuleFormTest
{
protected:
    std::unique_ptr<TExercise_7Form> form(int page, const QString &words, int skipWordCount = 3)
    {
        pupil = prepare(page, words, false,
                        {{u"Ex%1SkipWordCount"_s.arg(page), skipWordCount}, {u"Ex%1PercCorrect"_s.arg(page), 50},
                         {u"PersonalWords"_s, QString()}});
        auto f = std::make_unique<TExercise_7Form>();
        f->SetPupilNo(pupil);
        f->SetExercisePage();
        return f;
    }
    static void type(TExercise_7Form &f, const QString &text)
    {
        for (const QChar c : text)
            f.FormKeyPress(c);
    }
    // Erases what stands on the line (a wrong answer stays for correction) and types the answer.
    static void answer(TExercise_7Form &f, const QString &text)
    {
        for (int i = 0; i < 40 && !f.Input.isEmpty(); ++i)
            f.FormKeyPress(QChar(8));
        type(f, text);
        f.FormKeyPress(QChar(13));
    }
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

TEST_F(WordPuzzle, PageSevenDropsLongWordsAndShowsDotsPerLetter)
{
    auto f = form(7, u"fiets onafhankelijkheidsverklaring boom"_s);
    ASSERT_EQ(f->GetItemCount(), 2);
    EXPECT_FALSE(f->Lines[1]->isHidden());
    EXPECT_TRUE(f->Lines[2]->isHidden());
    EXPECT_EQ(f->Lines[0]->text(), QString(f->WordList.at(0).size(), u'.'));
    EXPECT_FALSE(f->UpAndDown->isHidden());
    EXPECT_TRUE(f->FindTheWord->isHidden());
    f->BalloonClick();  // picks line 1
    EXPECT_EQ(f->ActiveLine, f->Lines[0]);
    EXPECT_EQ(f->UpAndDown->WordStr(), f->WordList.at(0));
}

// Page 9: one help press still counts as correct, two do not; the run ends after the last line.
TEST_F(WordPuzzle, PageNineWholeRunWithHelp)
{
    auto f = form(9, u"fiets tafel boom"_s);
    f->BalloonClick();
    QStringList words;
    for (int i = 0; i < 3; ++i) {
        const QString word = f->CurrentItem();
        words << word;
        for (int press = 0; press < i; ++press)
            f->btHelpSpellingClick();
        answer(*f, word);
    }
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 3);
    EXPECT_EQ(rows[0].correctCount, 2);
    EXPECT_EQ(rows[0].percCorrect, 67);
    EXPECT_TRUE(rows[0].resultsOK);
    EXPECT_EQ(rows[0].report.mid(1),
              (QStringList{u"{b}"_s + words[0], words[0], u"{b}"_s + words[1], words[1],
                           u"{i}Bij het woord \""_s + words[1] + u"\" vraagt Sanne 1 keer om hulp."_s,
                           u"{b}"_s + words[2], words[2],
                           u"{i}Bij het woord \""_s + words[2] + u"\" vraagt Sanne 2 keer om hulp."_s}));
    EXPECT_GE(arrows, 1);
}

// Page 12: another list word with the same puzzle is taken, the other line gets this line's
// word; the right answer replaces the item's own "{b}" line, not the line that came last.
TEST_F(WordPuzzle, PageTwelveTakesAnotherFittingWordAndReportsIt)
{
    auto f = form(12, u"lopen kopen"_s);
    f->BalloonClick();
    const QString first = f->CurrentItem();
    const QString other = first == u"lopen"_s ? u"kopen"_s : u"lopen"_s;
    EXPECT_EQ(f->FindThisSyllable->HiddenNo, 1);
    f->HelpButtonClick();  // a note after the item's line
    answer(*f, other);
    EXPECT_EQ(f->ActiveLine, f->Lines[1]);
    EXPECT_EQ(f->CurrentItem(), first);  // the second line now holds the first word
    answer(*f, first);
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].correctCount, 2);
    EXPECT_EQ(rows[0].report.mid(1),
              (QStringList{u"{b}"_s + other, u"{i}Sanne vraagt om uitleg van de oefening"_s, other,
                           u"{b}"_s + first, first}));
    EXPECT_EQ(spellingPopups, 0);
}

TEST_F(WordPuzzle, PageFourteenRevealedVowelStopsTheWordCounting)
{
    auto f = form(14, u"boom"_s);
    f->BalloonClick();
    EXPECT_EQ(f->FindTheVowels->HiddenVowelCount(), 2);
    f->btHelpSpellingClick();
    EXPECT_EQ(f->FindTheVowels->HiddenVowelCount(), 1);
    EXPECT_EQ(f->Helps[0], 2);
    answer(*f, u"boom"_s);
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].correctCount, 0);
    EXPECT_TRUE(rows[0].report.contains(u"{i}Bij het woord \"boom\" vraagt Sanne 2 keer om hulp."_s));
}

// A word on two lines: answering the second line first leaves the first line its own word, so
// the same answer is right there too, and the report and the results name the word each time.
class WordOnTwoLines : public WordPuzzle, public ::testing::WithParamInterface<int> {};

TEST_P(WordOnTwoLines, IsRightOnBothInAnyOrder)
{
    auto f = form(GetParam(), u"bomen bomen"_s);
    ASSERT_EQ(f->GetItemCount(), 2);
    f->BalloonClick();
    f->ClickLabel(f->Lines[1]);
    ASSERT_EQ(f->ActiveLine, f->Lines[1]);
    answer(*f, u"bomen"_s);
    ASSERT_EQ(f->ActiveLine, f->Lines[0]);
    EXPECT_EQ(f->CurrentItem(), u"bomen"_s);
    answer(*f, u"bomen"_s);
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].correctCount, 2);
    // The first line was picked at the start and left for the second before it came back.
    EXPECT_EQ(rows[0].report.mid(1),
              (QStringList{u"{b}bomen"_s, u"{b}bomen"_s, u"bomen"_s, u"{b}bomen"_s, u"bomen"_s}));
    EXPECT_EQ(spellingPopups, 0);
    EXPECT_FALSE(personalWords().contains(u"||"_s));
}

INSTANTIATE_TEST_SUITE_P(Pages, WordOnTwoLines, ::testing::Values(12, 14),
    lx::test::NamedBy([](int page) { return u"page %1"_s.arg(page); }));

struct SkipRow
{
    const char *name;
    int skipWordCount;
    QStringList answers;  // typed one after the other on the only line
    int correct;
    QStringList reportTail;
};

class WrongAnswers : public WordPuzzle, public ::testing::WithParamInterface<SkipRow> {};

TEST_P(WrongAnswers, SkippedOrTriedAgain)
{
    const SkipRow row = GetParam();
    auto f = form(7, u"fiets"_s, row.skipWordCount);
    f->BalloonClick();
    for (const QString &a : row.answers) {
        answer(*f, a);
        if (!f->ResultsWritten) {
            EXPECT_EQ(f->ActiveLine, f->Lines[0]);  // the same line again
        }
    }
    ASSERT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].correctCount, row.correct);
    EXPECT_EQ(rows[0].report.mid(2), row.reportTail);
    EXPECT_TRUE(personalWords().contains(u"|fiets|"_s));  // the mistake joins the personal word list
    EXPECT_GE(spellingPopups, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, WrongAnswers, ::testing::Values(
    SkipRow{"SkipCountZero", 0, {u"fits"_s}, 0, {u"{w}fiets (overgeslagen)"_s}},
    SkipRow{"SkipCountOne", 1, {u"fits"_s}, 0, {u"{w}fiets (overgeslagen)"_s}},
    SkipRow{"RightAtTheSecondTry", 2, {u"fits"_s, u"fiets"_s}, 0, {u"{w}fits"_s, u"{b}fiets"_s, u"fiets"_s}}),
    lx::test::RowName());

TEST_F(WordPuzzle, LinePickingAndTyping)
{
    auto f = form(7, u"fiets boom"_s);
    f->BalloonClick();
    TAnswerLine *first = f->ActiveLine;
    f->ClickLabel(first);  // re-clicking the active line without typing judges nothing
    EXPECT_EQ(f->cDone, 0);
    EXPECT_EQ(f->ActiveLine, first);
    EXPECT_EQ(spellingPopups, 0);
    type(*f, QString(40, u'i'));
    EXPECT_EQ(f->Input.size(), 30);  // typing stops at 30 characters
    for (int i = 0; i < 30; ++i)
        f->FormKeyPress(QChar(8));
    EXPECT_TRUE(f->Input.isEmpty());
    type(*f, QString(40, u'W'));  // a line typed full takes no more letters, but can be erased
    EXPECT_LT(f->Input.size(), 30);
    EXPECT_GT(f->Input.size(), 10);
    for (int i = 0; i < 30; ++i)
        f->FormKeyPress(QChar(8));
    EXPECT_TRUE(f->Input.isEmpty());
    type(*f, u"12!"_s);  // not letters
    EXPECT_TRUE(f->Input.isEmpty());
    f->FormKeyPress(QChar(13));  // Enter without input does nothing
    EXPECT_EQ(f->ActiveLine, first);

    answer(*f, f->CurrentItem());
    EXPECT_EQ(f->ActiveLine, f->Lines[1]);
    EXPECT_FALSE(f->Lines[0]->isEnabled());
    f->ClickLabel(f->Lines[0]);  // a finished line is not picked again
    EXPECT_EQ(f->ActiveLine, nullptr);
    f->ClickLabel(f->Lines[1]);
    answer(*f, f->CurrentItem());  // Enter on the last open line ends the run
    EXPECT_TRUE(f->ResultsWritten);
}

} // namespace
