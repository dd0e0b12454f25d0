#include "tests/exercises/moduleform.h"
#include "tests/support/refusingtrigger.h"
#include "exercises/praxmod_8/dllpraxmod_8.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/modulestart.h"
#include "foundation/language/textparser.h"
#include "foundation/typelist/typelist.h"
#include "platform/base/random.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// The run list on its own.

TEST(DictationRun, RemovingAMasteredWordMakesTheNextOneCurrent)
{
    TRunList run;
    run.Assign({{u"a"_s, u"a"_s}, {u"b"_s, u"b"_s}, {u"c"_s, u"c"_s}});
    run.Advance();               // b
    run.RemoveCurrent();         // b mastered: c is next, not skipped
    EXPECT_EQ(run.Current().word, u"c"_s);
    run.RemoveCurrent();         // c mastered at the end: round to a
    EXPECT_EQ(run.Current().word, u"a"_s);
    run.Advance();
    EXPECT_EQ(run.Current().word, u"a"_s);  // one word left: it stays current
    run.RemoveCurrent();
    EXPECT_TRUE(run.IsEmpty());
    run.Advance();               // nothing to move to, and no division by zero
    run.RemoveCurrent();
    EXPECT_EQ(run.Current().word, QString());
}

TEST(DictationRun, NewListTakesEachWordOnceAndAtMostTheMaximum)
{
    const QStringList words = {u"boom"_s, u"tak"_s, u"boom"_s, u"blad"_s, u"wortel"_s, u"stam"_s};
    struct Case
    {
        int maxSize;
        int expected;
    };
    for (const Case c : {Case{0, 5}, Case{3, 3}, Case{5, 5}, Case{9, 5}, Case{1, 1}}) {
        const QStringList drawn = NewTypeListWords(words, c.maxSize);
        EXPECT_EQ(drawn.size(), c.expected) << c.maxSize;
        EXPECT_EQ(QSet<QString>(drawn.begin(), drawn.end()).size(), drawn.size()) << c.maxSize;
        for (const QString &w : drawn)
            EXPECT_TRUE(words.contains(w));
    }
    EXPECT_TRUE(NewTypeListWords({}, 3).isEmpty());
}

TEST(DictationRun, LaterRunsAskTheWordsNotMasteredUnderTheirCorrectedSpelling)
{
    const QList<TRunWord> run = RunFromRows(
        {{u"boom"_s, 2}, {u"paddestoel"_s, 0}, {u"tak"_s, 1}, {u"Drente"_s, 3}}, 2);
    ASSERT_EQ(run.size(), 2);
    std::map<QString, QString> rowOf;
    for (const TRunWord &w : run)
        rowOf[w.word] = w.rowWord;
    EXPECT_EQ(rowOf[u"paddenstoel"_s], u"paddestoel"_s);
    EXPECT_EQ(rowOf[u"tak"_s], u"tak"_s);
}

TEST(DictationRun, FlashTimeNeverTooShortToSee)
{
    struct Case
    {
        double seconds;
        int ms;
    };
    for (const Case c : {Case{0.0, MinimumFlashMs}, Case{-1.0, MinimumFlashMs}, Case{0.1, MinimumFlashMs},
                         Case{0.5, 500}, Case{2.0, 2000}, Case{1.25, 1250}, Case{std::nan(""), MinimumFlashMs}})
        EXPECT_EQ(FlashInterval(c.seconds), c.ms) << c.seconds;
}

TEST(TypeListRules, MasteryIsTheStreakReachingThePupilsNorm)
{
    EXPECT_FALSE(TypeList::Mastered(1, 2));
    EXPECT_TRUE(TypeList::Mastered(2, 2));
    EXPECT_TRUE(TypeList::Mastered(3, 2));
    EXPECT_FALSE(TypeList::Mastered(2, 3));
    EXPECT_EQ(TypeList::MasteryPercentage(0, 0), 0);
    EXPECT_EQ(TypeList::MasteryPercentage(1, 8), 12);  // 12.5 to the even neighbour
    EXPECT_EQ(TypeList::MasteryPercentage(3, 8), 38);  // 37.5
    EXPECT_DOUBLE_EQ(TypeList::MasteredShare(1, 3), 100.0 / 3);
    EXPECT_DOUBLE_EQ(TypeList::MasteredShare(0, 0), 0.0);
}

// The dictation form on the demo school, driven key by key.
class Dictation : public lx::test::ModuleFormTest
{
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        lx::Random::seed(8);
        lx::Random::setFixed(true);
    }
    void TearDown() override
    {
        lx::Random::setFixed(false);
        ModuleFormTest::TearDown();
    }

    // Sanne's current exercise becomes the demo dictation with these words and settings; her
    // typing list is emptied unless told otherwise.
    void setUpPupil(const QString &words, QVariantMap settings, int maxSizeTypeList = 0, bool clearList = true)
    {
        settings.insert(u"PersonalWords"_s, QString());
        settings.insert(u"Ex8PauseTime"_s, 0.0);
        for (const auto &[key, value] : std::initializer_list<std::pair<QString, QVariant>>{
                 {u"Ex8FlashTime"_s, 0.5}, {u"Ex8SkipWordCount"_s, 2}, {u"Ex8MaxItems"_s, 20},
                 {u"Ex8TypeCorrectNorm"_s, 2}, {u"Ex8PercCorrect"_s, 100}}) {
            if (!settings.contains(key))
                settings.insert(key, value);
        }
        pupil = prepare(8, words, false, settings);
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"MaxSizeTypeList"_s, maxSizeTypeList);
        if (clearList)
            clearTypeList();
    }
    std::unique_ptr<TExercise_8Form> form()
    {
        auto f = std::make_unique<TExercise_8Form>();
        f->SetPupilNo(pupil);
        return f;
    }
    // Starts the run and waits out the first flash.
    static void start(TExercise_8Form &f)
    {
        f.PencilPaintBoxClick();
        endFlash(f);
    }
    static void endFlash(TExercise_8Form &f)
    {
        if (f.FlashTimer->isActive())
            f.FlashTimerTimer();
    }
    static void answer(TExercise_8Form &f, const QString &text)
    {
        for (const QChar c : text)
            f.FormKeyPress(c);
        f.FormKeyPress(QChar(13));
        endFlash(f);
    }
    std::map<QString, std::pair<int, int>> typeList()
    {
        auto t = table(Aliases::Product, TypeList::TableName);
        std::map<QString, std::pair<int, int>> rows;
        for (t->First(); !t->Eof(); t->Next()) {
            if (t->FieldByName(u"PupilNo"_s).AsInteger() == pupil)
                rows[t->FieldByName(u"WordStr"_s).AsString()] = {t->FieldByName(u"CTypedCorrect"_s).AsInteger(),
                                                                  t->FieldByName(u"CTotalTyped"_s).AsInteger()};
        }
        m_check.SetActive(false);
        return rows;
    }
    void clearTypeList() { ModuleFormTest::clearTypeList(pupil); }
    void addTypeListRow(const QString &word, int streak, int total)
    {
        auto t = table(Aliases::Product, TypeList::TableName);
        t->Append();
        t->FieldByName(u"PupilNo"_s).SetAsInteger(pupil);
        t->FieldByName(u"WordStr"_s).SetAsString(word);
        t->FieldByName(u"CTypedCorrect"_s).SetAsInteger(streak);
        t->FieldByName(u"CTotalTyped"_s).SetAsInteger(total);
        t->Post();
        m_check.SetActive(false);
    }

    int pupil = 0;
};

TEST_F(Dictation, FirstRunDrawsAtMostTheListSizeInItsShuffledOrder)
{
    const QString words = u"boom tak blad paddenstoel wortel stam Drente [kop] tak"_s;
    setUpPupil(words, {}, 4);
    const QStringList usable = {u"boom"_s, u"tak"_s, u"blad"_s, u"wortel"_s, u"stam"_s, u"tak"_s};
    // A seed whose draw is not the alphabetical order of the rows.
    QStringList expected;
    std::uint32_t seed = 1;
    for (;; ++seed) {
        // The form's start-up shuffles the word list once before it draws the typing list.
        lx::Random::seed(seed);
        QStringList read = usable;
        Parser::ShuffleList(read);
        expected = NewTypeListWords(usable, 4);
        QStringList sorted = expected;
        sorted.sort();
        if (sorted != expected)
            break;
    }
    lx::Random::seed(seed);
    auto f = form();
    EXPECT_EQ(f->RunList.Words(), expected);
    const auto rows = typeList();
    ASSERT_EQ(rows.size(), 4u);
    for (const QString &w : expected)
        EXPECT_EQ(rows.count(w), 1u) << w.toStdString();
    EXPECT_EQ(rows.count(u"paddenstoel"_s) + rows.count(u"Drente"_s) + rows.count(u"[kop]"_s), 0u);
    EXPECT_EQ(f->TextBalloon->CellText(),
              u"Kijk goed naar het woord en typ het woord dan in. Klik hier om te beginnen."_s);
}

// The shared controls are built with the module's own values: eight reward cells, and the
// button for foreign letters of a typing module.
TEST_F(Dictation, TheFormHasItsOwnEightRewardCells)
{
    setUpPupil(u"boom tak blad wortel stam"_s, {});
    auto f = form();
    EXPECT_EQ(f->RewardCells.size(), 8);
    EXPECT_FALSE(f->btDia->isHidden());
}

TEST_F(Dictation, MaximumZeroTakesEveryWord)
{
    setUpPupil(u"boom tak blad wortel stam"_s, {});
    auto f = form();
    EXPECT_EQ(f->RunList.Count(), 5);
    EXPECT_EQ(typeList().size(), 5u);
}

// Three runs: streaks grow across runs, one wrong typing sets a streak back to 0, mastered words
// leave the run, and reaching the norm passes the exercise and empties the list.
TEST_F(Dictation, StreaksCarryAcrossRunsUntilTheListIsMastered)
{
    setUpPupil(u"boom tafel"_s, {{u"Ex8MaxItems"_s, 2}, {u"Ex8SkipWordCount"_s, 1}});

    {   // Run 1: both right once.
        auto f = form();
        start(*f);
        for (int i = 0; i < 2; ++i)
            answer(*f, f->CurrentItem());
        EXPECT_TRUE(f->ResultsWritten);
    }
    EXPECT_EQ(typeList(), (std::map<QString, std::pair<int, int>>{{u"boom"_s, {1, 1}}, {u"tafel"_s, {1, 1}}}));

    QString secondWord;
    {   // Run 2: the first word right (mastered), the second wrong and skipped.
        auto f = form();
        start(*f);
        const QString first = f->CurrentItem();
        answer(*f, first);
        secondWord = f->CurrentItem();
        ASSERT_NE(secondWord, first);
        answer(*f, u"xx"_s);
        EXPECT_TRUE(f->ResultsWritten);
        EXPECT_EQ(typeList()[first], (std::pair<int, int>{2, 2}));
        EXPECT_EQ(typeList()[secondWord], (std::pair<int, int>{0, 2}));
    }

    {   // Run 3: only the word not mastered is asked; twice right masters it and passes.
        auto f = form();
        EXPECT_EQ(f->RunList.Words(), QStringList{secondWord});
        start(*f);
        answer(*f, secondWord);
        ASSERT_FALSE(f->ResultsWritten);
        EXPECT_EQ(f->CurrentItem(), secondWord);
        answer(*f, secondWord);
        EXPECT_TRUE(f->ResultsWritten);
    }
    EXPECT_TRUE(typeList().empty());

    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 3);
    struct Expect
    {
        int items, correct, perc;
        bool ok;
    };
    const Expect expect[] = {{2, 2, 0, false}, {2, 1, 50, false}, {2, 2, 100, true}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].itemCount, expect[i].items) << i;
        EXPECT_EQ(rows[i].correctCount, expect[i].correct) << i;
        EXPECT_EQ(rows[i].percCorrect, expect[i].perc) << i;
        EXPECT_EQ(rows[i].resultsOK, expect[i].ok) << i;
    }
    EXPECT_EQ(rows[1].report.mid(1), (QStringList{u"{b}"_s + rows[1].report.value(1).mid(3),
                                                    rows[1].report.value(1).mid(3), u"{b}"_s + secondWord,
                                                    u"{w}xx (overgeslagen)"_s}));
}

// Norm 1: each right word leaves the run at once; the words after it are still all asked.
TEST_F(Dictation, MasteredWordsLeaveWithoutSkippingTheNext)
{
    setUpPupil(u"boom tak blad"_s, {{u"Ex8TypeCorrectNorm"_s, 1}});
    auto f = form();
    const QStringList order = f->RunList.Words();
    start(*f);
    QStringList asked;
    for (int i = 0; i < 3 && !f->ResultsWritten; ++i) {
        asked << f->CurrentItem();
        answer(*f, f->CurrentItem());
    }
    EXPECT_EQ(asked, order);
    EXPECT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 3);
    EXPECT_EQ(rows[0].percCorrect, 100);
    EXPECT_TRUE(rows[0].resultsOK);
}

// The run ends the moment the mastery reaches the norm, even with words left to ask.
TEST_F(Dictation, ReachingTheNormEndsTheRunAtOnce)
{
    setUpPupil(u"boom tak blad wortel"_s, {{u"Ex8TypeCorrectNorm"_s, 1}, {u"Ex8PercCorrect"_s, 50}});
    auto f = form();
    start(*f);
    answer(*f, f->CurrentItem());
    answer(*f, u"fout"_s);  // wrong but not skipped: not counted as an item
    EXPECT_FALSE(f->ResultsWritten);
    answer(*f, f->CurrentItem());
    EXPECT_TRUE(f->ResultsWritten);
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].itemCount, 2);
    EXPECT_EQ(rows[0].correctCount, 2);
    EXPECT_EQ(rows[0].percCorrect, 50);
    EXPECT_TRUE(rows[0].resultsOK);
    EXPECT_TRUE(typeList().empty());
}

// A mastered list that cannot be cleared stays whole for the next run: the pupil is told why, and
// the run still closes with its result stored.
TEST_F(Dictation, AMasteredListThatCannotBeClearedIsSaidAndTheRunStillCloses)
{
    setUpPupil(u"boom tak blad wortel"_s, {{u"Ex8TypeCorrectNorm"_s, 1}, {u"Ex8PercCorrect"_s, 50}});
    lx::test::RefusingTrigger refusing(ProductDir() + u"/data"_s, TypeList::TableName, u"DELETE"_s);
    ASSERT_TRUE(refusing.created());
    auto f = form();
    start(*f);
    answer(*f, f->CurrentItem());
    answer(*f, f->CurrentItem());
    EXPECT_TRUE(f->ResultsWritten);
    EXPECT_EQ(m_boxes.texts(), QStringList{u"Je woorden zijn nog niet van je lijst gehaald.\n\nDe sleutel bestaat al "
                                           u"in tabel TYPELIST.\n\nZeg het tegen je juf of meester."_s});
    const auto rows = results(pupil);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].resultsOK);
    EXPECT_EQ(typeList().size(), 4u);
}

// A stored outdated spelling is asked corrected and its own row counts the typing.
TEST_F(Dictation, CorrectedOutdatedWordUpdatesItsOwnRow)
{
    setUpPupil(u"boom"_s, {{u"Ex8TypeCorrectNorm"_s, 3}});
    addTypeListRow(u"paddestoel"_s, 1, 4);
    auto f = form();
    ASSERT_EQ(f->RunList.Words(), QStringList{u"paddenstoel"_s});
    start(*f);
    answer(*f, u"paddenstoel"_s);
    EXPECT_EQ(typeList(), (std::map<QString, std::pair<int, int>>{{u"paddestoel"_s, {2, 5}}}));
}

TEST_F(Dictation, WordComesBackBySyllablesAfterAMistakeOnly)
{
    setUpPupil(u"tafel"_s, {{u"Ex8SkipWordCount"_s, 3}});
    auto f = form();
    f->PencilPaintBoxClick();
    EXPECT_EQ(f->PaintBox1->Text(), u"tafel"_s);
    EXPECT_TRUE(f->FlashTimer->isActive());
    f->FormKeyPress(u'x');  // keys wait until the word is gone
    EXPECT_TRUE(f->UserStr.isEmpty());
    endFlash(*f);
    EXPECT_TRUE(f->PaintBox1->Text().isEmpty());
    EXPECT_TRUE(f->TextCursorTimer->isActive());
    answer(*f, u"tavel"_s);
    EXPECT_EQ(f->PaintBox1->Text(), QString());  // flashed again and gone
    f->RepeatButtonClick();
    EXPECT_EQ(f->PaintBox1->Text(), u"ta-fel"_s);
    endFlash(*f);
    EXPECT_EQ(f->ReportList.mid(1), (QStringList{u"{b}tafel"_s, u"{w}tavel"_s,
                                                   u"{i}Sanne herhaalt het woord: tafel"_s}));
    EXPECT_GE(spellingPopups, 1);
}

// With speech the word is heard, never drawn, and the pupil types as soon as it has sounded.
TEST_F(Dictation, WithSpeechNoWordIsDrawnAndTypingFollowsTheSound)
{
    setUpPupil(u"tafel"_s, {});
    {
        auto exer = table(Aliases::Product, u"Exer"_s);
        exer->Locate(u"ExerciseNo"_s, exerciseNo);
        exer->Edit();
        exer->FieldByName(u"UseVoice"_s).SetAsBoolean(true);
        exer->Post();
        m_check.SetActive(false);
    }
    auto f = form();
    EXPECT_EQ(f->TextBalloon->CellText(), u"Luister goed en typ het woord dan in. Klik hier om te beginnen."_s);
    f->PencilPaintBoxClick();
    EXPECT_TRUE(f->PaintBox1->isHidden());
    EXPECT_FALSE(f->imSpeaker->isHidden());
    EXPECT_TRUE(f->PaintBox1->Text().isEmpty());
    EXPECT_FALSE(f->FlashTimer->isActive());
    EXPECT_TRUE(f->TextCursorTimer->isActive());
    answer(*f, u"tafel"_s);
    EXPECT_EQ(typeList()[u"tafel"_s], (std::pair<int, int>{1, 1}));
    // Without a sound device the pupil is told so; the word itself is in the speech table.
    for (const QString &text : m_boxes.texts())
        EXPECT_FALSE(text.contains(u"spraakbestand"_s)) << text.toStdString();
}

TEST_F(Dictation, ZeroFlashTimeStillShowsTheWord)
{
    setUpPupil(u"boom"_s, {{u"Ex8FlashTime"_s, 0.0}});
    auto f = form();
    EXPECT_GE(f->FlashTimer->interval(), MinimumFlashMs);
    f->PencilPaintBoxClick();
    EXPECT_EQ(f->PaintBox1->Text(), u"boom"_s);
}

TEST_F(Dictation, StopDoesNothingOnceTheDoneCountReachesTheRunList)
{
    setUpPupil(u"boom tak"_s, {{u"Ex8TypeCorrectNorm"_s, 1}, {u"Ex8PercCorrect"_s, 100}});
    auto f = form();
    start(*f);
    answer(*f, f->CurrentItem());  // done 1, one word left in the run
    ASSERT_EQ(f->GetItemCount(), 1);
    ASSERT_FALSE(f->ResultsWritten);
    f->ExitButtonClick();
    EXPECT_FALSE(f->ResultsWritten);
    EXPECT_TRUE(results(pupil).isEmpty());
}

// A typing list mastered already is done with: the pupil is told so at once and leaves through the
// continue arrow; the launcher judges no turn, as none began, and the next turn draws a new list.
TEST_F(Dictation, AMasteredListSaysItIsDoneEmptiesTheListAndLeavesWithoutResult)
{
    setUpPupil(u"boom tak"_s, {{u"Ex8TypeCorrectNorm"_s, 2}});
    addTypeListRow(u"boom"_s, 2, 2);
    addTypeListRow(u"tak"_s, 5, 7);
    auto f = form();
    EXPECT_TRUE(f->RunList.IsEmpty());
    EXPECT_TRUE(typeList().empty());
    ModuleStart::Clear();
    f->show();
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f->isHidden(); }, 20000)) << "still open";
    EXPECT_EQ(f->TextBalloon->CellText(), u"Je bent klaar met deze oefening."_s);
    EXPECT_EQ(arrows, 1);
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(u" / "_s).toStdString();
    EXPECT_TRUE(results(pupil).isEmpty());
    EXPECT_TRUE(ModuleStart::Failed());
}

// Before the form's first activation, a click on the girl or the balloon leaves the same way.
TEST_F(Dictation, AMasteredListLeavesAlsoFromAClickBeforeTheFormIsActive)
{
    setUpPupil(u"boom"_s, {{u"Ex8TypeCorrectNorm"_s, 2}});
    addTypeListRow(u"boom"_s, 2, 2);
    auto f = form();
    ModuleStart::Clear();
    f->FormKeyPress(u'a');
    f->TextBalloonClick8();
    EXPECT_TRUE(f->ResultsWritten);
    EXPECT_EQ(arrows, 1);
    EXPECT_TRUE(results(pupil).isEmpty());
    EXPECT_TRUE(ModuleStart::Failed());
}

TEST_F(Dictation, MissingWordListSaysNotFound)
{
    setUpPupil(u"boom"_s, {});
    const auto setWordList = [this](int wordListNo) {
        auto exer = table(Aliases::Product, u"Exer"_s);
        exer->Locate(u"ExerciseNo"_s, exerciseNo);
        const int old = exer->FieldByName(u"WordListNo"_s).AsInteger();
        exer->Edit();
        exer->FieldByName(u"WordListNo"_s).SetAsInteger(wordListNo);
        exer->Post();
        m_check.SetActive(false);
        return old;
    };
    const int old = setWordList(987654);
    {
        auto f = form();
        EXPECT_TRUE(f->RunList.IsEmpty());
        EXPECT_EQ(m_boxes.texts().value(0), u"Niet gevonden"_s);
        // No words to practise: not "done", and no start text.
        EXPECT_TRUE(f->TextBalloon->isHidden());
    }
    setWordList(old);
    EXPECT_TRUE(typeList().empty());
}

} // namespace
