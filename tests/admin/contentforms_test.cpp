/*
 * Exercises the content-editing windows of the admin program through their Qt widgets: the
 * exercise and word-list folders, the windows listing their rows, the pickers for lists, exercises
 * and screens, and the text editor. Each test runs against the product database from the
 * AdminSchool fixture. It builds its own folders with addRows, whose keys come from one shared
 * counter. ScriptedBoxes and ScriptedFileDialogs stand in for the user's answers and record the
 * texts shown. Modal windows are handled by OnModal callbacks, which run only after the click that
 * opens them has returned. The checks then read the stored table rows, the remembered CFG fields
 * and the box texts.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"

#include "admin/compose/brexercisemaps.h"
#include "admin/compose/brexercises.h"
#include "admin/compose/brwordlistmaps.h"
#include "admin/compose/brwordlists.h"
#include "admin/compose/contenttables.h"
#include "admin/compose/editor/dbeditor.h"
#include "admin/compose/pickexercise.h"
#include "admin/compose/picklist.h"
#include "admin/compose/pickpage.h"
#include "foundation/levels/levellist.h"
#include "foundation/levels/levellistfile.h"
#include "platform/db/tablemodel.h"
#include "platform/text/cp1252.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// gtest calls these overloads when it prints a failing QString or QStringList: text is shown in
// quotes, and a list in brackets with its items joined by " / ".
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
static void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(u" / "_s).toStdString() << ']';
}
using lx::db::TTable;
using namespace lx::admin;

namespace {

// Fixture helpers that create and look up product rows and type into a grid's Name cell the way a
// user would.
class ContentForms : public lx::test::AdminSchool
{
protected:
    // The demo school's exercise folder and its word-list folder.
    int demoFolder()
    {
        // EXPECT_TRUE rather than ASSERT_TRUE: a failed Locate is reported, but the key is still
        // read from whatever record is current.
        auto emaps = table(Aliases::Product, u"EMAPS"_s);
        EXPECT_TRUE(emaps->Locate(u"Name"_s, u"Spelling groep 4 tot 6"_s));
        return emaps->FieldByName(u"ExerciseMapNo"_s).AsInteger();
    }
    int demoListFolder()
    {
        auto lmaps = table(Aliases::Product, u"LMAPS"_s);
        EXPECT_TRUE(lmaps->Locate(u"Name"_s, u"Demo: spelling groep 4 tot 6"_s));
        return lmaps->FieldByName(u"WordListMapNo"_s).AsInteger();
    }
    // A folder of its own: name, then rows of (tag, name) in this order; exercises numbered.
    int addRows(const QString &folderTable, const QString &folderKey, const QString &rowTable, const QString &rowKey,
                const QString &name, const QList<std::pair<int, QString>> &rows)
    {
        auto folders = table(Aliases::Product, folderTable);
        // The folder key and its OrderNo both come from m_next, as do each row's key and OrderNo,
        // so every value is fresh and rows sort in the order given.
        const int folder = m_next++;
        folders->Append();
        folders->FieldByName(folderKey).SetAsInteger(folder);
        folders->FieldByName(u"OrderNo"_s).SetAsInteger(m_next++);
        folders->FieldByName(u"Name"_s).SetAsString(name);
        folders->Post();
        auto t = table(Aliases::Product, rowTable);
        int page = 1;
        for (const auto &[tag, rowName] : rows) {
            t->Append();
            // Only plain exercises (tag 0) get a Page, counted from 1; headings get none. For
            // example {2 "Kop"}, {1 "Subkop"}, {0 "Een"}, {0 "Twee"} gives Een page 1 and Twee
            // page 2.
            if (rowTable == u"Exer"_s && tag == 0)
                t->FieldByName(u"Page"_s).SetAsInteger(page++);
            t->FieldByName(rowKey).SetAsInteger(m_next++);
            t->FieldByName(folderKey).SetAsInteger(folder);
            t->FieldByName(u"OrderNo"_s).SetAsInteger(m_next++);
            t->FieldByName(u"Tag"_s).SetAsInteger(tag);
            t->FieldByName(u"Name"_s).SetAsString(rowName);
            t->Post();
        }
        return folder;
    }
    int keyOf(const QString &tableName, const QString &key, const QString &name)
    {
        auto t = table(Aliases::Product, tableName);
        // The streamed name tells which lookup failed when several tests call this.
        EXPECT_TRUE(t->Locate(u"Name"_s, name)) << name.toStdString();
        return t->FieldByName(key).AsInteger();
    }
    void typeName(QTableView *grid, int row, const QString &name)
    {
        // The Name column's position is asked of the model, so the helper keeps working if the
        // grid's column order changes.
        const int column = qobject_cast<lx::db::TTableModel *>(grid->model())->columnOfField(u"Name"_s);
        const QModelIndex cell = grid->model()->index(row, column);
        grid->setCurrentIndex(cell);
        // edit() opens the delegate's line editor inside the viewport; Return commits it, as a
        // typed name would be.
        grid->edit(cell);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        // ASSERT_TRUE here returns only from this helper; the calling test carries on.
        ASSERT_TRUE(editor);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // Static, so it is shared by every test of the fixture; keys made by one test are not reused
    // by a later test in the same run.
    static inline int m_next = 9200000;
};

TEST_F(ContentForms, AnExerciseNeedsAListAndAScreenOnceItIsNamed)
{
    // One heading (tag 2) followed by one exercise, which gets page 1.
    const int folder = addRows(u"EMAPS"_s, u"ExerciseMapNo"_s, u"Exer"_s, u"ExerciseNo"_s, u"Eigen map"_s,
                               {{2, u"Groep 7"_s}, {0, u"Bestaand"_s}});
    lx::ui::ScriptedBoxes boxes;
    TBrExercisesForm form(folder, u"Eigen map"_s);
    form.show();
    EXPECT_EQ(form.windowTitle(), u"Oefeningenmap 'Eigen map'"_s);
    form.grid->selectRow(0);
    // With row 0 selected, the new exercise is inserted above it, so it becomes record 1 of 3.
    form.InsertRow(int(content::InsertKind::Item));
    ASSERT_EQ(form.grid->model()->rowCount(), 3);
    EXPECT_EQ(form.Rows().RecNo(), 1);
    EXPECT_EQ(form.Rows().FieldByName(u"Name"_s).AsString(), u"Nieuwe oefening"_s);
    // Inserting an unnamed exercise raises no box; the checks below start only once the row has a
    // name.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();

    typeName(form.grid, 0, u"Mijn oefening"_s);
    // A named exercise without a word list cannot be left by moving down.
    QTest::mouseClick(form.btDown, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(),
              QStringList{u"Kies een woordenlijst. Klik op de zaklantaarn om een lijst uit te kiezen."_s});
    // Clicking another row is refused the same way; the row being edited stays selected.
    boxes.clear();
    form.grid->selectRow(2);
    EXPECT_EQ(boxes.texts(),
              QStringList{u"Kies een woordenlijst. Klik op de zaklantaarn om een lijst uit te kiezen."_s});
    // The return to row 0 may come after selectRow has returned, so the test polls for up to five
    // seconds instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.grid->currentIndex().row() == 0; }, 5000));
    EXPECT_EQ(form.Rows().FieldByName(u"Name"_s).AsString(), u"Mijn oefening"_s);
    boxes.clear();
    auto onPickListForm = lx::test::OnModal<TPickListForm>([this](TPickListForm *picker) {
        // The callback runs inside the modal loop: it points the picker at the demo list folder
        // and picks its third row.
        picker->SetWordListMapNo(demoListFolder());
        picker->grLists->selectRow(2);
        picker->findChild<QPushButton *>(u"btOK"_s)->click();
    });
    QTest::mouseClick(form.btWordList, Qt::LeftButton);
    ASSERT_TRUE(onPickListForm.Wait()); // the form opens once the click is over
    EXPECT_FALSE(form.memoWordList->toPlainText().isEmpty());
    boxes.clear();
    QTest::mouseClick(form.btDown, Qt::LeftButton);
    // With a list chosen, leaving the row is still refused, now for want of a screen.
    EXPECT_EQ(boxes.texts(), QStringList{u"Kies een oefening. Klik op de zaklantaarn om een oefening te kiezen"_s});
    auto onPickPageForm = lx::test::OnModal<TPickPageForm>([](TPickPageForm *picker) {
        // Kind 2 starts on screen 5, which the next check expects to be stored.
        picker->SelectKind(2);
        picker->findChild<QPushButton *>(u"btOK"_s)->click();
    });
    QTest::mouseClick(form.btPage, Qt::LeftButton);
    ASSERT_TRUE(onPickPageForm.Wait()); // the form opens once the click is over
    EXPECT_EQ(form.Rows().FieldByName(u"ExercisePageNo"_s).AsInteger(), 5);
    EXPECT_TRUE(form.cbUseVoice->isEnabled());
    QTest::mouseClick(form.btName, Qt::LeftButton);
    // btName builds the name from the chosen list and screen.
    EXPECT_EQ(form.Rows().FieldByName(u"Name"_s).AsString(), u"Eindigt op d of t: Letterrooster"_s);
    boxes.clear();
    QTest::mouseClick(form.btClose, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_FALSE(form.isVisible());

    // Closing numbered the items in their new order and wrote the level-list template.
    QString text;
    ASSERT_TRUE(lx::levels::ReadLevelListTemplate(ProductDir(), folder, text));
    const QStringList lines = text.split(u"\r\n"_s, Qt::SkipEmptyParts);
    // One line per row, heading included. The new exercise comes first as item 1, the heading
    // carries 0, and Bestaand, which was page 1, is now item 2.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(u"|Eindigt op d of t: Letterrooster|0|1|0|"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u"|Groep 7|2|0|0|"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(u"|Bestaand|0|2|0|"_s)) << lines[2].toStdString();
    // The list folder and the screen picked last are remembered in CFG for the next pick.
    EXPECT_EQ(CFG.LastWordListMap, demoListFolder());
    EXPECT_EQ(CFG.LastExercisePage, 5);
}

TEST_F(ContentForms, WindowsReturnToTheirLastRowAndKeepTheDescription)
{
    const int folder = addRows(u"EMAPS"_s, u"ExerciseMapNo"_s, u"Exer"_s, u"ExerciseNo"_s, u"Terugkeer"_s,
                               {{0, u"Eerste"_s}, {0, u"Tweede"_s}, {0, u"Derde"_s}});
    const int other = addRows(u"EMAPS"_s, u"ExerciseMapNo"_s, u"Exer"_s, u"ExerciseNo"_s, u"Andere"_s,
                              {{0, u"Alpha"_s}, {0, u"Beta"_s}});
    lx::ui::ScriptedBoxes boxes;
    {
        TBrExercisesForm form(folder, u"Terugkeer"_s);
        form.show();
        // Closing on row 2 records that row for this folder.
        form.grid->selectRow(2);
        form.btClose->click();
    }
    {
        TBrExercisesForm again(folder, u"Terugkeer"_s);
        again.show();
        // Reopening the same folder lands on Derde again.
        EXPECT_EQ(again.Rows().FieldByName(u"Name"_s).AsString(), u"Derde"_s);
    }
    {
        TBrExercisesForm elsewhere(other, u"Andere"_s);
        elsewhere.show();
        // A folder with no remembered row opens on its first row.
        EXPECT_EQ(elsewhere.Rows().FieldByName(u"Name"_s).AsString(), u"Alpha"_s);
    }
    // CFG.LastExerciseMap selects the row the folders window opens on.
    CFG.LastExerciseMap = folder;
    {
        TBrExerciseMapsForm folders;
        folders.show();
        EXPECT_EQ(folders.Rows().FieldByName(u"ExerciseMapNo"_s).AsInteger(), folder);
        folders.memoDescription->setPlainText(u"Voor groep 5, na de kerst."_s);
        // RecNo counts from 1 and grid rows from 0, hence the minus one.
        typeName(folders.grid, folders.Rows().RecNo() - 1, u"Terugkeer @ groep 5"_s);
        folders.btClose->click();
    }
    // The rename and the description are stored on close without any box.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    auto emaps = table(Aliases::Product, u"EMAPS"_s);
    ASSERT_TRUE(emaps->Locate(u"ExerciseMapNo"_s, folder));
    EXPECT_EQ(emaps->FieldByName(u"Name"_s).AsString(), u"Terugkeer @ groep 5"_s);
    EXPECT_EQ(emaps->FieldByName(u"Memo"_s).AsString(), u"Voor groep 5, na de kerst."_s);
    EXPECT_EQ(CFG.LastExerciseMap, folder);
}

TEST_F(ContentForms, DeletingRowsAsksByKindAndFindPageGoesToTheItem)
{
    const int folder = addRows(u"EMAPS"_s, u"ExerciseMapNo"_s, u"Exer"_s, u"ExerciseNo"_s, u"Te wissen"_s,
                               {{2, u"Kop"_s}, {1, u"Subkop"_s}, {0, u"Een"_s}, {0, u"Twee"_s}});
    lx::ui::ScriptedBoxes boxes;
    TBrExercisesForm form(folder, u"Te wissen"_s);
    form.show();
    // FindPage looks up the exercise whose Page equals the argument: Twee was given page 2 by
    // addRows.
    EXPECT_TRUE(form.FindPage(2));
    EXPECT_EQ(form.Rows().FieldByName(u"Name"_s).AsString(), u"Twee"_s);
    // A page with no exercise returns false and leaves the current record where it was.
    EXPECT_FALSE(form.FindPage(7));
    EXPECT_EQ(form.Rows().FieldByName(u"Name"_s).AsString(), u"Twee"_s);

    struct Case { int row; const char16_t *question; lx::ui::Answer answer; int left; };
    // The question depends on the row's kind. Row 0 is the heading Kop and is refused, leaving 4
    // rows. Row 1 is Subkop and is accepted, leaving 3. Row 1 is then the exercise Een, leaving 2.
    const Case cases[] = {{0, u"Deze kop verwijderen?", lx::ui::Answer::No, 4},
                          {1, u"Deze kop verwijderen?", lx::ui::Answer::Yes, 3},
                          {1, u"Deze oefening verwijderen?", lx::ui::Answer::Yes, 2}};
    for (const Case &c : cases) {
        boxes.clear();
        boxes.queue(c.answer);
        form.grid->selectRow(c.row);
        QTest::mouseClick(form.btDelete, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf16(c.question)});
        EXPECT_EQ(form.Rows().RecordCount(), c.left);
    }
    // "Naa&m" leaves a heading alone.
    form.grid->selectRow(0);
    QTest::mouseClick(form.btName, Qt::LeftButton);
    EXPECT_EQ(form.Rows().FieldByName(u"Name"_s).AsString(), u"Kop"_s);
}

TEST_F(ContentForms, DeletingAFolderSaysWhoStillUsesIt)
{
    lx::ui::ScriptedBoxes boxes;
    // CFG.LastExerciseMap makes the window open on the demo folder, which pupils use.
    CFG.LastExerciseMap = demoFolder();
    const int emptyFolder = addRows(u"EMAPS"_s, u"ExerciseMapNo"_s, u"Exer"_s, u"ExerciseNo"_s, u"Lege map"_s, {});
    TBrExerciseMapsForm folders;
    folders.show();
    EXPECT_EQ(folders.Rows().FieldByName(u"ExerciseMapNo"_s).AsInteger(), demoFolder());
    // CountUsers counts the rows of a table whose given field holds the given value.
    const int pupils = CountUsers(u"PSettings"_s, u"ExerciseMapNo"_s, demoFolder());
    ASSERT_GT(pupils, 0);
    boxes.queue(lx::ui::Answer::No);
    QTest::mouseClick(folders.btDelete, Qt::LeftButton);
    ASSERT_EQ(boxes.texts().size(), 1);
    // The count is of every Exer row in the folder, headings as well as exercises.
    const int rows = CountUsers(u"Exer"_s, u"ExerciseMapNo"_s, demoFolder());  // headings included
    EXPECT_EQ(boxes.texts()[0], u"Deze oefeningenmap is nog de map van %1 leerling(en). Deze oefeningengroep bestaat "
                                u"uit %2 oefening(en). Wilt u deze verwijderen?"_s.arg(pupils).arg(rows));
    // demoFolder's own EXPECT_TRUE on Locate checks that the folder survived the answer No.
    EXPECT_NE(demoFolder(), 0);

    boxes.clear();
    boxes.queue(lx::ui::Answer::Yes);
    folders.Rows().Locate(u"ExerciseMapNo"_s, emptyFolder);
    QTest::mouseClick(folders.btDelete, Qt::LeftButton);
    // A folder that no pupil uses gets only the sentence about its size; answered Yes, it is
    // removed from EMAPS.
    EXPECT_EQ(boxes.texts(),
              QStringList{u"Deze oefeningengroep bestaat uit 0 oefening(en). Wilt u deze verwijderen?"_s});
    EXPECT_FALSE(table(Aliases::Product, u"EMAPS"_s)->Locate(u"ExerciseMapNo"_s, emptyFolder));
}

TEST_F(ContentForms, DeletingAWordListSaysWhichExercisesStillUseIt)
{
    lx::ui::ScriptedBoxes boxes;
    const int listFolder = demoListFolder();
    {
        TBrWordListsForm lists(listFolder, u"Demo"_s);
        lists.show();
        // Row 2 of the demo list folder is a list that an exercise of the demo folder uses.
        lists.grid->selectRow(2); // d-t, used by an exercise of the demo folder
        const int users = CountUsers(u"Exer"_s, u"WordListNo"_s, lists.Rows().FieldByName(u"WordListNo"_s).AsInteger());
        ASSERT_GT(users, 0);
        boxes.queue(lx::ui::Answer::No);
        QTest::mouseClick(lists.btDelete, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{u"Deze woordenlijst wordt nog gebruikt door %1 oefening(en). Deze "
                                             u"woordenlijst verwijderen?"_s.arg(users)});
        // After No, the window still shows every list of the folder.
        EXPECT_EQ(lists.Rows().RecordCount(), CountUsers(u"LISTS"_s, u"WordListMapNo"_s, listFolder));
    }
    boxes.clear();
    boxes.queue(lx::ui::Answer::No);
    CFG.LastWordListMap = listFolder;
    TBrWordListMapsForm folders;
    folders.show();
    QTest::mouseClick(folders.btDelete, Qt::LeftButton);
    ASSERT_EQ(boxes.texts().size(), 1);
    // Only the start and the end of the message are compared; the usage count between them is not
    // checked.
    EXPECT_TRUE(boxes.texts()[0].startsWith(u"De lijsten van deze map worden nog gebruikt door "_s));
    EXPECT_TRUE(boxes.texts()[0].endsWith(u"Deze woordenlijstgroep bestaat uit %1 lijst(en). Wilt u deze verwijderen?"_s.arg(
        CountUsers(u"LISTS"_s, u"WordListMapNo"_s, listFolder))));
    // The folder is still stored after the answer No.
    EXPECT_TRUE(table(Aliases::Product, u"LMAPS"_s)->Locate(u"WordListMapNo"_s, listFolder));
}

TEST_F(ContentForms, AWordListsTextIsEditedInPlaceAndKeptWithWindowsLineEnds)
{
    const int folder = addRows(u"LMAPS"_s, u"WordListMapNo"_s, u"LISTS"_s, u"WordListNo"_s, u"Eigen lijsten"_s,
                               {{0, u"Eerste"_s}, {0, u"Tweede"_s}});
    lx::ui::ScriptedBoxes boxes;
    {
        TBrWordListMapsForm folders;
        folders.show();
        // The folders window is moved to the new folder before Edit opens its lists.
        folders.Rows().Locate(u"WordListMapNo"_s, folder);
        auto onBrWordListsForm = lx::test::OnModal<TBrWordListsForm>([](TBrWordListsForm *lists) {
            EXPECT_EQ(lists->windowTitle(), u"Woordenlijstmap 'Eigen lijsten'"_s);
            lists->grid->selectRow(1);
            // Moving to another row is what stores the typed text.
            lists->memoLines->setPlainText(u"bed\nhond paard"_s);
            lists->grid->selectRow(0);
            // A subheading inserted with row 0 selected lands above Eerste.
            lists->InsertRow(int(content::InsertKind::SubHeading));
            lists->btClose->click();
        });
        QTest::mouseClick(folders.btEdit, Qt::LeftButton);
        ASSERT_TRUE(onBrWordListsForm.Wait()); // the form opens once the click is over
        folders.btClose->click();
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    auto lists = table(Aliases::Product, u"LISTS"_s);
    // The index on folder and order, limited to this folder, makes the loop read the rows in their
    // display order.
    lists->SetIndexFieldNames(u"WordListMapNo;OrderNo"_s);
    lists->SetRange({folder}, {folder});
    QStringList names;
    for (lists->First(); !lists->Eof(); lists->Next())
        names << lists->FieldByName(u"Name"_s).AsString();
    EXPECT_EQ(names, (QStringList{u"Nieuwe subkop"_s, u"Eerste"_s, u"Tweede"_s}));
    ASSERT_TRUE(lists->Locate(u"Name"_s, u"Tweede"_s));
    // A "\n" typed in the memo is stored as "\r\n".
    EXPECT_EQ(lists->FieldByName(u"Lines"_s).AsString(), u"bed\r\nhond paard"_s);
    EXPECT_EQ(CFG.LastWordListMap, folder);
}

// Another teacher changed a word list's text, or a folder's description, after the window
// showed it: the keystroke that begins the edit here is not stored over that change; the window
// shows the text as stored, and what is typed then is stored.
TEST_F(ContentForms, AKeystrokeOnATextChangedElsewhereSinceItWasShownIsNotStoredOverIt)
{
    // Writes the field through the fixture's own table handle and not through the form, so the
    // form still holds the text it showed earlier.
    const auto changeElsewhere = [&](const QString &tableName, const QString &key, int value, const QString &field,
                                     const QString &text) {
        auto t = table(Aliases::Product, tableName);
        ASSERT_TRUE(t->Locate(key, value));
        t->Edit();
        t->FieldByName(field).SetAsString(text);
        t->Post();
    };
    const auto typeAtEnd = [](QPlainTextEdit *memo, const QString &text) {
        memo->setFocus();
        // The cursor is put at the end so the typed key appends to the text shown.
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, text);
    };
    lx::ui::ScriptedBoxes boxes;
    const int listFolder = addRows(u"LMAPS"_s, u"WordListMapNo"_s, u"LISTS"_s, u"WordListNo"_s, u"Gedeelde lijsten"_s,
                                   {{0, u"Gedeeld"_s}});
    const int listNo = keyOf(u"LISTS"_s, u"WordListNo"_s, u"Gedeeld"_s);
    {
        TBrWordListsForm lists(listFolder, u"Gedeelde lijsten"_s);
        lists.show();
        ASSERT_EQ(lists.Rows().FieldByName(u"WordListNo"_s).AsInteger(), listNo);
        ASSERT_NO_FATAL_FAILURE(changeElsewhere(u"LISTS"_s, u"WordListNo"_s, listNo, u"Lines"_s, u"hun woorden"_s));
        // The first keystroke finds the stored text changed: a box is shown, the keystroke is
        // dropped, and the memo is reloaded.
        typeAtEnd(lists.memoLines, u"x"_s);
        ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u" / "_s).toStdString();
        EXPECT_TRUE(boxes.texts().first().contains(u"intussen gewijzigd"_s)) << boxes.texts().first().toStdString();
        EXPECT_EQ(lists.memoLines->toPlainText(), u"hun woorden"_s) << "the list as it is stored now";
        // This keystroke lands on the reloaded text and is stored on close, giving "hun woordens".
        typeAtEnd(lists.memoLines, u"s"_s);
        lists.btClose->click();
    }
    auto stored = table(Aliases::Product, u"LISTS"_s);
    ASSERT_TRUE(stored->Locate(u"WordListNo"_s, listNo));
    EXPECT_EQ(stored->FieldByName(u"Lines"_s).AsString(), u"hun woordens"_s);

    const int folder = addRows(u"EMAPS"_s, u"ExerciseMapNo"_s, u"Exer"_s, u"ExerciseNo"_s, u"Gedeelde map"_s, {});
    CFG.LastExerciseMap = folder;
    {
        TBrExerciseMapsForm folders;
        folders.show();
        ASSERT_EQ(folders.Rows().FieldByName(u"ExerciseMapNo"_s).AsInteger(), folder);
        ASSERT_NO_FATAL_FAILURE(changeElsewhere(u"EMAPS"_s, u"ExerciseMapNo"_s, folder, u"Memo"_s, u"Voor groep 6"_s));
        typeAtEnd(folders.memoDescription, u"x"_s);
        // The box list was not cleared, so the earlier box is still at index 0.
        ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u" / "_s).toStdString();
        EXPECT_TRUE(boxes.texts().at(1).contains(u"intussen gewijzigd"_s)) << boxes.texts().at(1).toStdString();
        EXPECT_EQ(folders.memoDescription->toPlainText(), u"Voor groep 6"_s);
        typeAtEnd(folders.memoDescription, u"."_s);
        folders.btClose->click();
    }
    // Closing adds no further box.
    EXPECT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u" / "_s).toStdString();
    auto emaps = table(Aliases::Product, u"EMAPS"_s);
    ASSERT_TRUE(emaps->Locate(u"ExerciseMapNo"_s, folder));
    EXPECT_EQ(emaps->FieldByName(u"Memo"_s).AsString(), u"Voor groep 6."_s);
}

TEST_F(ContentForms, WijzigEditsTheListInTheEditorAndOnlyOKStoresIt)
{
    const int folder = addRows(u"LMAPS"_s, u"WordListMapNo"_s, u"LISTS"_s, u"WordListNo"_s, u"Editorlijsten"_s,
                               {{0, u"Dieren"_s}});
    lx::ui::ScriptedBoxes boxes;
    auto storedLines = [this] {
        auto lists = table(Aliases::Product, u"LISTS"_s);
        EXPECT_TRUE(lists->Locate(u"Name"_s, u"Dieren"_s));
        return lists->FieldByName(u"Lines"_s).AsString();
    };
    TBrWordListsForm lists(folder, u"Editorlijsten"_s);
    lists.show();
    QString caption;
    bool clickOver = false;
    auto onDBEditorForm = lx::test::OnModal<TDBEditorForm>([&](TDBEditorForm *editor) {
        // clickOver is set only after click() has returned, so this check proves the editor is
        // opened after the click rather than inside it.
        EXPECT_TRUE(clickOver) << "the editor opens once the click on Wijzig is over";
        caption = editor->windowTitle();
        editor->Memo->setPlainText(u"kat\nhond"_s);
        editor->btOK->click();
    });
    lists.btEditList->click();
    clickOver = true;
    ASSERT_TRUE(onDBEditorForm.Wait()); // the form opens once the click is over
    EXPECT_EQ(caption, u"Dieren"_s);
    // OK stores the editor's text with "\r\n" line ends, and the memo shows it again with "\n".
    EXPECT_EQ(storedLines(), u"kat\r\nhond"_s);
    EXPECT_EQ(lists.memoLines->toPlainText(), u"kat\nhond"_s);

    // A double click on the text opens the editor too; Annuleren leaves the list as it was.
    auto onDBEditorForm2 = lx::test::OnModal<TDBEditorForm>([](TDBEditorForm *editor) {
        editor->Memo->setPlainText(u"muis"_s);
        editor->btCancel->click();
    });
    QTest::mouseDClick(lists.memoLines->viewport(), Qt::LeftButton);
    // Cancel leaves the stored lines exactly as OK last wrote them.
    EXPECT_TRUE(onDBEditorForm2.Wait()); // the editor opens once the double click is over
    EXPECT_EQ(storedLines(), u"kat\r\nhond"_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
}

TEST_F(ContentForms, PickersMoveToTheItemBelowAHeadingAndCancelAlwaysCloses)
{
    // Heading Kop, the list Lijst A, then heading Slot, which has nothing below it.
    const int folder = addRows(u"LMAPS"_s, u"WordListMapNo"_s, u"LISTS"_s, u"WordListNo"_s, u"Kiezen"_s,
                               {{2, u"Kop"_s}, {0, u"Lijst A"_s}, {1, u"Slot"_s}});
    lx::ui::ScriptedBoxes boxes;
    {
        TPickListForm picker;
        picker.SetWordListMapNo(folder);
        picker.show();
        EXPECT_EQ(picker.windowTitle(), u"Kiezen woordenlijst"_s);
        // Slot has no item below it, so OK is refused with a box and the picker stays open.
        picker.grLists->selectRow(2);
        picker.findChild<QPushButton *>(u"btOK"_s)->click();
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(boxes.texts(), QStringList{u"U heeft geen geldige woordenlijst gekozen."_s});
        picker.findChild<QPushButton *>(u"btCancel"_s)->click();
        EXPECT_FALSE(picker.isVisible());
        EXPECT_EQ(picker.result(), QDialog::Rejected);

        picker.show();
        // Choosing heading Kop moves the picker to Lijst A below it, which OK then accepts.
        picker.grLists->selectRow(0);
        picker.findChild<QPushButton *>(u"btOK"_s)->click();
        EXPECT_FALSE(picker.isVisible());
        EXPECT_EQ(picker.WordListNo(), keyOf(u"LISTS"_s, u"WordListNo"_s, u"Lijst A"_s));
        EXPECT_EQ(picker.WordListMapNo(), folder);
    }
    boxes.clear();
    const int exercises = addRows(u"EMAPS"_s, u"ExerciseMapNo"_s, u"Exer"_s, u"ExerciseNo"_s, u"Half af"_s,
                                  {{2, u"Kop"_s}, {0, kNewExercise}, {1, u"Slot"_s}});
    TPickExerciseForm picker;
    picker.SetExerciseMapNo(exercises);
    picker.show();
    picker.grExercises->selectRow(0);
    // The heading moves the picker to that exercise, which is refused as unfinished.
    picker.findChild<QPushButton *>(u"btOK"_s)->click();
    EXPECT_TRUE(picker.isVisible());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(u"De oefening \"Nieuwe oefening\" is nog niet af"_s));
    picker.grExercises->selectRow(2);
    // Cancel closes the picker even with a heading selected.
    picker.findChild<QPushButton *>(u"btCancel"_s)->click();
    EXPECT_FALSE(picker.isVisible());
}

TEST_F(ContentForms, TheScreenPickerShowsTheKindOfItsPreset)
{
    TPickPageForm picker;
    // A preset screen selects its kind in the drop-down list and shows that screen's name.
    picker.SetExercisePageNo(8);
    EXPECT_EQ(picker.cbType->currentIndex(), 3);
    EXPECT_EQ(picker.ExercisePageNo(), 8);
    EXPECT_EQ(picker.lbName->text(), u"Dictee"_s);
    picker.SelectKind(1);
    QList<int> screens{picker.ExercisePageNo()};
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(picker.btNext, Qt::LeftButton);
        screens << picker.ExercisePageNo();
    }
    // Kind 1 begins on screen 4, and each Next moves to that kind's following screen.
    EXPECT_EQ(screens, (QList<int>{4, 6, 9, 10}));
    // Prior steps back one screen, and OK stores the screen shown in CFG.
    QTest::mouseClick(picker.btPrior, Qt::LeftButton);
    EXPECT_EQ(picker.ExercisePageNo(), 9);
    picker.findChild<QPushButton *>(u"btOK"_s)->click();
    EXPECT_EQ(CFG.LastExercisePage, 9);
}

// Every screen the suite runs can be chosen, the three that praxmod_7 runs beside its own too:
// each kind of the drop-down list walks through its screens with "next".
TEST_F(ContentForms, ThePickerOffersEveryScreenOfEachKind)
{
    TPickPageForm picker;
    QList<QStringList> kinds;
    for (int kind = 0; kind < picker.cbType->count(); ++kind) {
        picker.SelectKind(kind);
        QStringList names{picker.lbName->text()};
        QList<int> seen{picker.ExercisePageNo()};
        // The walk stops at the first screen already seen, so a kind whose Next wraps around
        // yields its number of screens.
        for (QTest::mouseClick(picker.btNext, Qt::LeftButton); !seen.contains(picker.ExercisePageNo());
             QTest::mouseClick(picker.btNext, Qt::LeftButton)) {
            seen << picker.ExercisePageNo();
            names << picker.lbName->text();
        }
        // The screen count is put in front of the names, which is what the checks below compare.
        names.prepend(u"%1"_s.arg(seen.size()));
        kinds << names;
        EXPECT_FALSE(picker.lbRemark->text().isEmpty());
    }
    ASSERT_EQ(kinds.size(), 4);
    EXPECT_EQ(kinds[0].first(), u"2"_s);
    EXPECT_EQ(kinds[1].first(), u"5"_s);
    EXPECT_EQ(kinds[2].first(), u"3"_s);
    EXPECT_EQ(kinds[3].first(), u"3"_s);
    EXPECT_TRUE(kinds[1].contains(u"Kaartjes door elkaar"_s)) << kinds[1].join(u", "_s).toStdString();
    EXPECT_TRUE(kinds[1].contains(u"Welke lettergreep mist?"_s)) << kinds[1].join(u", "_s).toStdString();
    EXPECT_TRUE(kinds[2].contains(u"Zoek de klinkers"_s)) << kinds[2].join(u", "_s).toStdString();
}

TEST_F(ContentForms, TheFoldersWindowExportsAndImportsThroughItsButtons)
{
    lx::ui::ScriptedBoxes boxes;
    lx::ui::ScriptedFileDialogs files;
    // An empty folder, made current through CFG, so Export finds nothing to write.
    CFG.LastExerciseMap = addRows(u"EMAPS"_s, u"ExerciseMapNo"_s, u"Exer"_s, u"ExerciseNo"_s, u"Nog leeg"_s, {});
    TBrExerciseMapsForm folders;
    folders.show();
    QTest::mouseClick(folders.btExport, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{u"Er zijn geen oefeningen beschikbaar in deze map."_s});
    EXPECT_FALSE(QFile::exists(ProductDir() + u"/export/Nog leeg.lxz"_s));
    // A cancelled file dialog imports nothing.
    boxes.clear();
    const int folderCount = folders.Rows().RecordCount();
    // No file is queued, so the dialog returns none and nothing is imported.
    QTest::mouseClick(folders.btImport, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(folders.Rows().RecordCount(), folderCount);

    boxes.clear();
    folders.Rows().Locate(u"ExerciseMapNo"_s, demoFolder());
    boxes.queue(lx::ui::Answer::Yes);
    // Export asks first and, once answered Yes, reports where it put the file.
    QTest::mouseClick(folders.btExport, Qt::LeftButton);
    const QString exported = ProductDir() + u"/export/Spelling groep 4 tot 6.lxz"_s;
    EXPECT_EQ(boxes.texts(), (QStringList{u"Wilt u het oefeningenbestand Spelling groep 4 tot 6 exporteren?"_s,
                                          u"Ik heb het exportbestand Spelling groep 4 tot 6 geplaatst in de map "_s
                                              + ProductDir() + u"/export."_s}));
    ASSERT_TRUE(QFile::exists(exported));

    // A hand-edited copy with a broken line is refused as a whole.
    QStringList lines;
    ASSERT_TRUE(lx::cp1252::readLines(exported, lines));
    // section(0, 4) keeps fields 0 to 4, so the fourth line has 5 fields instead of the 8 or 12
    // the import accepts.
    lines[3] = lines[3].section(u'|', 0, 4) + u'|';
    const QString damaged = ProductDir() + u"/export/Kapot.lxz"_s;
    ASSERT_TRUE(lx::cp1252::writeLines(damaged, lines));
    const int before = folders.Rows().RecordCount();
    boxes.clear();
    boxes.queue(lx::ui::Answer::Yes);
    files.queue(damaged);
    QTest::mouseClick(folders.btImport, Qt::LeftButton);
    // The first box is the import question; the second rejects the whole file, so no folder is
    // added.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.texts()[1], u"Het importbestand Kapot.lxz is beschadigd: regel 4 heeft 5 velden, waar 8 (een kop of "
                                u"een oefening) of 12 (een oefening met haar woordenlijst) horen. Ik heb niets "
                                u"geïmporteerd."_s);
    EXPECT_EQ(folders.Rows().RecordCount(), before);

    boxes.clear();
    boxes.queue(lx::ui::Answer::Yes);
    files.queue(exported);
    QTest::mouseClick(folders.btImport, Qt::LeftButton);
    // The file dialog opens in the product folder.
    EXPECT_EQ(files.lastStartFolder(), ProductDir());
    EXPECT_EQ(boxes.texts(), (QStringList{u"Wilt u het oefeningenbestand Spelling groep 4 tot 6.lxz importeren?"_s,
                                          u"Ik heb %1 oefeningen geïmporteerd."_s.arg(
                                              CountUsers(u"Exer"_s, u"ExerciseMapNo"_s, demoFolder()))}));
    EXPECT_EQ(folders.Rows().RecordCount(), before + 1);
    EXPECT_EQ(folders.Rows().FieldByName(u"Name"_s).AsString(), u"Spelling groep 4 tot 6"_s);
    // The import makes a new folder with the same name under a new key.
    EXPECT_NE(folders.Rows().FieldByName(u"ExerciseMapNo"_s).AsInteger(), demoFolder());
}

TEST_F(ContentForms, PrintedOverviewsFollowTheHeadings)
{
    const int folder = addRows(u"EMAPS"_s, u"ExerciseMapNo"_s, u"Exer"_s, u"ExerciseNo"_s, u"Overzicht"_s,
                               {{2, u"Groep 4"_s}, {1, u"Klanken"_s}, {0, u"Een"_s}});
    // The title line is bold and underlined and followed by an empty line. A top heading (tag 2)
    // is bold and underlined, a subheading (tag 1) is bold, and exercises are numbered from 1.
    EXPECT_EQ(ExerciseOverviewLines(folder, u"Overzicht"_s, QDate(2026, 3, 4)),
              (QStringList{u"{b1}{u1}Overzicht oefeningen Lexvane 3\"Overzicht\" 4-3-2026{u0}{b0}"_s, QString(),
                           u"{b1}{u1}Groep 4{b0}{u0}"_s, u"{b1}Klanken{b0}"_s, u"1. Een"_s}));
    const int lists = addRows(u"LMAPS"_s, u"WordListMapNo"_s, u"LISTS"_s, u"WordListNo"_s, u"Lijsten"_s,
                              {{2, u"Groep 4"_s}, {0, u"Een"_s}});
    // Word lists are written under their headings without numbers.
    EXPECT_EQ(WordListOverviewLines(lists, u"Lijsten"_s, QDate(2026, 3, 4)),
              (QStringList{u"{b1}{u1}Overzicht woordenlijsten Lexvane \"Lijsten\" 4-3-2026{u0}{b0}"_s, QString(),
                           u"{b1}{u1}Groep 4{b0}{u0}"_s, u"Een"_s}));
}

} // namespace
