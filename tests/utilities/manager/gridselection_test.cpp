// The register's grids highlight the row whose fields are shown: a click on another pupil or group
// whose store is refused leaves the highlight, in both grids, on the row being edited; once that
// row is stored or given up, the next click goes exactly where it was aimed.

#include "tests/support/elsewhere.h"
#include "tests/support/rowname.h"
#include "tests/utilities/manager/serverfixture.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::db::TDataSetState;

namespace {

enum class Edited { Pupil, Group };

struct SelectionRow
{
    const char *name;
    Edited edited;
    const char *grid;    // the grid clicked while the edit cannot be stored
    const char *clicked; // the row clicked there
    Qt::Key key = Qt::Key_unknown; // reached by this key instead of a click
};

// Group A holds Ada and Bo, group B Cas and Dirk; Bo (or group A) is being edited.
template <class Fixture>
class GridSelection : public Fixture, public ::testing::WithParamInterface<SelectionRow>
{
protected:
    using Fixture::form;

    QModelIndex rowOf(QTableView *grid, const QString &text)
    {
        QAbstractItemModel *model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (!grid->isColumnHidden(column) && index.data().toString().startsWith(text))
                    return index;
            }
        }
        return {};
    }
    // The row of the case, reached as the case says.
    void reach(const SelectionRow &row)
    {
        if (row.key == Qt::Key_unknown) {
            clickRow(QString::fromUtf8(row.grid), QString::fromUtf8(row.clicked));
            return;
        }
        auto *grid = this->template child<QTableView>(QString::fromUtf8(row.grid));
        grid->setFocus();
        QTest::keyClick(grid, row.key);
    }
    void clickRow(const QString &gridName, const QString &text)
    {
        auto *grid = this->template child<QTableView>(gridName);
        const QModelIndex index = rowOf(grid, text);
        ASSERT_TRUE(index.isValid()) << "no row " << text.toStdString() << " in " << gridName.toStdString();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    // The texts of the rows the grid highlights.
    QStringList highlighted(const QString &gridName)
    {
        auto *grid = this->template child<QTableView>(gridName);
        QStringList texts;
        for (const QModelIndex &index : grid->selectionModel()->selectedIndexes()) {
            if (!grid->isColumnHidden(index.column()))
                texts << index.data().toString().section(u' ', 0, 0);
        }
        return texts;
    }
    QString shown(const QString &editName) { return this->template child<QLineEdit>(editName)->text(); }

    void selectPupilBo()
    {
        this->click(u"TabPupils"_s);
        clickRow(u"DBGrid2"_s, u"Bo"_s);
        ASSERT_EQ(shown(u"dbedVoornaam"_s), u"Bo"_s);
    }
    void retypeBirthDate(const QString &text)
    {
        this->template child<QLineEdit>(u"dbedBornDate"_s)->selectAll();
        this->type(u"dbedBornDate"_s, text);
    }

    // After the refusal: both grids and the fields are on the row being edited.
    void expectOnEditedRow(Edited edited)
    {
        if (edited == Edited::Pupil) {
            EXPECT_EQ(shown(u"dbedVoornaam"_s), u"Bo"_s);
            EXPECT_EQ(highlighted(u"DBGrid2"_s), QStringList{u"Bo"_s});
            EXPECT_EQ(highlighted(u"DBGrid1"_s), QStringList{u"A"_s});
            EXPECT_EQ(form->tbPupilMaps->FieldByName(u"Name"_s).AsString(), u"A"_s);
        } else {
            EXPECT_EQ(shown(u"EditName2"_s).left(1), u"A"_s);
            EXPECT_EQ(highlighted(u"PupilMapsGrid"_s), QStringList{u"A"_s});
        }
    }

    // The next click goes where it was aimed: the clicked row is shown and highlighted, and a
    // group's pupils are its own.
    void expectClickGoesThere(const SelectionRow &row)
    {
        const QString grid = QString::fromUtf8(row.grid);
        const QString clicked = QString::fromUtf8(row.clicked);
        reach(row);
        EXPECT_EQ(highlighted(grid), QStringList{clicked});
        if (grid == u"DBGrid2"_s) {
            EXPECT_EQ(shown(u"dbedVoornaam"_s), clicked);
            EXPECT_EQ(highlighted(u"DBGrid1"_s), QStringList{u"A"_s});
        } else if (grid == u"DBGrid1"_s) {
            EXPECT_EQ(shown(u"dbedVoornaam"_s), u"Cas"_s);
            EXPECT_EQ(highlighted(u"DBGrid2"_s), QStringList{u"Cas"_s});
            auto *pupils = this->template child<QTableView>(u"DBGrid2"_s);
            EXPECT_TRUE(rowOf(pupils, u"Dirk"_s).isValid());
            EXPECT_FALSE(rowOf(pupils, u"Ada"_s).isValid());
        } else {
            EXPECT_EQ(shown(u"EditName2"_s), clicked);
        }
    }
};

// On a register in folders: a birth date that is no day of the calendar.
class LocalGridSelection : public GridSelection<lx::test::ManagerFixture>
{
};

TEST_P(LocalGridSelection, StaysOnTheEditedRowUntilItIsStored)
{
    const SelectionRow &row = GetParam();
    const int groupA = addGroup(u"A"_s, {u"Ada"_s, u"Bo"_s});
    addGroup(u"B"_s, {u"Cas"_s, u"Dirk"_s});
    open();
    ASSERT_NO_FATAL_FAILURE(selectPupilBo());
    retypeBirthDate(u"31-2-2016"_s);

    ASSERT_NO_FATAL_FAILURE(reach(row));
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.texts().first().contains(u"geen bestaande datum"_s)) << boxes.texts().first().toStdString();
    EXPECT_EQ(form->tbPupils->State(), TDataSetState::Edit);
    expectOnEditedRow(row.edited);
    // A second click is refused the same way and moves nothing either.
    ASSERT_NO_FATAL_FAILURE(reach(row));
    EXPECT_EQ(boxes.texts().size(), 2);
    expectOnEditedRow(row.edited);

    retypeBirthDate(u"28-2-2016"_s);
    expectClickGoesThere(row);
    EXPECT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u'\n').toStdString();
    auto pupils = table(u"pupils"_s);
    ASSERT_TRUE(pupils->Locate(u"FirstName"_s, u"Bo"_s));
    EXPECT_EQ(pupils->FieldByName(u"BornDate"_s).AsDate(), QDate(2016, 2, 28));
    EXPECT_EQ(pupilNames(groupA), (QStringList{u"Ada"_s, u"Bo"_s}));
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, LocalGridSelection,
    ::testing::Values(SelectionRow{"anotherPupil", Edited::Pupil, "DBGrid2", "Ada"},
                      SelectionRow{"anotherPupilByKey", Edited::Pupil, "DBGrid2", "Ada", Qt::Key_Up},
                      SelectionRow{"anotherGroup", Edited::Pupil, "DBGrid1", "B"},
                      SelectionRow{"anotherGroupByKey", Edited::Pupil, "DBGrid1", "B", Qt::Key_Down}),
    lx::test::RowName());

// On a server that restarts while the row is in edit, and another program changes the row
// before the manager has it again: the refusal gives the edit up, and the row stays chosen.
class ServerGridSelection : public GridSelection<lx::test::ManagerOnServerFixture>
{
protected:
    bool changeElsewhere(const QString &sql)
    {
        return lx::test::Elsewhere::ServerDatabase(cluster.account(), u"zandor"_s).changeOneRow(sql);
    }
};

TEST_P(ServerGridSelection, StaysOnTheEditedRowWhenItIsGivenUp)
{
    const SelectionRow &row = GetParam();
    addGroup(u"A"_s, {u"Ada"_s, u"Bo"_s});
    addGroup(u"B"_s, {u"Cas"_s, u"Dirk"_s});
    open();
    QString change;
    if (row.edited == Edited::Pupil) {
        ASSERT_NO_FATAL_FAILURE(selectPupilBo());
        child<QLineEdit>(u"dbedLastName"_s)->end(false);
        type(u"dbedLastName"_s, u"s"_s);
        ASSERT_EQ(form->tbPupils->State(), TDataSetState::Edit);
        change = u"UPDATE pupils SET \"Telephone\" = '0123' WHERE \"FirstName\" = 'Bo'"_s;
    } else {
        ASSERT_NO_FATAL_FAILURE(clickRow(u"PupilMapsGrid"_s, u"A"_s));
        child<QLineEdit>(u"EditName2"_s)->end(false);
        type(u"EditName2"_s, u"x"_s);
        ASSERT_EQ(form->tbPupilMaps->State(), TDataSetState::Edit);
        change = u"UPDATE pmaps SET \"EMailAddress\" = 'a@school.nl' WHERE \"Name\" = 'A'"_s;
    }
    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    ASSERT_TRUE(changeElsewhere(change));

    ASSERT_NO_FATAL_FAILURE(reach(row));
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.texts().first().contains(u"gewijzigd"_s)) << boxes.texts().first().toStdString();
    // The table is named as the register's tab heads it.
    const QString tableCaption = row.edited == Edited::Pupil ? u"tabel Leerlingen"_s : u"tabel Groepen"_s;
    EXPECT_TRUE(boxes.texts().first().contains(tableCaption)) << boxes.texts().first().toStdString();
    EXPECT_EQ(form->tbPupils->State(), TDataSetState::Browse);
    EXPECT_EQ(form->tbPupilMaps->State(), TDataSetState::Browse);
    expectOnEditedRow(row.edited);

    expectClickGoesThere(row);
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ServerGridSelection,
    ::testing::Values(SelectionRow{"pupilThenAnotherPupil", Edited::Pupil, "DBGrid2", "Ada"},
                      SelectionRow{"pupilThenAnotherGroup", Edited::Pupil, "DBGrid1", "B"},
                      SelectionRow{"groupThenAnotherGroup", Edited::Group, "PupilMapsGrid",
                                   "B"}),
    lx::test::RowName());

} // namespace
