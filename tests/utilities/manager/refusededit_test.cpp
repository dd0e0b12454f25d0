// The manager on a school whose register is on a server that restarts while a pupil's row is in
// edit, and another program changes the row before the manager has it again: the refused store
// lets the teacher go on.

#include "tests/support/elsewhere.h"
#include "tests/utilities/manager/serverfixture.h"

#include "foundation/settings/databases.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::db::TDataSetState;
using lx::ui::Answer;

namespace {

class ManagerOnServer : public lx::test::ManagerOnServerFixture
{
protected:
    // Another program on another computer, which does not wait for the manager's lock.
    bool changeElsewhere(const QString &sql)
    {
        return lx::test::Elsewhere::ServerDatabase(cluster.account(), u"zandor"_s).changeOneRow(sql);
    }

    void clickPupil(const QString &firstName)
    {
        auto *grid = child<QTableView>(u"DBGrid2"_s);
        QAbstractItemModel *model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (!grid->isColumnHidden(column) && index.data().toString().startsWith(firstName)) {
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
                    return;
                }
            }
        }
        ADD_FAILURE() << "no row for " << firstName.toStdString();
    }

    void restartAndChange(const QString &sql)
    {
        ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
        ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
        ASSERT_TRUE(changeElsewhere(sql));
    }

    QString shownFirstName() { return child<QLineEdit>(u"dbedVoornaam"_s)->text(); }
};

TEST_F(ManagerOnServer, ARefusedStoreOfAPupilIsUndoneShownAsStoredAndLetGo)
{
    addGroup(u"A"_s, {u"Sanne"_s, u"Tim"_s});
    open();
    click(u"TabPupils"_s);
    clickPupil(u"Sanne"_s);
    ASSERT_EQ(shownFirstName(), u"Sanne"_s);
    child<QLineEdit>(u"dbedVoornaam"_s)->end(false);
    QTest::keyClick(child<QLineEdit>(u"dbedVoornaam"_s), Qt::Key_Backspace);
    type(u"dbedVoornaam"_s, u"ie"_s);
    ASSERT_EQ(form->tbPupils->State(), TDataSetState::Edit);

    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    ASSERT_TRUE(changeElsewhere(u"UPDATE pupils SET \"LastName\" = 'Jansen' WHERE \"FirstName\" = 'Sanne'"_s));

    clickPupil(u"Tim"_s);
    ASSERT_EQ(boxes.texts().size(), 1);
    const QString refusal = boxes.texts().first();
    EXPECT_TRUE(refusal.contains(u"gewijzigd"_s)) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(u"Voer opnieuw in wat niet is opgeslagen:\nVoornaam: Sannie"_s)) << refusal.toStdString();

    // No longer in edit, and her row as it is stored now.
    EXPECT_EQ(form->tbPupils->State(), TDataSetState::Browse);
    EXPECT_EQ(shownFirstName(), u"Sanne"_s);
    EXPECT_EQ(child<QLineEdit>(u"dbedLastName"_s)->text(), u"Jansen"_s);
    // Let go: the launcher can take her row for a turn.
    auto launcher = table(u"pupils"_s);
    ASSERT_TRUE(launcher->Locate(u"FirstName"_s, u"Sanne"_s));
    EXPECT_EQ(launcher->FieldByName(u"LastName"_s).AsString(), u"Jansen"_s);
    EXPECT_FALSE(launcher->IsRecordLocked());
    EXPECT_NO_THROW(launcher->Edit(lx::db::RowLockWaitMs));
    launcher->Cancel();

    // Escape and the next click do what they say, without the box again.
    QTest::keyClick(child<QLineEdit>(u"dbedVoornaam"_s), Qt::Key_Escape);
    clickPupil(u"Tim"_s);
    EXPECT_EQ(shownFirstName(), u"Tim"_s);
    clickPupil(u"Sanne"_s);
    EXPECT_EQ(shownFirstName(), u"Sanne"_s);
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();

    // Typed again, it is stored; closing asks nothing.
    child<QLineEdit>(u"dbedVoornaam"_s)->end(false);
    QTest::keyClick(child<QLineEdit>(u"dbedVoornaam"_s), Qt::Key_Backspace);
    type(u"dbedVoornaam"_s, u"ie"_s);
    clickPupil(u"Tim"_s);
    click(u"btClose"_s);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    launcher->Refresh();
    ASSERT_TRUE(launcher->Locate(u"LastName"_s, u"Jansen"_s));
    EXPECT_EQ(launcher->FieldByName(u"FirstName"_s).AsString(), u"Sannie"_s);
}

// After the refusal another program changes her row once more before the teacher types again:
// the keystroke that begins the new edit is not stored over that change; the field shows the row
// as it is stored now, and what she types then is stored.
TEST_F(ManagerOnServer, AKeystrokeAfterARefusalIsNotStoredOverAChangeMadeSinceTheRowWasShown)
{
    addGroup(u"A"_s, {u"Sanne"_s, u"Tim"_s});
    open();
    click(u"TabPupils"_s);
    clickPupil(u"Sanne"_s);
    child<QLineEdit>(u"dbedVoornaam"_s)->end(false);
    type(u"dbedVoornaam"_s, u"tje"_s);
    ASSERT_NO_FATAL_FAILURE(restartAndChange(u"UPDATE pupils SET \"LastName\" = 'Jansen' WHERE \"FirstName\" = 'Sanne'"_s));
    clickPupil(u"Tim"_s);
    ASSERT_EQ(boxes.texts().size(), 1) << "the refusal";
    ASSERT_EQ(shownFirstName(), u"Sanne"_s);

    ASSERT_TRUE(changeElsewhere(u"UPDATE pupils SET \"FirstName\" = 'Sanna' WHERE \"LastName\" = 'Jansen'"_s));
    child<QLineEdit>(u"dbedVoornaam"_s)->end(false);
    type(u"dbedVoornaam"_s, u"h"_s);
    ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.texts().at(1).contains(u"intussen gewijzigd"_s)) << boxes.texts().at(1).toStdString();
    EXPECT_EQ(shownFirstName(), u"Sanna"_s) << "the row as it is stored now";
    clickPupil(u"Tim"_s);
    auto pupils = table(u"pupils"_s);
    ASSERT_TRUE(pupils->Locate(u"LastName"_s, u"Jansen"_s));
    EXPECT_EQ(pupils->FieldByName(u"FirstName"_s).AsString(), u"Sanna"_s) << "the other program's change stays";

    // Typed again over the row as it is now, it is stored.
    clickPupil(u"Sanna"_s);
    child<QLineEdit>(u"dbedVoornaam"_s)->end(false);
    type(u"dbedVoornaam"_s, u"h"_s);
    clickPupil(u"Tim"_s);
    EXPECT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u'\n').toStdString();
    pupils->Refresh();
    ASSERT_TRUE(pupils->Locate(u"LastName"_s, u"Jansen"_s));
    EXPECT_EQ(pupils->FieldByName(u"FirstName"_s).AsString(), u"Sannah"_s);
}

} // namespace
