/*
 * Tests drive the page-5 phoneme grid exercise on the demo school by calling the form's key-press
 * and click handlers directly. SetUp points settings at a temporary folder, loads phoneme strings
 * and databases from the product folder, and starts a timer that accepts remark dialogs. form()
 * writes Sanne's page-5 settings, turns speech off and replaces the word list, then builds the
 * form and starts it. The helpers read the hidden unit under the grid's current column, type text
 * key by key, or type a wrong unit and erase it. The tests check rows, counts, postponing,
 * skipping and the board picture.
 */
#include "tests/support/demoschool.h"
#include "exercises/praxmod_5/dllpraxmod_5.h"
#include "exercises/support/modulesession.h"
#include "exercises/support/pictures.h"
#include "exercises/support/spellingerror.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace lx::exercise;

namespace {

// The phoneme grid driven key by key on the demo school, inside the test process.
class PhonemeGrid : public lx::test::DemoSchoolTest
{
protected:
    void SetUp() override
    {
        // QSettings user scope and the registry folder both point at the temporary directory, so
        // settings the exercise writes stay there and go away with the fixture.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_registry.path());
        lx::desktop::setRegistryFolder(m_registry.path());
        const QString product = ProductDir();
        XDos::SetMainDir(product);
        Fonems::ReadFonemStrings(product);
        SetUpDatabases(product, m_check, Aliases::Central);
        // Every continue arrow is clicked away at once.
        QObject::connect(&m_arrows, &QTimer::timeout, [] {
            // Each timer tick scans the top-level widgets and accepts every visible RemarkForm.
            // This ends its modal loop so the key press that opened it returns, and a test does
            // not hang waiting for a click.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->objectName() == u"RemarkForm"_s)
                    static_cast<QDialog *>(w)->accept();
            }
        });
        // The 10 ms timer only fires while an event loop runs, for example the one a modal dialog
        // starts.
        m_arrows.start(10);
    }
    void TearDown() override
    {
        m_arrows.stop();
        // Both sessions are closed so the next test opens its tables afresh.
        ModuleSession().SetActive(false);
        m_check.SetActive(false);
    }

    // Sanne practises the given words without speech, with these page-5 settings.
    std::unique_ptr<TExercise_5Form> form(const QString &words, int rowCount, int skipWordCount)
    {
        // Sanne's PupilNo keys her PSettings row. That row's ExerciseNo picks the Exer row, and
        // its WordListNo picks the LISTS row whose Lines become the given words.
        lx::db::TTable pupils(Aliases::Central, u"pupils"_s);
        pupils.SetSession(m_check);
        pupils.Open();
        pupils.Locate(u"FirstName"_s, u"Sanne"_s);
        const int sanne = pupils.FieldByName(u"PupilNo"_s).AsInteger();
        lx::db::TTable settings(Aliases::Product, u"PSettings"_s);
        settings.SetSession(m_check);
        settings.Open();
        settings.Locate(u"PupilNo"_s, sanne);
        settings.Edit();
        settings.FieldByName(u"Ex5RowCount"_s).SetAsInteger(rowCount);
        settings.FieldByName(u"Ex5SkipWordCount"_s).SetAsInteger(skipWordCount);
        settings.Post();
        lx::db::TTable exer(Aliases::Product, u"Exer"_s);
        exer.SetSession(m_check);
        exer.Open();
        exer.Locate(u"ExerciseNo"_s, settings.FieldByName(u"ExerciseNo"_s).AsInteger());
        exer.Edit();
        exer.FieldByName(u"UseVoice"_s).SetAsBoolean(false);
        exer.Post();
        lx::db::TTable lists(Aliases::Product, u"LISTS"_s);
        lists.SetSession(m_check);
        lists.Open();
        lists.Locate(u"WordListNo"_s, exer.FieldByName(u"WordListNo"_s).AsInteger());
        lists.Edit();
        lists.FieldByName(u"Lines"_s).SetAsString(words);
        lists.Post();
        // The check session is closed once the three rows are posted, before the form is created.
        m_check.SetActive(false);

        auto f = std::make_unique<TExercise_5Form>();
        f->SetPupilNo(sanne);
        f->TextBalloonClick();  // the pupil starts
        return f;
    }
    static QString hiddenUnit(TExercise_5Form &f)
    {
        // The current word is split into letter units and the unit at the grid's current column is
        // returned. For "schip" the first test expects the units sch, i and p.
        return LetterUnits(f.CurrentItem()).at(f.StringGrid1->currentColumn());
    }
    static void type(TExercise_5Form &f, const QString &text)
    {
        for (const QChar c : text)
            f.FormKeyPress(c);
    }
    static QString cell(TExercise_5Form &f) { return f.StringGrid1->currentItem()->text(); }
    static void typeWrong(TExercise_5Form &f)
    {
        const QString unit = hiddenUnit(f);
        // Every character but the last is typed, then a last one that differs from the unit's own:
        // 'q', or 'x' when the unit ends in 'q'. For "sch" this types "scq".
        type(f, unit.left(unit.size() - 1) + (unit.endsWith(u'q') ? u'x' : u'q'));
        // One backspace per character of the unit empties the cell, so the next wrong answer
        // starts again from the dot.
        for (int i = 0; i < unit.size(); ++i)
            f.FormKeyPress(QChar(8));
    }

    QTemporaryDir m_registry;
    lx::db::TSession m_check{u"gridcheck"_s};
    QTimer m_arrows;
    lx::ui::ScriptedBoxes m_boxes;
};

TEST_F(PhonemeGrid, ThreeRoundsHideEachUnitOnce)
{
    auto f = form(u"schip"_s, 3, 3);
    QStringList hidden;
    // The round counts down because the grid is expected to show one row fewer after each unit
    // typed right, from 3 rows to 1.
    for (int round = 3; round >= 1; --round) {
        ASSERT_EQ(f->StringGrid1->rowCount(), round);
        EXPECT_EQ(cell(*f), u"."_s);
        hidden << hiddenUnit(*f);
        type(*f, hidden.last());
    }
    hidden.sort();
    // The list is sorted because the test does not fix the order in which units are hidden.
    EXPECT_EQ(hidden, (QStringList{u"i"_s, u"p"_s, u"sch"_s}));
    EXPECT_EQ(f->cDone, 1);
    EXPECT_EQ(f->cCorrect, 1);
    EXPECT_TRUE(f->ResultsWritten);  // the only word: the run is complete
}

// The demo school's paper is ruled under the rows of words, never through them.
TEST_F(PhonemeGrid, ThePapersRulesRunUnderTheWords)
{
    auto f = form(u"schip"_s, 3, 3);
    const QImage board = f->Image1->pixmap().toImage();
    ASSERT_FALSE(board.isNull());
    // The reference paper colour is sampled at the horizontal middle of the paper rectangle, 2 px
    // below its top.
    const QColor paper = board.pixelColor(lx::pictures::BoardPaper().center().x(), lx::pictures::BoardPaper().top() + 2);
    auto plainRow = [&](int y, int left, int right) {
        for (int x = left; x < right; ++x) {
            if (board.pixelColor(x, y) != paper)
                return false;
        }
        return true;
    };
    const QRect sheet = lx::pictures::BoardPaper();
    for (QLabel *label : f->Labels) {
        const QRect r = label->geometry();
        // The scan stops 8 px inside the paper's right edge, or at the label's right edge if that
        // comes first.
        const int right = std::min(r.right(), sheet.right() - 8);
        // Between 4 px below the label's top (but not above the paper) and 4 px above its bottom,
        // every pixel row must be plain paper. Below that, some row within 3 px of the label's
        // bottom must differ.
        for (int y = std::max(r.top() + 4, sheet.top() + 2); y <= r.bottom() - 4; ++y)
            EXPECT_TRUE(plainRow(y, r.left(), right)) << label->objectName().toStdString() << " y " << y;
        bool ruled = false;
        for (int y = r.bottom() - 3; y <= r.bottom() + 3; ++y)
            ruled = ruled || !plainRow(y, r.left(), right);
        EXPECT_TRUE(ruled) << label->objectName().toStdString();
    }
}

TEST_F(PhonemeGrid, LetterGroupTypedLetterByLetter)
{
    auto f = form(u"schip"_s, 3, 3);
    // Units other than "sch" are typed right until "sch" is hidden or the run ends.
    while (!f->ResultsWritten && hiddenUnit(*f) != u"sch"_s)
        type(*f, hiddenUnit(*f));
    ASSERT_EQ(hiddenUnit(*f), u"sch"_s);
    type(*f, u"s"_s);
    EXPECT_EQ(cell(*f), u"s"_s);
    type(*f, u"x"_s);  // not the start of "sch": ignored
    EXPECT_EQ(cell(*f), u"s"_s);
    type(*f, u"c"_s);
    EXPECT_EQ(cell(*f), u"sc"_s);
    // Each backspace removes one character. Removing the last one brings back the dot, and none of
    // this counts as a mistake.
    f->FormKeyPress(QChar(8));
    EXPECT_EQ(cell(*f), u"s"_s);
    f->FormKeyPress(QChar(8));
    EXPECT_EQ(cell(*f), u"."_s);
    EXPECT_EQ(f->cMistakes, 0);
}

TEST_F(PhonemeGrid, ThirdWrongAnswerPostponesTheWord)
{
    // One row and a skip count of 5, so the third wrong answer postpones the word without skipping
    // it.
    auto f = form(u"kat bed"_s, 1, 5);
    const int first = f->WordToWrite;
    typeWrong(*f);
    typeWrong(*f);
    EXPECT_EQ(f->WordToWrite, first);
    typeWrong(*f);
    EXPECT_NE(f->WordToWrite, first);
    // One try is recorded for the postponed word.
    EXPECT_EQ(f->cTries[first], 1);
    EXPECT_FALSE(f->MarkCells[first]->isHidden());  // the cross
    EXPECT_TRUE(f->Labels[first]->isEnabled());    // it comes back later
    EXPECT_EQ(f->cDone, 0);
    EXPECT_EQ(f->TextBalloon->CellText().trimmed(), u"Dat woord mag je straks nog eens proberen."_s);
}

struct SkipRow
{
    QString words;
    int skipWordCount;
    // With skip count 0 the first wrong answer skips the word; with 1, the third does.
    int wrongAnswers;  // until the word is skipped
};

class SkipAfter : public PhonemeGrid, public ::testing::WithParamInterface<SkipRow> {};

// A skipped word, also one postponed by the same answer, moves on once: to the next word on the
// board (with three words, moving twice would pass over the second word).
TEST_P(SkipAfter, WordSkipped)
{
    auto f = form(GetParam().words, 1, GetParam().skipWordCount);
    const int first = f->WordToWrite;
    // Every wrong answer but the last leaves the word not done.
    for (int i = 1; i < GetParam().wrongAnswers; ++i)
        typeWrong(*f);
    EXPECT_EQ(f->cDone, 0);
    typeWrong(*f);
    EXPECT_EQ(f->cDone, 1);
    EXPECT_FALSE(f->Labels[first]->isEnabled());
    EXPECT_TRUE(f->Labels[first]->font().strikeOut());
    EXPECT_EQ(f->cCorrect, 0);
    EXPECT_EQ(f->WordToWrite, first + 1);
    // The report must hold exactly two lines with "{b}"; the failure message joins it with " / ".
    EXPECT_EQ(f->ReportList.filter(u"{b}"_s).size(), 2) << f->ReportList.join(u" / "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, SkipAfter, ::testing::Values(
    SkipRow{u"kat bed"_s, 0, 1}, SkipRow{u"kat bed"_s, 1, 3},
    SkipRow{u"kat bed pen"_s, 0, 1}, SkipRow{u"kat bed pen"_s, 1, 3}),
    lx::test::NamedBy([](const SkipRow &r) { return r.words + u" skip "_s + QString::number(r.skipWordCount); }));

// Postponed words come round again until every word is done: the board never goes blank.
TEST_F(PhonemeGrid, PostponedWordComesRoundAgain)
{
    // Three words on one row with a skip count of 3, so three wrong answers postpone the word.
    auto f = form(u"kat bed pen"_s, 1, 3);
    ASSERT_EQ(f->WordToWrite, 0);
    type(*f, hiddenUnit(*f));  // the first word right
    ASSERT_EQ(f->WordToWrite, 1);
    for (int i = 0; i < 3; ++i)
        typeWrong(*f);  // the second postponed
    ASSERT_EQ(f->WordToWrite, 2);
    type(*f, hiddenUnit(*f));  // the third right: back to the second
    ASSERT_EQ(f->WordToWrite, 1);
    for (int i = 0; i < 3; ++i)
        typeWrong(*f);  // postponed again: it is the only word left
    EXPECT_EQ(f->WordToWrite, 1);
    EXPECT_FALSE(f->StringGrid1->isHidden());
    EXPECT_EQ(cell(*f), u"."_s);
    // Two tries are recorded because the second word was postponed twice.
    EXPECT_EQ(f->cTries[1], 2);
    type(*f, hiddenUnit(*f));
    // All three words count as correct, including the one postponed twice and finished last.
    EXPECT_EQ(f->cDone, 3);
    EXPECT_EQ(f->cCorrect, 3);
    EXPECT_TRUE(f->ResultsWritten);
}

// Words may keep digits and signs ("enz." "3D" "appel,"): the grid hides only what a pupil can
// type, so every word can be finished by typing and by "Zeg voor"; a word of digits alone hides a
// digit, which the keys then take.
struct SignRow
{
    QString word;
    bool sayFor;
};

class SignsInWords : public PhonemeGrid, public ::testing::WithParamInterface<SignRow> {};

TEST_P(SignsInWords, EveryHiddenUnitCanBeFilled)
{
    // Four rows and a skip count of 3. The loop stops after 10 steps, so a unit that cannot be
    // filled fails the ResultsWritten check instead of looping forever.
    auto f = form(GetParam().word, 4, 3);
    for (int step = 0; step < 10 && !f->ResultsWritten; ++step) {
        const QString unit = hiddenUnit(*f);
        // A hidden unit must hold a letter exactly when the word holds any letter. So "2024" hides
        // a digit, while "enz." never hides the dot.
        const bool hasLetter = std::any_of(unit.cbegin(), unit.cend(), [](QChar c) { return c.isLetter(); });
        const bool wordHasLetter = std::any_of(GetParam().word.cbegin(), GetParam().word.cend(),
                                               [](QChar c) { return c.isLetter(); });
        EXPECT_EQ(hasLetter, wordHasLetter) << unit.toStdString();
        if (GetParam().sayFor)
            f->btHelpExerciseClick();
        else
            type(*f, unit);
    }
    EXPECT_TRUE(f->ResultsWritten);
    EXPECT_EQ(f->cDone, 1);
    // A word finished by "Zeg voor" is done but not correct.
    EXPECT_EQ(f->cCorrect, GetParam().sayFor ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, SignsInWords, ::testing::Values(
    SignRow{u"enz."_s, false}, SignRow{u"enz."_s, true}, SignRow{u"3D"_s, false}, SignRow{u"appel,"_s, false},
    SignRow{u"appel,"_s, true}, SignRow{u"(zo!)"_s, false}, SignRow{u"2024"_s, false}, SignRow{u"2024"_s, true}),
    lx::test::NamedBy([](const SignRow &r) { return r.word + (r.sayFor ? u" with Zeg voor"_s : QString()); }));

TEST_F(PhonemeGrid, SayForFillsTheUnitAndTheWordDoesNotCount)
{
    auto f = form(u"kat bed"_s, 1, 3);
    const QString word = f->CurrentItem();
    // The help fills the hidden unit, finishing the first word without counting it correct, and
    // adds an "{i}" help line to the report.
    f->btHelpExerciseClick();
    EXPECT_EQ(f->cDone, 1);
    EXPECT_EQ(f->cCorrect, 0);
    EXPECT_TRUE(f->ReportList.contains(u"{i}Bij het woord \""_s + word + u"\" vraagt Sanne 1 keer om hulp."_s));
    // The second word, typed right, is the only one counted correct.
    type(*f, hiddenUnit(*f));
    EXPECT_EQ(f->cCorrect, 1);
    EXPECT_TRUE(f->ResultsWritten);
}

TEST_F(PhonemeGrid, WithoutSpeechTheBoardStartsEmpty)
{
    auto f = form(u"kat bed"_s, 1, 3);
    int written = 0;
    for (auto *label : f->Labels)
        written += label->text().isEmpty() ? 0 : 1;
    // Only the current word is written on the board at the start.
    EXPECT_EQ(written, 1);  // only the current word
    EXPECT_EQ(f->Labels[f->WordToWrite]->text(), f->CurrentItem());
}

} // namespace
