/*
 * Drives the syllable-exception window and the letter-list dialog through their widgets, using
 * QTest keystrokes and clicks, and then checks what the product's SYLLABLE table and .fon files
 * hold. LanguageData opens the exceptions from the product folder before each test. GoneException
 * adds grid lookups and real mouse clicks, and it runs once with the row shown before another
 * program deletes it and once with the row clicked only after. LetterLists keeps the bytes of the
 * three .fon files and writes them back afterwards, so each test may overwrite them. ScriptedBoxes
 * is created before a window; it records the boxes the window shows and answers them from queued
 * replies.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/elsewhere.h"
#include "tests/support/modal.h"

#include "admin/settings/brfonems.h"
#include "admin/settings/setupform.h"
#include "admin/settings/syllableforms.h"
#include "admin/start/mainformlxnet.h"
#include "foundation/language/fonemparser.h"
#include "foundation/language/syllables.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::TBrFonemsForm;
using lx::admin::TBrSyllablesForm;
using lx::db::TDataSetState;
using lx::ui::Answer;

namespace {

// Fixture for the syllable tests: each test starts with the exceptions read from the product
// folder, and its helpers recount the stored table, change it behind the window's back or type as
// a user would.
class LanguageData : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        AdminSchool::SetUp();
        // Every test relies on the exception table being open; ASSERT_TRUE ends the test at once
        // if Syllables() is not active.
        SetUpSyllables(ProductDir(), lx::db::TSession::Default());
        ASSERT_TRUE(Syllables().Active());
    }

    // Opens the SYLLABLE table afresh and counts rows whose TextStr equals word exactly, so 0
    // means absent, 1 means stored once and more would mean a duplicate.
    int syllableRows(const QString &word)
    {
        auto syllables = table(Aliases::Product, u"SYLLABLE"_s);
        int count = 0;
        for (syllables->First(); !syllables->Eof(); syllables->Next())
            count += syllables->FieldByName(u"TextStr"_s).AsString() == word ? 1 : 0;
        return count;
    }
    // Deletes an exception past the program's locks, as a program that does not know them would.
    bool deleteElsewhere(const QString &word)
    {
        // Works on the syllable.dat file itself rather than on the session's table, binds word to
        // the single ? parameter and returns whether changeOneRow succeeded.
        return lx::test::Elsewhere::TableFile(ProductDir() + u"/data/syllable.dat"_s)
            .changeOneRow(u"DELETE FROM \"%1\" WHERE \"TextStr\" = ?"_s, {word});
    }
    // Focus comes first so the keys arrive as a user's would; keyClicks inserts at the cursor, so
    // callers clear the edit or move to its end when they mean to replace or append.
    void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(LanguageData, ExceptionsWindowSearchesInKeyOrder)
{
    TBrSyllablesForm form;
    form.show();
    // The title and the missing frame close button are checked here, which leaves btClose as the
    // only way these tests leave the window.
    EXPECT_EQ(form.windowTitle(), u"Lettergrepen"_s);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.edWord->text(), u"abrikoos"_s);
    EXPECT_EQ(form.edSyllables->text(), u"a-bri-koos"_s);
    // "bi" selects bioscoop in row 1, the first word at or after the typed text in key order,
    // right after abrikoos in row 0.
    type(form.edSearch, u"bi"_s);
    EXPECT_EQ(form.edWord->text(), u"bioscoop"_s);
    EXPECT_EQ(form.grSyllables->currentIndex().row(), 1);
    form.edSearch->clear(); // the selection stays where it is
    EXPECT_EQ(form.edWord->text(), u"bioscoop"_s);
    type(form.edSearch, u"r"_s); // between paraplu and theater
    EXPECT_EQ(form.edWord->text(), u"theater"_s);
    // Choosing a grid row fills the edit fields just as the search does.
    form.grSyllables->selectRow(0);
    EXPECT_EQ(form.edWord->text(), u"abrikoos"_s);
}

TEST_F(LanguageData, ANewExceptionIsStoredOnlyWhenWordAndSplitAreFilledIn)
{
    // Created before any window, so it records every box of the test, including the third one from
    // the refused duplicate at the end.
    lx::ui::ScriptedBoxes boxes;
    {
        TBrSyllablesForm form;
        form.show();
        form.btNew->click();
        EXPECT_EQ(form.Table().State(), TDataSetState::Insert);
        EXPECT_TRUE(form.edWord->text().isEmpty());
        // Closing with an empty word is refused with one box, and the window stays open.
        form.btClose->click();
        EXPECT_EQ(boxes.texts(), QStringList{u"Vul een woord in"_s});
        EXPECT_TRUE(form.isVisible());
        type(form.edWord, u"kamer"_s);
        form.btClose->click();
        EXPECT_EQ(boxes.texts().last(), u"Vul de lettergreepverdeling in."_s);
        EXPECT_TRUE(form.isVisible());
        type(form.edSyllables, u"kam-er"_s);
        form.btClose->click();
        // With both word and split filled in, close stores the row and hides the window; the count
        // of 2 shows it raised no third box.
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(boxes.shown().size(), 2u);
    }
    EXPECT_EQ(syllableRows(u"kamer"_s), 1);
    EXPECT_EQ(Syllables().Split(u"kamer"_s), u"kam-er"_s); // read anew after the window closed

    // Changing a split and moving on stores it.
    {
        TBrSyllablesForm form;
        form.show();
        type(form.edSearch, u"kamer"_s);
        ASSERT_EQ(form.edWord->text(), u"kamer"_s);
        form.edSyllables->clear();
        type(form.edSyllables, u"ka-mer"_s);
        // Moving to another row posts the changed split, so the close that follows has nothing
        // pending.
        form.grSyllables->selectRow(0);
        EXPECT_EQ(form.edWord->text(), u"abrikoos"_s);
        form.btClose->click();
    }
    EXPECT_EQ(Syllables().Split(u"kamer"_s), u"ka-mer"_s);

    // Adding a word that is there already is refused by the table and the row stays in editing.
    TBrSyllablesForm form;
    form.show();
    // A second kamer is inserted while ka-mer is stored from the block above; the error box names
    // that stored split instead of overwriting it.
    form.btNew->click();
    type(form.edWord, u"kamer"_s);
    type(form.edSyllables, u"k-amer"_s);
    form.btClose->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown().back().kind, lx::ui::BoxKind::Error);
    EXPECT_EQ(boxes.texts().back(), u"Voor het woord \"kamer\" is al een lettergreepverdeling opgeslagen: \"ka-mer\". "
                                    u"Zoek het woord op in de lijst om die verdeling te veranderen."_s);
    EXPECT_EQ(form.Table().State(), TDataSetState::Insert);
    form.btDelete->click(); // cancels the new row without asking
    EXPECT_EQ(form.Table().State(), TDataSetState::Browse);
    EXPECT_EQ(boxes.shown().size(), 3u);
    // Still one kamer row: the refused insert left nothing behind.
    EXPECT_EQ(syllableRows(u"kamer"_s), 1);
}

// Another teacher's program deleted the exception while its split was being changed here: the
// change cannot be stored, so it is given up, the window shows what is stored and names the
// split that was typed, and the next choice of a row asks nothing.
TEST_F(LanguageData, AChangeOfAnExceptionDeletedElsewhereIsGivenUpAndNamed)
{
    lx::ui::ScriptedBoxes boxes;
    TBrSyllablesForm form;
    form.show();
    // Inserting zolder and then moving to row 0 stores it, so the row exists before the other
    // program deletes it.
    form.btNew->click();
    type(form.edWord, u"zolder"_s);
    type(form.edSyllables, u"zol-der"_s);
    form.grSyllables->selectRow(0);
    ASSERT_EQ(syllableRows(u"zolder"_s), 1);
    type(form.edSearch, u"zolder"_s);
    ASSERT_EQ(form.edWord->text(), u"zolder"_s);
    form.edSyllables->clear();
    type(form.edSyllables, u"zo-lder"_s);
    // The changed split must still be pending, not posted, when the row disappears; otherwise
    // there would be nothing to give up.
    ASSERT_EQ(form.Table().State(), TDataSetState::Edit);
    ASSERT_TRUE(deleteElsewhere(u"zolder"_s));

    // Leaving the row tries to post the edit onto a deleted row. The single box ends by repeating
    // the typed split, zo-lder, so the user can enter it again.
    form.grSyllables->selectRow(0);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().endsWith(u"Voer opnieuw in wat niet is opgeslagen:\nLettergreepverdeling: zo-lder"_s))
        << boxes.texts().first().toStdString();
    EXPECT_EQ(form.Table().State(), TDataSetState::Browse);
    // After giving up, the cursor rests on a row that is actually stored, not on the vanished one.
    EXPECT_EQ(form.edWord->text(), form.Table().FieldByName(u"TextStr"_s).AsString()) << "a row that is stored";
    EXPECT_NE(form.edWord->text(), u"zolder"_s);
    // A second row choice raises no box, because nothing is pending any more.
    form.grSyllables->selectRow(0);
    EXPECT_EQ(form.edWord->text(), u"abrikoos"_s);
    form.btClose->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(syllableRows(u"zolder"_s), 0);
}

// Another teacher's program changed the exception after the window showed it: the keystroke that
// begins the edit here is not stored over that change; the window shows the row as stored, and
// what is typed then is stored.
TEST_F(LanguageData, AKeystrokeOnAnExceptionChangedElsewhereSinceItWasShownIsNotStoredOverIt)
{
    lx::ui::ScriptedBoxes boxes;
    TBrSyllablesForm form;
    form.show();
    form.btNew->click();
    type(form.edWord, u"kelder"_s);
    type(form.edSyllables, u"kel-der"_s);
    form.grSyllables->selectRow(0);
    ASSERT_EQ(syllableRows(u"kelder"_s), 1);
    // The guard deletes kelder through the file however the test ends, so the shared table does
    // not keep it for later tests.
    const auto removed = qScopeGuard([&] { deleteElsewhere(u"kelder"_s); });
    type(form.edSearch, u"kelder"_s);
    ASSERT_EQ(form.edSyllables->text(), u"kel-der"_s);
    // The other program's UPDATE stores ke-lder while the window still shows kel-der.
    ASSERT_TRUE(lx::test::Elsewhere::TableFile(ProductDir() + u"/data/syllable.dat"_s)
                    .changeOneRow(u"UPDATE \"%1\" SET \"InSyllables\" = 'ke-lder' WHERE \"TextStr\" = 'kelder'"_s));

    // end(false) moves the cursor to the end without selecting, so the x would be appended.
    form.edSyllables->end(false);
    // The keystroke that starts the edit is where the change is detected: one box, and the field
    // reloads the stored ke-lder instead of becoming kel-derx.
    type(form.edSyllables, u"x"_s);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(u"intussen gewijzigd"_s)) << boxes.texts().first().toStdString();
    EXPECT_EQ(form.edSyllables->text(), u"ke-lder"_s) << "the row as it is stored now";
    form.edSyllables->end(false);
    // With the row fresh, the next key edits ke-lder into ke-lderr, and close then stores it
    // without another box.
    type(form.edSyllables, u"r"_s);
    form.btClose->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    auto syllables = table(Aliases::Product, u"SYLLABLE"_s);
    ASSERT_TRUE(syllables->Locate(u"TextStr"_s, u"kelder"_s));
    EXPECT_EQ(syllables->FieldByName(u"InSyllables"_s).AsString(), u"ke-lderr"_s);
}

// Another teacher deletes an exception this window shows ("bioscoop"), whose neighbour below
// ("fietsband") then stands in its place. Neither a click on it nor typing into it while it is
// shown reaches the neighbour: the window says the exception was deleted meanwhile, stores nothing
// and shows the list as stored.
struct GoneExceptionCase
{
    const char *name;
    bool shownBeforeTheDelete; // chosen before the other teacher's delete, else clicked after it
};

// Adds grid lookups, stored-value lookups and real mouse clicks to the syllable fixture; the
// parameter decides whether bioscoop is shown before the delete.
class GoneException : public LanguageData, public ::testing::WithParamInterface<GoneExceptionCase>
{
protected:
    // Scans column 0 of the grid's model for word and returns its row, or -1 when the list does
    // not show it; used both to find bioscoop and to confirm it has gone.
    int placeOf(const TBrSyllablesForm &form, const QString &word)
    {
        auto *model = form.grSyllables->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == word)
                return row;
        }
        return -1;
    }
    // Clicks the centre of the cell's visual rectangle in the viewport, so the click goes through
    // the view's mouse handling rather than through selectRow.
    void click(TBrSyllablesForm &form, int row)
    {
        const QModelIndex cell = form.grSyllables->model()->index(row, 0);
        QTest::mouseClick(form.grSyllables->viewport(), Qt::LeftButton, {}, form.grSyllables->visualRect(cell).center());
        // Delivering posted events twice lets events posted while the first batch runs arrive as
        // well, before the caller checks the fields.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
    // Opens the table afresh and looks word up by key; an empty string means there is no such row.
    QString storedSplit(const QString &word)
    {
        auto syllables = table(Aliases::Product, u"SYLLABLE"_s);
        return syllables->FindKey({word}) ? syllables->FieldByName(u"InSyllables"_s).AsString() : QString();
    }
};

TEST_P(GoneException, NothingTypedReachesTheExceptionInItsPlace)
{
    lx::test::RowsAsTheyWere kept(m_check, Aliases::Product, u"SYLLABLE"_s);
    ASSERT_EQ(storedSplit(u"fietsband"_s), u"fiets-band"_s);
    lx::ui::ScriptedBoxes boxes;
    TBrSyllablesForm form;
    form.show();
    // The window is made active and waited for, so the click and the key events reach it as they
    // would reach a user's window.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const int place = placeOf(form, u"bioscoop"_s);
    ASSERT_GE(place, 0);
    // fietsband must sit directly below bioscoop, so after the delete it moves into row place.
    ASSERT_EQ(placeOf(form, u"fietsband"_s), place + 1);
    if (GetParam().shownBeforeTheDelete) {
        ASSERT_NO_FATAL_FAILURE(click(form, place));
        ASSERT_EQ(form.edWord->text(), u"bioscoop"_s);
    }

    // A separate table handle deletes bioscoop as another teacher's program would; reset() then
    // drops that handle before the form acts again.
    auto other = table(Aliases::Product, u"SYLLABLE"_s);
    ASSERT_TRUE(other->FindKey({u"bioscoop"_s}));
    other->Delete();
    other.reset();
    if (!GetParam().shownBeforeTheDelete) {
        ASSERT_NO_FATAL_FAILURE(click(form, place));
        EXPECT_NE(form.edWord->text(), u"fietsband"_s) << "the click shows the exception in its place";
    }
    // One key: a real box would stop the ones after it.
    form.edSyllables->end(false);
    type(form.edSyllables, u"x"_s);
    QCoreApplication::sendPostedEvents();

    // In both cases exactly one box appears, and it says the row was deleted meanwhile.
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_TRUE(boxes.texts().first().startsWith(
        u"Een andere gebruiker heeft de rij van tabel Uitzonderingen intussen verwijderd."_s))
        << boxes.texts().first().toStdString();
    EXPECT_EQ(placeOf(form, u"bioscoop"_s), -1) << "the list as stored";
    // The keystroke did not land on fietsband, which keeps fiets-band before close and after it.
    EXPECT_EQ(storedSplit(u"fietsband"_s), u"fiets-band"_s);
    form.btClose->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(storedSplit(u"fietsband"_s), u"fiets-band"_s) << "the neighbour keeps its split";
    EXPECT_EQ(syllableRows(u"bioscoop"_s), 0) << "the deleted exception does not come back";
}

// Two runs: one clicks row place only after the delete, the other shows bioscoop first. The lambda
// turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(TwoTeachers, GoneException,
                         ::testing::Values(GoneExceptionCase{"ClickedAfterTheDelete", false},
                                           GoneExceptionCase{"ShownBeforeTheDelete", true}),
                         [](const ::testing::TestParamInfo<GoneExceptionCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(LanguageData, DeletingAnExceptionAsksFirst)
{
    {
        // This form is never shown, yet close still stores lepel, as the ASSERT after the block
        // confirms.
        TBrSyllablesForm form;
        form.btNew->click();
        type(form.edWord, u"lepel"_s);
        type(form.edSyllables, u"le-pel"_s);
        form.btClose->click();
    }
    ASSERT_EQ(syllableRows(u"lepel"_s), 1);
    lx::ui::ScriptedBoxes boxes;
    TBrSyllablesForm form;
    form.show();
    type(form.edSearch, u"lepel"_s);
    // The queued answer goes to the next question box: No keeps the row, and the Yes queued later
    // lets the second delete go through.
    boxes.queue(Answer::No);
    form.btDelete->click();
    EXPECT_EQ(boxes.texts(), QStringList{u"Wilt u deze uitzondering verwijderen?"_s});
    EXPECT_EQ(syllableRows(u"lepel"_s), 1);
    boxes.queue(Answer::Yes);
    form.btDelete->click();
    EXPECT_EQ(syllableRows(u"lepel"_s), 0);
    EXPECT_FALSE(boxes.unansweredQuestion());
}

TEST_F(LanguageData, TheSettingsHubLeadsToBothEditors)
{
    lx::admin::TSetUpForm hub;
    int opened = 0;
    // OnModal hands the modal TBrFonemsForm that the hub opens to the lambda, which counts it only
    // if the hub is its parent and then cancels it so OpenSection can return.
    auto onBrFonemsForm = lx::test::OnModal<TBrFonemsForm>([&](TBrFonemsForm *form) {
        opened += form->parentWidget() == &hub ? 1 : 0;
        form->btCancel->click();
    });
    hub.OpenSection(u"WelkeLetters"_s);
    auto onBrSyllablesForm = lx::test::OnModal<TBrSyllablesForm>([&](TBrSyllablesForm *form) {
        // The syllable editor counts only if it opens on the first exception, abrikoos.
        opened += form->edWord->text() == u"abrikoos"_s ? 1 : 0;
        form->btClose->click();
    });
    hub.OpenSection(u"LetterGrepen"_s);
    // 2 means each section opened its own editor and each editor met its check.
    EXPECT_EQ(opened, 2);
}

TEST_F(LanguageData, WithoutAnExceptionTableTheWindowsSayWhyAndDoNotOpen)
{
    QTemporaryDir elsewhere;
    // The exceptions are pointed at an empty lxnet3 folder in a temporary directory, where
    // syllable.dat does not exist; the guard restores the product folder afterwards.
    QDir().mkpath(elsewhere.filePath(u"lxnet3"_s));
    SetUpSyllables(elsewhere.filePath(u"lxnet3"_s), lx::db::TSession::Default());
    const auto restore = qScopeGuard([] { SetUpSyllables(ProductDir(), lx::db::TSession::Default()); });
    lx::ui::ScriptedBoxes boxes;
    // Constructing the form throws before true is returned, so runGuarded yields false and shows
    // one box, which names syllable.dat.
    const bool opened = lx::ui::runGuarded([] {
        TBrSyllablesForm form;
        return true;
    });
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.texts()[0].contains(u"syllable.dat"_s)) << boxes.texts()[0].toStdString();
    // TNewSyllableForm throws UserError from its constructor, which EXPECT_THROW sees directly,
    // without runGuarded.
    EXPECT_THROW(lx::admin::TNewSyllableForm form, lx::ui::UserError);
}

// Fixture for the letter lists: SetUp keeps the bytes of each file in kFiles, and TearDown writes
// them back and rereads them into Fonems, so a test may change the files freely.
class LetterLists : public lx::test::AdminSchool
{

protected:
    void SetUp() override
    {
        AdminSchool::SetUp();
        for (const QString &name : kFiles) {
            QFile file(path(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            saved << file.readAll();
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < kFiles.size(); ++i) {
            QFile file(path(kFiles[i]));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(saved[i]);
        }
        // Rereads the restored files, so the strings Fonems holds match them again after a test
        // whose OK put its own lists in force.
        Fonems::ReadFonemStrings(ProductDir());
        AdminSchool::TearDown();
    }
    static QString path(const QString &name) { return ProductDir() + u'/' + name; }
    static QByteArray bytes(const QString &name)
    {
        QFile file(path(name));
        // A missing file reads as the text (missing), so comparisons fail visibly instead of
        // matching an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    QStringList lines(const QString &name)
    {
        QStringList result;
        // Reads through the same cp1252 helper that writeLines uses, so accented letters compare
        // as QStrings.
        EXPECT_TRUE(lx::cp1252::readLines(path(name), result));
        return result;
    }

    // Order matters: saved[i] holds the bytes of kFiles[i].
    const QStringList kFiles = {u"vowels.fon"_s, u"consonan.fon"_s, u"userdef.fon"_s};
    QList<QByteArray> saved;
};

TEST_F(LetterLists, EveryLineIsShownAndWrittenBack)
{
    QStringList many;
    // 26 letters, 10 digits and 4 accented vowels make the 40 one-character lines.
    for (const QChar c : u"abcdefghijklmnopqrstuvwxyz0123456789\u00E0\u00E9\u00E8\u00EB"_s)
        many << QString(c);
    ASSERT_EQ(many.size(), 40);
    ASSERT_TRUE(lx::cp1252::writeLines(path(u"vowels.fon"_s), many));
    const QStringList consonants = lines(u"consonan.fon"_s);

    TBrFonemsForm form;
    EXPECT_EQ(form.windowTitle(), u"Letters"_s);
    EXPECT_EQ(form.pcLists->tabText(0), u"Klinkers"_s);
    EXPECT_EQ(form.pcLists->tabText(2), u"Gebruiker"_s);
    // The vowel grid has one row per line, 40, while the consonant grid has
    // TBrFonemsForm::GridRows.
    EXPECT_EQ(form.sgVowels->rowCount(), 40);
    EXPECT_EQ(form.sgConsonants->rowCount(), TBrFonemsForm::GridRows);
    EXPECT_EQ(TBrFonemsForm::GridLines(*form.sgVowels), many);
    EXPECT_EQ(TBrFonemsForm::GridLines(*form.sgConsonants), consonants);

    form.sgConsonants->item(0, 0)->setText(QString()); // an emptied cell drops its line
    // sch goes into row 35, and the loop empties every row but the last; a file holding only sch
    // requires row 35 to be that last row.
    form.sgUser->setItem(35, 0, new QTableWidgetItem(u"sch"_s));
    for (int row = 0; row < form.sgUser->rowCount() - 1; ++row)
        form.sgUser->setItem(row, 0, new QTableWidgetItem(QString()));
    form.btOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(lines(u"vowels.fon"_s), many);
    EXPECT_EQ(lines(u"consonan.fon"_s), consonants.mid(1));
    EXPECT_EQ(lines(u"userdef.fon"_s), QStringList{u"sch"_s});
    // A list in force is its groups with a space before each and a trailing space, so one group
    // reads " sch ".
    EXPECT_EQ(Fonems::UserDefStr(), u" sch "_s); // in force at once
    EXPECT_TRUE(Fonems::VowelStr().endsWith(u" 9 \u00E0 \u00E9 \u00E8 \u00EB "_s)); // every group is read
}

TEST_F(LetterLists, AFileThatCannotBeWrittenIsReportedAndTheEarlierOnesStayWritten)
{
    lx::ui::ScriptedBoxes boxes;
    const QByteArray user = bytes(u"userdef.fon"_s);
    QFile::remove(path(u"consonan.fon"_s));
    // A folder named consonan.fon makes writing that file fail.
    ASSERT_TRUE(QDir().mkdir(path(u"consonan.fon"_s))); // stands where the file should go
    const auto removeFolder = qScopeGuard([] { QDir(path(u"consonan.fon"_s)).removeRecursively(); });
    TBrFonemsForm form;
    form.show();
    form.sgVowels->setItem(0, 0, new QTableWidgetItem(u"xx"_s));
    form.sgConsonants->setItem(0, 0, new QTableWidgetItem(u"b"_s));
    form.btOK->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, lx::ui::BoxKind::Error);
    EXPECT_TRUE(boxes.texts()[0].contains(u"consonan.fon"_s));
    EXPECT_TRUE(form.isVisible());
    // vowels.fon, written before the failure, keeps xx; userdef.fon, which this form did not
    // change, keeps its bytes.
    EXPECT_EQ(lines(u"vowels.fon"_s).value(0), u"xx"_s);
    EXPECT_EQ(bytes(u"userdef.fon"_s), user);
}

TEST_F(LetterLists, AListLongerThanTheProgramReadsIsRefused)
{
    lx::ui::ScriptedBoxes boxes;
    const QByteArray vowels = bytes(u"vowels.fon"_s);
    TBrFonemsForm form;
    form.show();
    // 30 groups of three letters make 1 + 30 x 4 = 121 characters, 31 make 125; 32 pass it.
    for (int row = 0; row < 30; ++row)
        form.sgUser->setItem(row, 0, new QTableWidgetItem(u"g%1"_s.arg(row + 10)));
    // 30 groups make 121 characters, within 125, so OK stores them with no box.
    form.btOK->click();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(lines(u"userdef.fon"_s).size(), 30);

    TBrFonemsForm again;
    again.show();
    // Two more groups make 32: 1 + 32 x 4 = 129, over 125, so the whole OK is refused and even the
    // changed vowels stay unwritten.
    again.sgUser->setItem(30, 0, new QTableWidgetItem(u"g40"_s));
    again.sgUser->setItem(31, 0, new QTableWidgetItem(u"g41"_s));
    again.sgVowels->setItem(0, 0, new QTableWidgetItem(u"xx"_s));
    again.btOK->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], u"De lijst Gebruiker is te lang: samen met een spatie tussen de lettergroepen mag hij "
                                "hoogstens 125 tekens hebben en nu zijn het er 129. Haal lettergroepen weg; er is niets "
                                "opgeslagen."_s);
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(lines(u"userdef.fon"_s).size(), 30);
    EXPECT_EQ(bytes(u"vowels.fon"_s), vowels);
}

// Two teachers with the letters open: OK writes only the lists she changed, so another teacher's
// change of a list since it was shown stays; her change of that same list is refused whole.
TEST_F(LetterLists, OKNeverWritesOverAListAnotherTeacherChangedSinceItWasShown)
{
    struct Case
    {
        const char *name;
        bool sameList; // she changes the list the other teacher changed
    };
    // Each case repeats the sequence with its own boxes and form; the files are restored at the
    // end of the loop because TearDown runs only once.
    for (const Case &c : {Case{"another list", false}, Case{"the same list", true}}) {
        SCOPED_TRACE(c.name);
        lx::ui::ScriptedBoxes boxes;
        const QByteArray user = bytes(u"userdef.fon"_s);
        TBrFonemsForm form;
        form.show();
        // others puts ij and ei before the vowels the form already shows.
        const QStringList others = QStringList{u"ij"_s, u"ei"_s} + lines(u"vowels.fon"_s);
        ASSERT_TRUE(lx::cp1252::writeLines(path(u"vowels.fon"_s), others)); // the other teacher's OK
        if (c.sameList)
            form.sgVowels->setItem(0, 0, new QTableWidgetItem(u"xx"_s));
        form.sgUser->setItem(0, 0, new QTableWidgetItem(u"sch"_s));
        form.btOK->click();
        // In both cases vowels.fon keeps the other teacher's list after the first OK.
        EXPECT_EQ(lines(u"vowels.fon"_s), others);
        if (!c.sameList) {
            EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(lines(u"userdef.fon"_s).value(0), u"sch"_s);
        } else {
            EXPECT_EQ(boxes.texts(), QStringList{u"Een andere gebruiker heeft de lijst Klinkers intussen gewijzigd; u "
                                                 u"ziet ze zoals ze nu is opgeslagen. Typ uw wijziging opnieuw. Er is "
                                                 u"niets opgeslagen."_s});
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(bytes(u"userdef.fon"_s), user); // nothing of hers is written
            // The grid has reloaded the stored list, so the second OK starts from the current
            // file.
            EXPECT_EQ(TBrFonemsForm::GridLines(*form.sgVowels), others);
            // Typed again over the list as it is now, it is stored.
            boxes.clear();
            form.sgVowels->setItem(0, 0, new QTableWidgetItem(u"xx"_s));
            form.btOK->click();
            EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
            // xx replaces ij, the first line, and ei and the rest stay as they were.
            EXPECT_EQ(lines(u"vowels.fon"_s), QStringList{u"xx"_s} + others.mid(1));
            EXPECT_EQ(lines(u"userdef.fon"_s).value(0), u"sch"_s);
        }
        // The next case starts from the school's own lists.
        for (int i = 0; i < kFiles.size(); ++i) {
            QFile file(path(kFiles[i]));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(saved[i]);
        }
    }
}

TEST_F(LetterLists, CancelAndAGroupTheFileCannotHoldWriteNothing)
{
    lx::ui::ScriptedBoxes boxes;
    const QList<QByteArray> before = {bytes(u"vowels.fon"_s), bytes(u"consonan.fon"_s), bytes(u"userdef.fon"_s)};
    // Compares all three files byte for byte with their contents before the test.
    const auto unchanged = [&] {
        return QList<QByteArray>{bytes(u"vowels.fon"_s), bytes(u"consonan.fon"_s), bytes(u"userdef.fon"_s)} == before;
    };
    {
        TBrFonemsForm form;
        form.sgVowels->setItem(0, 0, new QTableWidgetItem(u"xx"_s));
        // Cancel rejects the dialog and writes nothing, even with a changed cell.
        form.btCancel->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(unchanged());

    TBrFonemsForm form;
    form.show();
    form.sgVowels->setItem(0, 0, new QTableWidgetItem(u"xx"_s));
    // U+0142 has no byte in cp1252, so userdef.fon cannot hold it. The error names that file, and
    // unlike the unwritable-folder case, even vowels.fon stays unchanged.
    form.sgUser->setItem(0, 0, new QTableWidgetItem(u"\u0142"_s));
    form.btOK->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, lx::ui::BoxKind::Error);
    EXPECT_TRUE(boxes.texts()[0].contains(u"userdef.fon"_s));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(unchanged());
}

} // namespace
