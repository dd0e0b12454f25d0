// Two teachers of one school have the same folder open. One renames a row and moves on; the
// other's grid still shows the old name when she types another over it: her name is refused with
// a message, the grid shows the row as stored, and the name she then types is stored. On a school
// with local tables and on one with its tables on a server.

#include "tests/admin/gridtyping.h"
#include "tests/platform/db/testbackend.h"

#include "admin/compose/brexercisemaps.h"
#include "admin/compose/brexercises.h"
#include "admin/compose/brwordlistmaps.h"
#include "admin/compose/brwordlists.h"
#include "foundation/helpers/xdos.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using lx::db::TDataSetState;
using lx::db::TTable;
using namespace lx::admin;

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

enum class Window { WordListFolders, WordLists, ExerciseFolders, Exercises };

struct RefusalCase
{
    const char *name;
    Window window;
    bool remote;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class GridRefusal : public ::testing::TestWithParam<RefusalCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(main.isValid() && QDir().mkpath(main.path() + u"/lst"_s));
        XDos::SetMainDir(main.path());
        CFG = TCFG{};
        if (GetParam().remote) {
            if (!lxtest::serverAvailable())
                GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server for the remote cases";
            place = {true, lxtest::uniqueDatabaseName()};
            lx::db::CreateRemoteDatabase(lxtest::serverAccount(), place.location);
        } else {
            ASSERT_TRUE(data.isValid());
            place = {false, data.path()};
        }
        // A case on the server run before this one in the process left the default session there.
        lx::db::TSession::Default().SetSessionType(lx::db::TSessionType::Local);
        place.configure(lx::db::TSession::Default(), Aliases::Product);
        place.configure(teacherB, Aliases::Product);
        lx::schema::CreateMissingTables(lx::db::TSession::Default().Database(Aliases::Product),
                                        lx::schema::DatabaseKind::Product);
        addRows();
    }
    void TearDown() override
    {
        teacherB.SetActive(false);
        lx::db::TSession::Default().SetActive(false);
        // The next case, of this suite or another, finds the default session local again.
        lx::db::TSession::Default().SetSessionType(lx::db::TSessionType::Local);
    }

    struct Names
    {
        QString folderTable, folderKey, rowTable, rowKey;
    };
    static Names names(Window window)
    {
        const bool lists = window == Window::WordListFolders || window == Window::WordLists;
        return lists ? Names{u"LMAPS"_s, u"WordListMapNo"_s, u"LISTS"_s, u"WordListNo"_s}
                     : Names{u"EMAPS"_s, u"ExerciseMapNo"_s, u"Exer"_s, u"ExerciseNo"_s};
    }
    // The table whose names the window's grid shows, and its key.
    std::pair<QString, QString> shownTable() const
    {
        const Names n = names(GetParam().window);
        const bool folders = GetParam().window == Window::WordListFolders || GetParam().window == Window::ExerciseFolders;
        return folders ? std::pair{n.folderTable, n.folderKey} : std::pair{n.rowTable, n.rowKey};
    }

    // Three folders, and three rows in the first; exercises have a list and a screen.
    void addRows()
    {
        const Names n = names(GetParam().window);
        auto folders = table(n.folderTable);
        for (const QString &name : {u"Map een"_s, u"Map twee"_s, u"Map drie"_s}) {
            folders->Append();
            folders->FieldByName(n.folderKey).SetAsInteger(m_next++);
            folders->FieldByName(u"OrderNo"_s).SetAsInteger(m_next++);
            folders->FieldByName(u"Name"_s).SetAsString(name);
            folders->Post();
        }
        folder = 1;
        auto rows = table(n.rowTable);
        for (const QString &name : {u"Een"_s, u"Twee"_s, u"Drie"_s}) {
            rows->Append();
            rows->FieldByName(n.rowKey).SetAsInteger(m_next++);
            rows->FieldByName(n.folderKey).SetAsInteger(folder);
            rows->FieldByName(u"OrderNo"_s).SetAsInteger(m_next++);
            rows->FieldByName(u"Name"_s).SetAsString(name);
            if (n.rowTable == u"Exer"_s) {
                rows->FieldByName(u"WordListNo"_s).SetAsInteger(1);
                rows->FieldByName(u"ExercisePageNo"_s).SetAsInteger(5);
            }
            rows->Post();
        }
    }
    std::unique_ptr<TContentForm> openWindow()
    {
        switch (GetParam().window) {
        case Window::WordListFolders: return std::make_unique<TBrWordListMapsForm>();
        case Window::WordLists: return std::make_unique<TBrWordListsForm>(folder, u"Map een"_s);
        case Window::ExerciseFolders: return std::make_unique<TBrExerciseMapsForm>();
        case Window::Exercises: return std::make_unique<TBrExercisesForm>(folder, u"Map een"_s);
        }
        return nullptr;
    }
    // A table of the school as teacher B has it.
    std::unique_ptr<TTable> table(const QString &name)
    {
        auto t = std::make_unique<TTable>(Aliases::Product, name);
        t->SetSession(teacherB);
        t->Open();
        return t;
    }
    QString storedName(int key)
    {
        const auto [name, keyField] = shownTable();
        auto t = table(name);
        EXPECT_TRUE(t->Locate(keyField, key));
        return t->FieldByName(u"Name"_s).AsString();
    }
    // Teacher B renames the row and moves on.
    void renameByB(int key, const QString &name)
    {
        const auto [tableName, keyField] = shownTable();
        auto t = table(tableName);
        ASSERT_TRUE(t->Locate(keyField, key));
        t->Edit();
        t->FieldByName(u"Name"_s).SetAsString(name);
        t->Post();
    }

    bool foldersWindow() const
    {
        return GetParam().window == Window::WordListFolders || GetParam().window == Window::ExerciseFolders;
    }
    int rowsStored() { return table(shownTable().first)->RecordCount(); }
    // Teacher B deletes these rows of the window's grid (by key); the last of a folder's items goes
    // with its folder, as her folders window deletes them.
    void deleteByB(const QList<int> &keys)
    {
        const auto [tableName, keyField] = shownTable();
        auto t = table(tableName);
        for (int key : keys) {
            ASSERT_TRUE(t->Locate(keyField, key));
            t->Delete();
        }
        if (!foldersWindow() && t->IsEmpty()) {
            const Names n = names(GetParam().window);
            auto folders = table(n.folderTable);
            ASSERT_TRUE(folders->Locate(n.folderKey, folder));
            folders->Delete();
        }
    }
    // Use inside ASSERT_NO_FATAL_FAILURE.
    void show(TContentForm &form)
    {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    QList<int> shownKeys(const TContentForm &form) const
    {
        auto *model = qobject_cast<lx::db::TTableModel *>(form.grid->model());
        QList<int> keys;
        for (int row = 0; row < model->rowCount(); ++row)
            keys << model->index(row, model->columnOfField(shownTable().second)).data(Qt::EditRole).toInt();
        return keys;
    }

    QTemporaryDir main;
    QTemporaryDir data;
    lxtest::Place place;
    lx::db::TSession teacherB{u"teacher-b"_s};
    int folder = 0;
    int m_next = 1;
};

TEST_P(GridRefusal, ANameTypedOverAnotherTeachersRenameIsRefusedAndTheGridShowsHers)
{
    lx::ui::ScriptedBoxes boxes;
    std::unique_ptr<TContentForm> form = openWindow();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto *model = qobject_cast<lx::db::TTableModel *>(form->grid->model());
    const auto [tableName, keyField] = shownTable();
    const int first = model->index(0, model->columnOfField(keyField)).data(Qt::EditRole).toInt();
    const int second = model->index(1, model->columnOfField(keyField)).data(Qt::EditRole).toInt();
    const QModelIndex firstName = model->index(0, model->columnOfField(u"Name"_s));
    const QString before = firstName.data().toString();

    ASSERT_NO_FATAL_FAILURE(renameByB(first, u"Van B"_s));
    ASSERT_EQ(firstName.data().toString(), before) << "her grid still shows the old name";
    ASSERT_NO_FATAL_FAILURE(lx::test::TypeName(form->grid, 0, u"Van A"_s));

    ASSERT_EQ(boxes.texts().size(), 1) << "her name is refused with a message";
    const QString refusal = boxes.texts().first();
    EXPECT_TRUE(refusal.contains(u"intussen gewijzigd"_s)) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(u"Voer opnieuw in wat niet is opgeslagen:\nNaam: Van A"_s)) << refusal.toStdString();
    EXPECT_EQ(storedName(first), u"Van B"_s) << "B's rename survives";
    EXPECT_EQ(form->Rows().State(), TDataSetState::Browse);
    EXPECT_EQ(model->index(0, model->columnOfField(u"Name"_s)).data().toString(), u"Van B"_s)
        << "her grid shows the row as stored";
    EXPECT_EQ(form->grid->currentIndex().row(), 0);

    // What she types over the name she now sees is stored; a row B did not touch takes hers at once.
    ASSERT_NO_FATAL_FAILURE(lx::test::TypeName(form->grid, 0, u"Van A"_s));
    ASSERT_NO_FATAL_FAILURE(lx::test::TypeName(form->grid, 1, u"Ook van A"_s));
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(storedName(first), u"Van A"_s);
    EXPECT_EQ(storedName(second), u"Ook van A"_s);
}

// Teacher B deletes the row A's grid shows last while A has it selected: the name A types into it
// is refused with a message and stored nowhere, not in the row now in its place either; her grid
// shows the rows as stored, and what she types next is stored.
TEST_P(GridRefusal, ANameTypedIntoARowAnotherTeacherDeletedIsStoredInNoOtherRow)
{
    lx::ui::ScriptedBoxes boxes;
    std::unique_ptr<TContentForm> form = openWindow();
    ASSERT_NO_FATAL_FAILURE(show(*form));
    const QList<int> keys = shownKeys(*form);
    ASSERT_EQ(keys.size(), 3);
    ASSERT_NO_FATAL_FAILURE(lx::test::ClickName(form->grid, 2));

    ASSERT_NO_FATAL_FAILURE(deleteByB({keys.at(2)}));
    ASSERT_NO_FATAL_FAILURE(lx::test::TypeIntoSelectedName(form->grid, u"Van A"_s));

    ASSERT_EQ(boxes.texts().size(), 1) << "her name is refused with a message";
    EXPECT_TRUE(boxes.texts().first().contains(u"intussen verwijderd"_s)) << boxes.texts().first().toStdString();
    EXPECT_EQ(form->Rows().State(), TDataSetState::Browse);
    EXPECT_EQ(rowsStored(), 2);
    EXPECT_EQ(storedName(keys.at(1)), foldersWindow() ? u"Map twee"_s : u"Twee"_s)
        << "the row now last keeps its name";
    EXPECT_EQ(shownKeys(*form), keys.mid(0, 2)) << "her grid shows the rows as stored";

    ASSERT_NO_FATAL_FAILURE(lx::test::TypeName(form->grid, 1, u"Ook van A"_s));
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(storedName(keys.at(1)), u"Ook van A"_s);
    EXPECT_EQ(rowsStored(), 2);
}

// Two rows of one name (two folders, two lists): teacher B deletes the first while A has it
// selected. The name A types into it is refused with a message and does not rename its namesake,
// which now stands in its place; what she then types into the namesake is stored there.
TEST_P(GridRefusal, ANameTypedIntoADeletedRowDoesNotRenameItsNamesakeInItsPlace)
{
    lx::ui::ScriptedBoxes boxes;
    QList<int> keys;
    {
        std::unique_ptr<TContentForm> first = openWindow();
        keys = shownKeys(*first);
    }
    ASSERT_EQ(keys.size(), 3);
    const QString shared = storedName(keys.at(0));
    ASSERT_NO_FATAL_FAILURE(renameByB(keys.at(1), shared));
    std::unique_ptr<TContentForm> form = openWindow();
    ASSERT_NO_FATAL_FAILURE(show(*form));
    ASSERT_EQ(shownKeys(*form), keys);
    ASSERT_NO_FATAL_FAILURE(lx::test::ClickName(form->grid, 0));

    ASSERT_NO_FATAL_FAILURE(deleteByB({keys.at(0)}));
    ASSERT_NO_FATAL_FAILURE(lx::test::TypeIntoSelectedName(form->grid, u"Van A"_s));

    ASSERT_EQ(boxes.texts().size(), 1) << "her name is refused with a message";
    EXPECT_TRUE(boxes.texts().first().contains(u"intussen verwijderd"_s)) << boxes.texts().first().toStdString();
    EXPECT_EQ(form->Rows().State(), TDataSetState::Browse);
    EXPECT_EQ(storedName(keys.at(1)), shared) << "the namesake keeps its name";
    EXPECT_EQ(shownKeys(*form), keys.mid(1)) << "her grid shows the rows as stored";

    ASSERT_NO_FATAL_FAILURE(lx::test::TypeName(form->grid, 0, u"Ook van A"_s));
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(storedName(keys.at(1)), u"Ook van A"_s);
    EXPECT_EQ(rowsStored(), 2);
}

// Teacher B deletes every row A's grid shows (a folder's items with their folder) while A has one
// selected: the name A types is refused with a message and becomes no new row; her grid shows
// that nothing is left, and the window closes.
TEST_P(GridRefusal, ANameTypedAfterAnotherTeacherDeletedEveryRowBecomesNoNewRow)
{
    lx::ui::ScriptedBoxes boxes;
    std::unique_ptr<TContentForm> form = openWindow();
    ASSERT_NO_FATAL_FAILURE(show(*form));
    const QList<int> keys = shownKeys(*form);
    ASSERT_EQ(keys.size(), 3);
    ASSERT_NO_FATAL_FAILURE(lx::test::ClickName(form->grid, 1));

    ASSERT_NO_FATAL_FAILURE(deleteByB(keys));
    ASSERT_NO_FATAL_FAILURE(lx::test::TypeIntoSelectedName(form->grid, u"Van A"_s));

    ASSERT_EQ(boxes.texts().size(), 1) << "her name is refused with a message";
    EXPECT_TRUE(boxes.texts().first().contains(u"intussen verwijderd"_s)) << boxes.texts().first().toStdString();
    EXPECT_EQ(form->Rows().State(), TDataSetState::Browse);
    EXPECT_EQ(rowsStored(), 0) << "no row is added";
    EXPECT_TRUE(shownKeys(*form).isEmpty()) << "her grid shows the rows as stored";
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(rowsStored(), 0);
}

// Teacher B deletes the folder whose items A's window shows; A adds an item and names it: it is
// refused with a message as she closes, and stored nowhere.
TEST_P(GridRefusal, ANewRowInAFolderAnotherTeacherDeletedIsNotStored)
{
    if (foldersWindow())
        GTEST_SKIP() << "a folders window adds folders, which need no folder";
    lx::ui::ScriptedBoxes boxes;
    std::unique_ptr<TContentForm> form = openWindow();
    ASSERT_NO_FATAL_FAILURE(show(*form));
    ASSERT_NO_FATAL_FAILURE(deleteByB(shownKeys(*form)));

    QTest::mouseClick(form->btNew, Qt::LeftButton);
    auto *delegate = qobject_cast<TGuardedDelegate *>(form->grid->itemDelegate());
    ASSERT_TRUE(delegate);
    auto *editor = qobject_cast<QLineEdit *>(delegate->OpenEditor());
    ASSERT_TRUE(editor) << "Nieuw opens the new row's name";
    editor->clear();
    QTest::keyClicks(editor, u"Nieuw van A"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QTest::mouseClick(form->btClose, Qt::LeftButton);

    ASSERT_EQ(boxes.texts().size(), 1) << "her row is refused with a message";
    EXPECT_TRUE(boxes.texts().first().contains(u"intussen verwijderd"_s)) << boxes.texts().first().toStdString();
    EXPECT_EQ(rowsStored(), 0) << "no row is added";
    EXPECT_EQ(form->Rows().State(), TDataSetState::Browse);
    if (form->isVisible())
        QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    // Closing an exercises window renumbers its pages, which may meet the deleted rows too.
    for (const QString &text : boxes.texts())
        EXPECT_TRUE(text.contains(u"intussen verwijderd"_s)) << text.toStdString();
    EXPECT_EQ(rowsStored(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    TwoTeachers, GridRefusal,
    ::testing::Values(RefusalCase{"WordListFoldersSQLite", Window::WordListFolders, false},
                      RefusalCase{"WordListsSQLite", Window::WordLists, false},
                      RefusalCase{"ExerciseFoldersSQLite", Window::ExerciseFolders, false},
                      RefusalCase{"ExercisesSQLite", Window::Exercises, false},
                      RefusalCase{"WordListFoldersPostgreSQL", Window::WordListFolders, true},
                      RefusalCase{"WordListsPostgreSQL", Window::WordLists, true},
                      RefusalCase{"ExerciseFoldersPostgreSQL", Window::ExerciseFolders, true},
                      RefusalCase{"ExercisesPostgreSQL", Window::Exercises, true}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

} // namespace
