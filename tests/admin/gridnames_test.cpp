// A teacher alone on the demo school names a folder, an exercise or a word list in its grid: a
// name typed into any row is taken, the row stays selected, and closing the window stores it.

#include "tests/admin/adminschool.h"
#include "tests/admin/gridtyping.h"

#include "admin/compose/brexercisemaps.h"
#include "admin/compose/brexercises.h"
#include "admin/compose/brwordlistmaps.h"
#include "admin/compose/brwordlists.h"
#include "admin/widgets/contentgrid.h"
#include "platform/db/tablemodel.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using lx::db::TTable;
using namespace lx::admin;

// Lets googletest print a QString in a failed expectation as quoted text rather than as raw bytes.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Its enumerator values (0 to 3) also go into each case's new name.
enum class Window { WordListFolders, WordLists, ExerciseFolders, Exercises };
enum class Row { First, Second, Last };

// One instantiated case; its name becomes the test's suffix through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct GridCase
{
    const char *name;
    Window window;
    Row row;
};

// Prints only the case name when googletest describes a parameter.
void PrintTo(const GridCase &c, std::ostream *os)
{
    *os << c.name;
}

// The stored table and key field behind the names a window's grid shows.
struct WindowInfo
{
    QString table;
    QString key;
};

// Folders windows map to their folder tables and item windows to their item tables; the empty
// result after the switch is reached only for a value outside the enum.
WindowInfo infoOf(Window window)
{
    switch (window) {
    case Window::WordListFolders: return {u"LMAPS"_s, u"WordListMapNo"_s};
    case Window::WordLists: return {u"LISTS"_s, u"WordListNo"_s};
    case Window::ExerciseFolders: return {u"EMAPS"_s, u"ExerciseMapNo"_s};
    case Window::Exercises: return {u"Exer"_s, u"ExerciseNo"_s};
    }
    return {};
}

class GridNames : public lx::test::AdminSchool, public ::testing::WithParamInterface<GridCase>
{
protected:
    // Locates a folder by name and returns its key; a missing name fails only as an expectation,
    // after which the key is still read from wherever the table stands.
    int folderNo(const QString &tableName, const QString &key, const QString &name)
    {
        auto t = table(Aliases::Product, tableName);
        EXPECT_TRUE(t->Locate(u"Name"_s, name)) << name.toStdString();
        return t->FieldByName(key).AsInteger();
    }
    // The folders windows list the demo's one folder: two more give them a middle and a last row.
    void atLeastThreeFolders(const QString &tableName, const QString &key)
    {
        auto t = table(Aliases::Product, tableName);
        for (int n = t->RecordCount(); n < 3; ++n) {
            t->Append();
            // Each added row takes two numbers from m_next, one for its key and one for its order,
            // so no two added rows share either.
            t->FieldByName(key).SetAsInteger(m_next++);
            t->FieldByName(u"OrderNo"_s).SetAsInteger(m_next++);
            t->FieldByName(u"Name"_s).SetAsString(u"Extra map %1"_s.arg(n));
            t->Post();
        }
    }
    // Folders windows first make sure of three folders; item windows open on a demo folder found
    // by its name.
    std::unique_ptr<TContentForm> openWindow(Window window)
    {
        switch (window) {
        case Window::WordListFolders:
            atLeastThreeFolders(u"LMAPS"_s, u"WordListMapNo"_s);
            return std::make_unique<TBrWordListMapsForm>();
        case Window::WordLists: {
            const QString name = u"Demo: spelling groep 4 tot 6"_s;
            return std::make_unique<TBrWordListsForm>(folderNo(u"LMAPS"_s, u"WordListMapNo"_s, name), name);
        }
        case Window::ExerciseFolders:
            atLeastThreeFolders(u"EMAPS"_s, u"ExerciseMapNo"_s);
            return std::make_unique<TBrExerciseMapsForm>();
        case Window::Exercises: {
            const QString name = u"Spelling groep 4 tot 6"_s;
            return std::make_unique<TBrExercisesForm>(folderNo(u"EMAPS"_s, u"ExerciseMapNo"_s, name), name);
        }
        }
        return nullptr;
    }
    // Reads the name through a freshly opened table, so it sees what is stored, not what the form
    // holds.
    QString storedName(const WindowInfo &info, int key)
    {
        auto t = table(Aliases::Product, info.table);
        EXPECT_TRUE(t->Locate(info.key, key));
        return t->FieldByName(u"Name"_s).AsString();
    }

    // Shared by every case in the process and only counts up.
    static inline int m_next = 9300000;
};

// Warnings of the item views about editors they no longer know, while a case runs.
QStringList &lostEditors()
{
    // A function-local static, so the message handler can reach it without capturing anything;
    // each case clears it before installing the handler.
    static QStringList seen;
    return seen;
}

// Every other message is dropped, not passed on, while this handler is installed.
void noteLostEditor(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg && message.contains(u"does not belong to this view"_s))
        lostEditors() << message;
}

TEST_P(GridNames, ANameTypedIntoAnyRowIsTakenAndTheRowStaysSelected)
{
    const GridCase c = GetParam();
    const WindowInfo info = infoOf(c.window);
    // The suite's other cases find the demo's folders by their names.
    lx::test::RowsAsTheyWere restore(m_check, Aliases::Product, info.table);
    lx::ui::ScriptedBoxes boxes;
    lostEditors().clear();
    // The scope guard puts the previous handler back even when an ASSERT returns early.
    const QtMessageHandler previous = qInstallMessageHandler(noteLostEditor);
    const auto handlerBack = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    std::unique_ptr<TContentForm> form = openWindow(c.window);
    form->show();
    // The window must be active for the key clicks of TypeName to reach the grid.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto *model = qobject_cast<lx::db::TTableModel *>(form->grid->model());
    // Three rows make First, Second and Last three different rows.
    ASSERT_GE(model->rowCount(), 3);
    // With three rows, First, Second and Last give rows 0, 1 and 2.
    const int row = c.row == Row::First ? 0 : c.row == Row::Second ? 1 : model->rowCount() - 1;
    // The key is read before typing so the row can be found in the table whatever its name
    // becomes.
    const int key = model->index(row, model->columnOfField(info.key)).data(Qt::EditRole).toInt();
    // Each case gets its own name; Exercises (3) at its Last row (2) gives "Nieuwe naam 32".
    const QString name = u"Nieuwe naam %1"_s.arg(int(c.window) * 10 + int(c.row));

    ASSERT_NO_FATAL_FAILURE(lx::test::TypeName(form->grid, row, name));

    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(form->grid->currentIndex().row(), row) << "the row she named stays selected";
    // The form's current record must still be the named row, not a neighbour.
    EXPECT_EQ(form->Rows().FieldByName(info.key).AsInteger(), key);
    EXPECT_EQ(form->Rows().FieldByName(u"Name"_s).AsString(), name);
    EXPECT_EQ(model->index(row, model->columnOfField(u"Name"_s)).data().toString(), name);

    // The row she named is stored as she clicks another, which takes a name as well.
    const int next = row == 0 ? 1 : row - 1;
    // The next row is 1 after row 0 and otherwise the row above; the last of three rows gives row
    // 1.
    const int nextKey = model->index(next, model->columnOfField(info.key)).data(Qt::EditRole).toInt();
    // Moving to another row is what stores the first name, before this one is typed.
    ASSERT_NO_FATAL_FAILURE(lx::test::TypeName(form->grid, next, name + u" ook"_s));
    EXPECT_EQ(storedName(info, key), name);
    EXPECT_EQ(form->grid->currentIndex().row(), next);

    // Closing is what stores the second name, which storedName then checks.
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(storedName(info, key), name);
    EXPECT_EQ(storedName(info, nextKey), name + u" ook"_s);
    EXPECT_TRUE(lostEditors().isEmpty()) << lostEditors().join(u" / "_s).toStdString();
}

// Four windows times three rows give twelve cases, each named by its GridCase name.
INSTANTIATE_TEST_SUITE_P(
    EveryGrid, GridNames,
    ::testing::Values(GridCase{"WordListFoldersFirst", Window::WordListFolders, Row::First},
                      GridCase{"WordListFoldersSecond", Window::WordListFolders, Row::Second},
                      GridCase{"WordListFoldersLast", Window::WordListFolders, Row::Last},
                      GridCase{"WordListsFirst", Window::WordLists, Row::First},
                      GridCase{"WordListsSecond", Window::WordLists, Row::Second},
                      GridCase{"WordListsLast", Window::WordLists, Row::Last},
                      GridCase{"ExerciseFoldersFirst", Window::ExerciseFolders, Row::First},
                      GridCase{"ExerciseFoldersSecond", Window::ExerciseFolders, Row::Second},
                      GridCase{"ExerciseFoldersLast", Window::ExerciseFolders, Row::Last},
                      GridCase{"ExercisesFirst", Window::Exercises, Row::First},
                      GridCase{"ExercisesSecond", Window::Exercises, Row::Second},
                      GridCase{"ExercisesLast", Window::Exercises, Row::Last}),
    [](const ::testing::TestParamInfo<GridCase> &info) { return std::string(info.param.name); });

} // namespace
