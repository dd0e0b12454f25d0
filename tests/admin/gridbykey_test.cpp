// Two teachers with one table open, each in a session of her own. A's grid shows two rows alike
// in every shown cell but their key; B deletes the first. What A types into the row she sees
// deleted is refused with a message and stored in no row, not in its twin that now stands in its
// place; what she types into the twin, which moved up, is stored in the twin. Typed through the
// grid's own cell editor into a name, a number and a tick, on a school folder and on a server.

#include "tests/platform/db/backendcase.h"

#include "admin/widgets/contentgrid.h"
#include "platform/db/tablemodel.h"
#include "platform/ui/messagebox.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace lxtest;

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

struct CellCase
{
    const char *name;
    const char *field;
    QVariant twins; // the value both twins show
    QVariant typed;
};

struct GridCase
{
    const char *name;
    bool remote;
    CellCase cell;
};

void PrintTo(const GridCase &c, std::ostream *os)
{
    *os << c.name;
}

constexpr int Gone = 1;  // the twin B deletes, shown first
constexpr int Twin = 2;  // the twin left, which moves into its place
constexpr int Other = 3; // unlike both in every cell

class GridByKey : public ::testing::TestWithParam<GridCase>
{
protected:
    void SetUp() override
    {
        PreparePlace(GetParam().remote, dir, place);
        if (IsSkipped() || HasFatalFailure())
            return;
        place.configure(teacherA, u"Test"_s);
        place.configure(teacherB, u"Test"_s);
        ASSERT_TRUE(teacherA.Database(u"Test"_s).CreateTable(itemsTable()));
        auto b = table(teacherB);
        const auto add = [&](int id, const QString &name, int score, bool ok) {
            b->Append();
            b->FieldByName(u"Id"_s).SetAsInteger(id);
            b->FieldByName(u"Name"_s).SetAsString(name);
            b->FieldByName(u"Score"_s).SetAsInteger(score);
            b->FieldByName(u"Ok"_s).SetAsBoolean(ok);
            b->FieldByName(u"Code"_s).SetAsString(u"c"_s);
            b->Post();
        };
        add(Gone, u"Jan"_s, 5, true);
        add(Twin, u"Jan"_s, 5, true);
        add(Other, u"Piet"_s, 9, false);

        rows = table(teacherA);
        rows->SetCaption(u"Leerlingen"_s);
        model = new lx::db::TTableModel(rows.get(), &grid);
        grid.setModel(model);
        lx::admin::ShowColumns(&grid, model, {u"Name"_s, u"Score"_s, u"Ok"_s});
        delegate = new lx::admin::TGuardedDelegate(&grid);
        delegate->setEditableColumn(column());
        grid.setItemDelegate(delegate);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.setSelectionMode(QAbstractItemView::SingleSelection);
        grid.setEditTriggers(QAbstractItemView::EditKeyPressed);
        lx::admin::FollowCursor(&grid, model);
        grid.resize(500, 300);
        grid.show();
        QApplication::setActiveWindow(&grid);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        ASSERT_EQ(shownKeys(), (QList<int>{Gone, Twin, Other}));
        for (int row : {0, 1})
            ASSERT_EQ(model->index(row, column()).data(Qt::EditRole).toString(), GetParam().cell.twins.toString());
    }
    void TearDown() override
    {
        rows.reset();
        teacherA.SetActive(false);
        teacherB.SetActive(false);
    }

    std::unique_ptr<TTable> table(TSession &session)
    {
        auto t = std::make_unique<TTable>(u"Test"_s, u"Items"_s);
        t->SetSession(session);
        t->Open();
        return t;
    }
    int column() const { return model->columnOfField(QString::fromLatin1(GetParam().cell.field)); }
    QList<int> shownKeys()
    {
        // The key's column is hidden from the teacher, not from the model.
        QList<int> keys;
        for (int row = 0; row < model->rowCount(); ++row)
            keys << model->index(row, model->columnOfField(u"Id"_s)).data(Qt::EditRole).toInt();
        return keys;
    }
    QVariant stored(int id, const QString &field)
    {
        auto t = table(teacherB);
        if (!t->Locate(u"Id"_s, id))
            return {};
        return t->FieldByName(field).Value();
    }
    void deleteByB(int id)
    {
        auto t = table(teacherB);
        ASSERT_TRUE(t->Locate(u"Id"_s, id));
        t->Delete();
    }

    // Clicks the row's cell, opens its editor with F2 and types the case's value as a teacher does;
    // Enter closes it. What Enter queued (the commit, a message) is done on return.
    void typeInto(int row)
    {
        const QModelIndex cell = model->index(row, column());
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
        ASSERT_EQ(grid.currentIndex().row(), row) << "the click selects the row";
        QTest::keyClick(&grid, Qt::Key_F2);
        QWidget *editor = delegate->OpenEditor();
        ASSERT_TRUE(editor) << "F2 opens the cell editor";
        const QVariant typed = GetParam().cell.typed;
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // A tick: its editor offers False and True, chosen with the arrow keys.
            QTest::keyClick(combo, typed.toBool() ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_EQ(combo->currentText(), typed.toBool() ? u"True"_s : u"False"_s);
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor)) {
            spin->selectAll();
            QTest::keyClicks(spin, typed.toString());
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->selectAll();
            QTest::keyClicks(line, typed.toString());
            ASSERT_EQ(line->text(), typed.toString());
        } else {
            FAIL() << "an editor of an unknown kind: " << editor->metaObject()->className();
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        ASSERT_FALSE(delegate->OpenEditor() && delegate->OpenEditor()->isVisible()) << "Enter closes the cell editor";
    }

    QTemporaryDir dir;
    Place place;
    TSession teacherA{u"teacher-a"_s};
    TSession teacherB{u"teacher-b"_s};
    std::unique_ptr<TTable> rows;
    QTableView grid;
    lx::db::TTableModel *model = nullptr;
    lx::admin::TGuardedDelegate *delegate = nullptr;
};

// A's grid shows the deleted twin first: her value is refused with the message that another user
// deleted the row, stored in neither twin, and her grid shows the rows as stored.
TEST_P(GridByKey, AValueTypedIntoADeletedRowIsNotStoredInItsTwinInItsPlace)
{
    const QString field = QString::fromLatin1(GetParam().cell.field);
    lx::ui::ScriptedBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(deleteByB(Gone));
    ASSERT_NO_FATAL_FAILURE(typeInto(0));

    ASSERT_EQ(boxes.texts().size(), 1) << "her value is refused with a message";
    EXPECT_TRUE(boxes.texts().first().contains(u"Een andere gebruiker heeft de rij van tabel Leerlingen intussen "
                                               u"verwijderd. Uw wijziging is niet opgeslagen"_s))
        << boxes.texts().first().toStdString();
    EXPECT_EQ(rows->State(), lx::db::TDataSetState::Browse);
    EXPECT_EQ(stored(Twin, field).toString(), GetParam().cell.twins.toString()) << "the twin keeps its value";
    EXPECT_EQ(stored(Other, u"Name"_s).toString(), u"Piet"_s);
    EXPECT_EQ(shownKeys(), (QList<int>{Twin, Other})) << "her grid shows the rows as stored";

    // The twin, now first, takes what she types into it.
    ASSERT_NO_FATAL_FAILURE(typeInto(0));
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(stored(Twin, field).toString(), GetParam().cell.typed.toString());
}

// A's grid still shows the twin second, below the row B deleted: what she types there is stored
// in the twin, where it stands now, and in no other row.
TEST_P(GridByKey, AValueTypedIntoARowThatMovedUpIsStoredInThatRow)
{
    const QString field = QString::fromLatin1(GetParam().cell.field);
    lx::ui::ScriptedBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(deleteByB(Gone));
    ASSERT_NO_FATAL_FAILURE(typeInto(1));

    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(stored(Twin, field).toString(), GetParam().cell.typed.toString());
    EXPECT_EQ(stored(Other, u"Name"_s).toString(), u"Piet"_s);
    EXPECT_EQ(stored(Other, u"Score"_s).toInt(), 9);
    EXPECT_FALSE(stored(Other, u"Ok"_s).toBool());
    EXPECT_EQ(shownKeys(), (QList<int>{Twin, Other}));
}

const CellCase Cells[] = {
    {"Name", "Name", u"Jan"_s, u"Kees"_s},
    {"Number", "Score", 5, 8},
    {"Tick", "Ok", true, false},
};

INSTANTIATE_TEST_SUITE_P(TwoTeachers, GridByKey,
                         ::testing::Values(GridCase{"NameSQLite", false, Cells[0]},
                                           GridCase{"NumberSQLite", false, Cells[1]},
                                           GridCase{"TickSQLite", false, Cells[2]},
                                           GridCase{"NamePostgreSQL", true, Cells[0]},
                                           GridCase{"NumberPostgreSQL", true, Cells[1]},
                                           GridCase{"TickPostgreSQL", true, Cells[2]}),
                         [](const ::testing::TestParamInfo<GridCase> &info) { return std::string(info.param.name); });

} // namespace
