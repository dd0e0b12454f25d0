/*
 * Exercises the word-list editor and its dialogs against the demo school. The tests cover find and
 * replace, storing the text in LISTS, syllable splitting and exceptions, marking a block, text
 * statistics, reading and writing cp1252 files, printing, and composing a list from a text file by
 * pattern. A modal dialog is answered by a handler armed with OnModal before the action that opens
 * it. Message boxes, file dialogs and printers are scripted or recorded, so no user is needed.
 * ComposeByPattern adds a temporary folder holding a text file and an empty file.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"
#include "tests/support/otheraccount.h"

#include "admin/compose/editor/dbeditor.h"
#include "admin/compose/editor/findreplace.h"
#include "admin/compose/editor/makelist.h"
#include "admin/compose/editor/statisticsdocument.h"
#include "admin/settings/syllableforms.h"
#include "foundation/language/syllables.h"
#include "platform/print/printers.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::TDBEditorForm;
using lx::admin::TMakeListForm;
using lx::admin::TNewSyllableForm;
using lx::admin::TStatisticsDocumentForm;
using lx::ui::Answer;

namespace {

class WordListEditor : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        AdminSchool::SetUp();
        // The splitting and exception tests need the syllable tables loaded and active.
        SetUpSyllables(ProductDir(), lx::db::TSession::Default());
        ASSERT_TRUE(Syllables().Active());
    }

    void select(TDBEditorForm &form, int start, int end)
    {
        // The anchor is placed at start and the cursor at end, so start equal to end leaves only a
        // caret. Positions count over the whole document, and each line break counts as one
        // character.
        QTextCursor cursor(form.Memo->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        form.Memo->setTextCursor(cursor);
    }
    QString selected(const TDBEditorForm &form) { return form.Memo->textCursor().selectedText(); }

    // The first word list of the demo school: its number and text.
    std::pair<int, QString> firstList()
    {
        auto lists = table(Aliases::Product, u"LISTS"_s);
        for (lists->First(); !lists->Eof(); lists->Next()) {
            // Only rows with Tag 0 are taken as lists; other tags are skipped. Without any, the
            // pair {0, ""} makes the caller's ASSERT_GT stop the test.
            if (lists->FieldByName(u"Tag"_s).AsInteger() == 0)
                return {lists->FieldByName(u"WordListNo"_s).AsInteger(), lists->FieldByName(u"Lines"_s).AsString()};
        }
        ADD_FAILURE() << "the demo school has no word list";
        return {0, {}};
    }
    QString listText(int wordListNo)
    {
        auto lists = table(Aliases::Product, u"LISTS"_s);
        EXPECT_TRUE(lists->Locate(u"WordListNo"_s, wordListNo));
        return lists->FieldByName(u"Lines"_s).AsString();
    }
    int syllableRows(const QString &word)
    {
        auto syllables = table(Aliases::Product, u"SYLLABLE"_s);
        // Scans the whole table, so a duplicate row would show as 2.
        int count = 0;
        for (syllables->First(); !syllables->Eof(); syllables->Next())
            count += syllables->FieldByName(u"TextStr"_s).AsString() == word ? 1 : 0;
        return count;
    }
};

TEST_F(WordListEditor, FindDialogSearchesDownAndUpAndSaysWhenNothingIsLeft)
{
    lx::ui::ScriptedBoxes boxes;
    TDBEditorForm form;
    form.SetLines({u"Kat en kat"_s, u"katten kat"_s});
    form.show();
    EXPECT_FALSE(form.actFindNext->isEnabled());
    form.actFind->trigger();
    EXPECT_TRUE(form.FindDialog->isVisible());
    EXPECT_TRUE(form.actFindNext->isEnabled());
    form.FindDialog->edFind->setText(u"kat"_s);
    form.FindDialog->cbWholeWord->setChecked(true);
    select(form, 0, 0);
    form.FindDialog->btFindNext->click();
    EXPECT_EQ(form.Memo->textCursor().selectionStart(), 0);
    form.actFindNext->trigger(); // F3
    // Whole word and any case: "Kat" at 0, then "kat" at 7. The second line starts at 11 (10
    // characters plus a break).
    EXPECT_EQ(form.Memo->textCursor().selectionStart(), 7);
    form.actFindNext->trigger(); // "katten" is no whole word
    // "katten" at 11 is passed over; its "kat" at 11 + 7 = 18 is found.
    EXPECT_EQ(form.Memo->textCursor().selectionStart(), 18);
    EXPECT_TRUE(boxes.shown().empty());
    form.actFindNext->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, lx::ui::BoxKind::Plain);
    EXPECT_EQ(boxes.shown()[0].text, u"Ik heb \"kat\" niet gevonden."_s);
    EXPECT_EQ(form.Memo->textCursor().selectionStart(), 18); // the selection stays

    form.FindDialog->rbUp->setChecked(true);
    form.FindDialog->cbMatchCase->setChecked(true);
    form.actFindNext->trigger();
    // Searching up with case on, from 18: the lowercase "kat" at 7 is found.
    EXPECT_EQ(form.Memo->textCursor().selectionStart(), 7);
    form.actFindNext->trigger(); // "Kat" has another case
    EXPECT_EQ(boxes.shown().size(), 2u);
}

TEST_F(WordListEditor, ReplaceDialogReplacesOneOrAllAndNeverLoops)
{
    lx::ui::ScriptedBoxes boxes;
    TDBEditorForm form;
    form.SetLines({u"kat mat"_s, u"kat"_s});
    form.show();
    form.actReplace->trigger();
    ASSERT_TRUE(form.ReplaceDialog->isVisible());
    form.ReplaceDialog->edFind->setText(u"kat"_s);
    form.ReplaceDialog->edReplace->setText(u"kater"_s);
    select(form, 0, 0);
    // The selection is empty, so there is nothing to replace yet.
    form.ReplaceDialog->btReplace->click(); // selects the first one only
    EXPECT_EQ(form.Lines(), (QStringList{u"kat mat"_s, u"kat"_s}));
    EXPECT_EQ(selected(form), u"kat"_s);
    form.ReplaceDialog->btReplace->click(); // replaces it and selects the next
    EXPECT_EQ(form.Lines(), (QStringList{u"kater mat"_s, u"kat"_s}));
    // "kater mat" is 9 characters plus a break, so the second line's "kat" starts at 10.
    EXPECT_EQ(form.Memo->textCursor().selectionStart(), 10);
    form.ReplaceDialog->btReplace->click(); // the last one: nothing after it
    // The selected match is replaced, the search finds no further match, and one box says so.
    EXPECT_EQ(form.Lines(), (QStringList{u"kater mat"_s, u"kater"_s}));
    EXPECT_EQ(boxes.texts(), QStringList{u"Ik heb \"kat\" niet gevonden."_s});

    // The replacement holds the searched text: replace all goes over each one once.
    boxes.clear();
    form.SetLines({u"a aa"_s, u"ba"_s});
    select(form, 0, 0);
    form.ReplaceDialog->edFind->setText(u"a"_s);
    form.ReplaceDialog->edReplace->setText(u"aA"_s);
    form.ReplaceDialog->btReplaceAll->click();
    // Each "a" becomes "aA" once, and the search goes on after the inserted text, so "aa" gives
    // "aAaA" and not an endless loop.
    EXPECT_EQ(form.Lines(), (QStringList{u"aA aAaA"_s, u"baA"_s}));
    EXPECT_TRUE(boxes.shown().empty());
    // One undo step takes the whole replacement back.
    form.Memo->undo();
    EXPECT_EQ(form.Lines(), (QStringList{u"a aa"_s, u"ba"_s}));
}

TEST_F(WordListEditor, OkStoresTheTextAndCancelLeavesTheListAsItWas)
{
    const auto [listNo, original] = firstList();
    ASSERT_GT(listNo, 0);
    auto onDBEditorForm = lx::test::OnModal<TDBEditorForm>([&](TDBEditorForm *form) {
        EXPECT_FALSE(form->windowTitle().isEmpty());
        EXPECT_EQ(form->FieldText(), original);
        form->actNew->trigger();
        EXPECT_TRUE(form->Lines().isEmpty());
        form->btCancel->click();
    });
    // Cancel makes EditWordList return false. actNew emptied only the editor, not the stored list.
    EXPECT_FALSE(lx::admin::EditWordList(listNo));
    EXPECT_EQ(listText(listNo), original);

    auto onDBEditorForm2 = lx::test::OnModal<TDBEditorForm>([](TDBEditorForm *form) {
        form->SetLines({u"boom roos"_s, u"vis"_s});
        form->btOK->click();
    });
    EXPECT_TRUE(lx::admin::EditWordList(listNo));
    // Lines are stored joined by CR LF, with none after the last line.
    EXPECT_EQ(listText(listNo), u"boom roos\r\nvis"_s);

    auto onDBEditorForm3 = lx::test::OnModal<TDBEditorForm>([&](TDBEditorForm *form) {
        form->SetFieldText(original);
        form->btOK->click();
    });
    EXPECT_TRUE(lx::admin::EditWordList(listNo));
    EXPECT_EQ(listText(listNo), original);
    // No list has number -5, so nothing is edited.
    EXPECT_FALSE(lx::admin::EditWordList(-5));
}

TEST_F(WordListEditor, SplittingUsesStoredSplitsAndTheRuleAndCanBeUndone)
{
    TDBEditorForm form;
    form.SetLines({u"abrikoos lopen_en kin-de-ren"_s, u"[de] bioscoop."_s});
    form.actSplit->trigger();
    const QStringList split = {u"a-bri-koos lo-pen_en kin-de-ren"_s, u"[de] bi-o-scoop."_s};
    // Bracketed words are left alone, and a word already holding hyphens keeps them. Only the part
    // of "lopen_en" before the underscore is split, and the full stop stays.
    EXPECT_EQ(form.Lines(), split);
    form.actSplit->trigger();
    // Splitting a second time changes nothing.
    EXPECT_EQ(form.Lines(), split);
    form.actRemoveSplit->trigger();
    // Removing splits takes out every hyphen, including those that "kinderen" had before any
    // splitting.
    EXPECT_EQ(form.Lines(), (QStringList{u"abrikoos lopen_en kinderen"_s, u"[de] bioscoop."_s}));
}

TEST_F(WordListEditor, SplittingWithoutAnyStoredSplitsKeepsEveryWord)
{
    // A school whose syllable table is missing: the rule still splits, nothing is emptied.
    Syllables().Close();
    TDBEditorForm form;
    form.SetLines({u"kinderen bomen"_s});
    form.actSplit->trigger();
    EXPECT_EQ(form.Lines(), QStringList{u"kin-de-ren bo-men"_s});
}

TEST_F(WordListEditor, MarkingEnclosesTheSelectionOrRefusesABigBlock)
{
    lx::ui::ScriptedBoxes boxes;
    TDBEditorForm form;
    form.SetLines({u"de [kat] zit"_s});
    form.show();
    select(form, 0, 0);
    EXPECT_FALSE(form.actMark->isEnabled());
    select(form, 0, 8);
    // Marking needs a selection; a caret alone keeps the action disabled.
    EXPECT_TRUE(form.actMark->isEnabled());
    form.actMark->trigger();
    // The selection 0 to 8 covers "de [kat]". The old brackets are dropped and the whole selection
    // is enclosed.
    EXPECT_EQ(form.Lines(), QStringList{u"[de kat] zit"_s});

    form.SetLines({QString(300, u'a')});
    select(form, 0, 300);
    form.actMark->trigger();
    // A 300-character block is refused with a box and the text stays as it was.
    EXPECT_EQ(boxes.texts(), QStringList{u"Het geselecteerde blok is te groot."_s});
    EXPECT_EQ(form.Lines(), QStringList{QString(300, u'a')});
}

TEST_F(WordListEditor, ASelectionBecomesASyllableExceptionOnce)
{
    lx::ui::ScriptedBoxes boxes;
    TDBEditorForm form;
    form.SetLines({u"de o-ver-al zit"_s});
    form.show();
    // Positions 3 to 11 cover "o-ver-al". The dialog shows the word without hyphens and the split
    // with them.
    select(form, 3, 11);
    const auto addOnce = [&] {
        auto onNewSyllableForm = lx::test::OnModal<TNewSyllableForm>([](TNewSyllableForm *dialog) {
            EXPECT_EQ(dialog->windowTitle(), u"Nieuwe lettergreepverdeling"_s);
            EXPECT_EQ(dialog->edWord->text(), u"overal"_s);
            EXPECT_EQ(dialog->edSyllables->text(), u"o-ver-al"_s);
            dialog->btOK->click();
        });
        form.actPopupNewSyllable->trigger();
    };
    addOnce();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(syllableRows(u"overal"_s), 1);
    // The new row is used at once, without reloading the syllables.
    EXPECT_EQ(Syllables().Split(u"overal"_s), u"o-ver-al"_s); // in force at once

    addOnce();
    // Adding the same word again gives one box and no second row.
    EXPECT_EQ(boxes.texts(), QStringList{u"Problemen bij het invoeren van \"overal\""_s});
    EXPECT_EQ(syllableRows(u"overal"_s), 1);

    auto onNewSyllableForm2 = lx::test::OnModal<TNewSyllableForm>([](TNewSyllableForm *dialog) {
        dialog->edWord->setText(u"avond"_s);
        dialog->btCancel->click();
    });
    form.actNewSplit->trigger();
    // Cancel stores nothing, even after a word was typed in.
    EXPECT_EQ(syllableRows(u"avond"_s), 0);
}

TEST_F(WordListEditor, StatisticsWindowShowsTheCountsOfTheText)
{
    TDBEditorForm form;
    form.SetLines({u"Ja... Nee!?"_s, u"12 appels."_s});
    auto onStatisticsDocumentForm = lx::test::OnModal<TStatisticsDocumentForm>([](TStatisticsDocumentForm *window) {
        EXPECT_EQ(window->windowTitle(), u"Statistiek document"_s);
        EXPECT_EQ(window->lbSentences->text(), u"3"_s);
        EXPECT_EQ(window->lbWords->text(), u"3"_s);
        EXPECT_EQ(window->lbSyllables->text(), u"4"_s);
        EXPECT_EQ(window->lbCharacters->text(), u"19"_s);
        // The 19 characters are those other than spaces: 5 + 5 + 2 + 7. Three words are counted,
        // so "12" is not a word. Syllables are 1 + 1 + 2 for Ja, Nee and ap-pels. The ratios use a
        // decimal comma: 3/3 gives "1,0" and 4/3 gives "1,3".
        EXPECT_EQ(window->lbWordsPerSentence->text(), u"1,0"_s);
        EXPECT_EQ(window->lbSyllablesPerWord->text(), u"1,3"_s);
        // 195 - 4/3 x 200/3 - 2 = 104.1
        EXPECT_EQ(window->lbIndex->text(), u"104"_s);
        EXPECT_EQ(window->lbAvi->text(), u"4"_s);
        window->findChild<QPushButton *>(u"btOK"_s)->click();
    });
    form.actStatistics->trigger();

    TStatisticsDocumentForm empty;
    empty.SetLines({});
    // Without words the ratios show "0", and the index and level show "-".
    EXPECT_EQ(empty.lbIndex->text(), u"-"_s);
    EXPECT_EQ(empty.lbAvi->text(), u"-"_s);
    EXPECT_EQ(empty.lbWordsPerSentence->text(), u"0"_s);
    EXPECT_EQ(empty.lbCharacters->text(), u"0"_s);
}

TEST_F(WordListEditor, FilesAreReadAndWrittenAsWindowsTextWithCrLf)
{
    lx::ui::ScriptedFileDialogs dialogs;
    lx::ui::ScriptedBoxes boxes;
    QTemporaryDir dir;
    TDBEditorForm form;

    // Saving an empty text writes no file; saving before any file was opened asks for a name.
    const QString empty = dir.filePath(u"leeg.txt"_s);
    dialogs.queue(empty);
    form.actSave->trigger();
    // The dialog starts in the main folder, yet the empty text writes no file.
    EXPECT_EQ(dialogs.lastStartFolder(), XDos::MainDir());
    EXPECT_FALSE(QFile::exists(empty));

    const QString path = dir.filePath(u"lijst.txt"_s);
    form.SetLines({u"één twee"_s, u"drie"_s});
    dialogs.queue(path);
    form.actSave->trigger();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file is written in cp1252, one byte per character, with CR LF after every line including
    // the last.
    EXPECT_EQ(written.readAll(), QByteArray("\xE9\xE9n twee\r\ndrie\r\n"));
    written.close();
    // The chosen path is remembered, so the next save goes to it without a dialog.
    EXPECT_EQ(form.FileName(), path);

    form.SetLines({u"vier"_s});
    form.actSave->trigger(); // to the same file, no dialog
    QStringList lines;
    ASSERT_TRUE(lx::cp1252::readLines(path, lines));
    EXPECT_EQ(lines, QStringList{u"vier"_s});

    // A text the file cannot hold is refused and the file stays.
    form.SetLines({u"\u0141\u00F3d\u017A"_s});
    form.actSave->trigger();
    // These characters have no cp1252 code, so an error box is shown. The file keeps the previous
    // text, as the read below checks.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, lx::ui::BoxKind::Error);
    ASSERT_TRUE(lx::cp1252::readLines(path, lines));
    EXPECT_EQ(lines, QStringList{u"vier"_s});

    ASSERT_TRUE(lx::cp1252::writeLines(path, {u"café"_s, u"thee"_s}));
    form.actNew->trigger();
    dialogs.queue(path);
    form.actOpen->trigger();
    EXPECT_EQ(form.Lines(), (QStringList{u"café"_s, u"thee"_s}));
    // actNew dropped the remembered file, so the open dialog starts in the main folder again.
    EXPECT_EQ(dialogs.lastStartFolder(), XDos::MainDir()); // "Nieuw" forgot the earlier file

    // A file that cannot be read leaves the text as it was.
    dialogs.queue(dir.filePath(u"weg.txt"_s));
    form.actOpen->trigger();
    EXPECT_EQ(form.Lines(), (QStringList{u"café"_s, u"thee"_s}));
    // A missing file gives a second box and leaves the loaded lines as they were.
    EXPECT_EQ(boxes.shown().size(), 2u);
}

// "Opslaan als" over a word list the teacher may write, in a folder she may not: written in place,
// kept from other accounts. A file she may not write is said once, in Dutch.
TEST_F(WordListEditor, SavesOverHerFileInAFolderSheMayNotWrite)
{
    lx::ui::ScriptedFileDialogs dialogs;
    lx::ui::ScriptedBoxes boxes;
    QTemporaryDir dir;
    // The folder is owned by account 0 with mode 0755, so the teacher cannot create files in it.
    ASSERT_TRUE(lx::test::SetOwnerAndMode(dir.path(), 0, 0, 0755));
    const QString hers = dir.filePath(u"woorden.txt"_s);
    const QString school = dir.filePath(u"school.txt"_s);
    ASSERT_TRUE(lx::cp1252::writeLines(hers, {u"oud"_s}));
    ASSERT_TRUE(lx::cp1252::writeLines(school, {u"oud"_s}));
    // Her file is hers and writable; the school file belongs to account 0 and she may only read
    // it.
    ASSERT_TRUE(lx::test::SetOwnerAndMode(hers, lx::test::TeacherAccount, lx::test::SchoolGroup, 0644));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(school, 0, 0, 0644));
    TDBEditorForm form;
    form.SetLines({u"één"_s, u"twee"_s});
    {
        // Both saves run under the teacher's account and stop when this scope ends.
        lx::test::AsAccount teacher(lx::test::TeacherAccount);
        ASSERT_TRUE(teacher.Active());
        dialogs.queue(hers);
        form.actSaveAs->trigger();
        dialogs.queue(school);
        form.actSaveAs->trigger();
    }
    QStringList lines;
    ASSERT_TRUE(lx::cp1252::readLines(hers, lines));
    EXPECT_EQ(lines, (QStringList{u"één"_s, u"twee"_s}));
    EXPECT_EQ(lx::test::ModeOf(hers), mode_t(0640)); // as every file of the school's: not for other accounts
    ASSERT_TRUE(lx::cp1252::readLines(school, lines));
    EXPECT_EQ(lines, QStringList{u"oud"_s});
    EXPECT_EQ(boxes.texts(), QStringList{u"Ik kan het bestand \"%1\" niet schrijven (geen toestemming om daar te schrijven)."_s
                                             .arg(QDir::toNativeSeparators(school))});
    // Only the two files are there, hidden files included, so a save leaves no extra file in the
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{u"school.txt"_s, u"woorden.txt"_s}));
}

TEST_F(WordListEditor, PrintingIsOneJobTitledWithTheCaptionWithoutADialog)
{
    lx::print::ImagePrinters printers;
    TDBEditorForm form;
    form.setWindowTitle(u"Open lettergrepen"_s);
    // With no text, no print job is started.
    form.actPrint->trigger(); // no text: no job
    EXPECT_EQ(printers.jobsAsked(), 0);
    QStringList lines;
    for (int i = 0; i < 120; ++i)
        lines << u"bomen ramen koken lezen %1"_s.arg(i);
    form.SetLines(lines);
    form.actPrint->trigger();
    EXPECT_EQ(printers.dialogsShown(), 0);
    ASSERT_EQ(printers.jobs().size(), 1u);
    EXPECT_EQ(printers.jobs()[0].title, u"Open lettergrepen"_s);
    EXPECT_TRUE(printers.jobs()[0].finished);
    // There is no dialog, the job takes the window title, and 120 lines make at least two pages.
    EXPECT_GE(printers.jobs()[0].pages.size(), 2u); // 120 lines do not fit one page
}

// ---- composing by pattern ------------------------------------------------------------------

class ComposeByPattern : public WordListEditor
{
protected:
    void SetUp() override
    {
        WordListEditor::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The file has 9 words, with "de_bomen" counted as one. Six of them end in "en"; De, naar
        // and Zij do not.
        ASSERT_TRUE(lx::cp1252::writeLines(dir.filePath(u"tekst.txt"_s),
                                           {u"De kinderen lopen naar de_bomen."_s, u"Zij zingen, en lachen."_s}));
        ASSERT_TRUE(lx::cp1252::writeLines(dir.filePath(u"leeg.txt"_s), {}));
    }
    QTemporaryDir dir;
};

TEST_F(ComposeByPattern, TheStartNeedsAnExistingFileAndAPattern)
{
    TMakeListForm form;
    EXPECT_EQ(form.Folder(), XDos::MainDir());
    EXPECT_EQ(form.edFileName->text(), u"*.txt"_s);
    EXPECT_FALSE(form.btImport->isEnabled());
    form.SetFolder(dir.path());
    EXPECT_EQ(form.lbFiles->count(), 2);
    form.edPattern->setText(u"*en"_s);
    // Import needs an existing file without a wildcard and a non-empty pattern. Each missing piece
    // keeps the button disabled.
    EXPECT_FALSE(form.btImport->isEnabled()); // "*.txt" has a wildcard
    form.edFileName->setText(u"weg.txt"_s);
    EXPECT_FALSE(form.btImport->isEnabled());
    // The list holds the temporary folder's two .txt files, and row 1 is tekst.txt.
    form.lbFiles->setCurrentRow(1); // choosing in the list fills the name
    EXPECT_EQ(form.edFileName->text(), u"tekst.txt"_s);
    EXPECT_TRUE(form.btImport->isEnabled());
    form.edPattern->clear();
    EXPECT_FALSE(form.btImport->isEnabled());
}

TEST_F(ComposeByPattern, MatchingWordsAreAddedToTheLastLineEachTime)
{
    lx::ui::ScriptedBoxes boxes;
    TDBEditorForm editor;
    editor.SetLines({u"boom"_s, u"roos "_s});
    auto onMakeListForm = lx::test::OnModal<TMakeListForm>([&](TMakeListForm *form) {
        EXPECT_EQ(form->windowTitle(), u"Samenstellen woordenlijst"_s);
        form->SetFolder(dir.path());
        form->edFileName->setText(u"tekst.txt"_s);
        form->edPattern->setText(u"*en"_s);
        form->btImport->click();
        form->btImport->click();
        form->btClose->click();
    });
    editor.actCompose->trigger();
    EXPECT_EQ(boxes.texts(), (QStringList{u"Ik heb 9 vergeleken en 6 woorden gevonden."_s,
                                          u"Ik heb 9 vergeleken en 6 woorden gevonden."_s}));
    const QString found = u"kinderen lopen de_bomen zingen en lachen "_s;
    // Each import appends the 6 matches to the last line, each followed by a space. Punctuation is
    // stripped, so "zingen," becomes "zingen".
    EXPECT_EQ(editor.Lines(), (QStringList{u"boom"_s, u"roos "_s + found + found}));
    QStringList sorted;
    // A sorted word list is left in temp.txt under the temporary path.
    ASSERT_TRUE(lx::cp1252::readLines(XDos::GetTempPathName() + u"/temp.txt"_s, sorted));
    EXPECT_EQ(sorted, (QStringList{u"de"_s, u"en"_s, u"kinderen"_s, u"lachen"_s, u"lopen"_s, u"zingen"_s}));
}

TEST_F(ComposeByPattern, ExclusiveTakesTheOthersAndAnEmptyFileFindsNothing)
{
    lx::ui::ScriptedBoxes boxes;
    QStringList lines;
    lx::admin::TComposeOutcome outcome = lx::admin::ComposeByPattern(dir.filePath(u"tekst.txt"_s), u"*"_s, true, lines);
    EXPECT_EQ(outcome.Compared, 9);
    EXPECT_EQ(outcome.Found, 0);
    // With exclusive, "*" takes nothing, and the empty list still gets one empty last line.
    EXPECT_EQ(lines, QStringList{QString()});

    outcome = lx::admin::ComposeByPattern(dir.filePath(u"tekst.txt"_s), u"*en"_s, true, lines);
    EXPECT_EQ(outcome.Found, 3);
    // Exclusive "*en" takes the 3 other words (De, naar, Zij), appended to that empty line.
    EXPECT_EQ(lines, QStringList{u"De naar Zij "_s});

    lines.clear();
    outcome = lx::admin::ComposeByPattern(dir.filePath(u"leeg.txt"_s), u"*"_s, false, lines);
    // An empty file compares nothing, and lines still get one empty line.
    EXPECT_EQ(outcome.Compared, 0);
    EXPECT_EQ(outcome.Found, 0);
    EXPECT_EQ(lines, QStringList{QString()});

    // A missing file is reported by throwing UserError, not by the returned counts.
    EXPECT_THROW(lx::admin::ComposeByPattern(dir.filePath(u"weg.txt"_s), u"*"_s, false, lines), lx::ui::UserError);
}

} // namespace
