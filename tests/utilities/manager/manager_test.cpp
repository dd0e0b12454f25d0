/*
 * Drives the manager form through its widgets by object name and checks the results through
 * separate cursors on the register tables, not through the form. Each test seeds groups and pupils
 * with addGroup before open(), then clicks and types as a teacher would. Answers to message boxes
 * are queued beforehand with boxes.queue, and every box's text is read back with boxes.texts.
 * Another user's row lock is imitated by putting a fixture cursor into Edit before the action and
 * cancelling it afterwards. Options are read from options.ini only after form.reset(), when the
 * form has closed.
 */
#include "tests/utilities/manager/managerfixture.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/settings/teachergate.h"
#include "tests/support/rowname.h"
#include "tests/support/sessionend.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::ui::Answer;

namespace {

// An empty subclass that gives the plain TEST_F cases their own suite name on the shared fixture.
class Manager : public lx::test::ManagerFixture
{};

TEST_F(Manager, ANewGroupIsTypedInPostedByATabAndListedLast)
{
    addGroup(u"Groep 3"_s, {u"Bo"_s});
    open();
    // BitBtn1 starts a new group row, and the tab click posts it after its name is typed.
    click(u"BitBtn1"_s);
    type(u"EditName2"_s, u"Groep 9ë"_s);
    click(u"TabPupils"_s);
    EXPECT_EQ(groupNames(), (QStringList{u"Groep 3"_s, u"Groep 9ë"_s}));
    auto pmaps = table(u"pmaps"_s);
    ASSERT_TRUE(pmaps->Locate(u"Name"_s, u"Groep 9ë"_s));
    // This is checked against the row's own key, not against a fixed number. The new row's OrderNo
    // must be its PupilMapNo plus one.
    EXPECT_EQ(pmaps->FieldByName(u"OrderNo"_s).AsInteger(), pmaps->FieldByName(u"PupilMapNo"_s).AsInteger() + 1);
    // Page 1 is the one the TabPupils click leads to.
    EXPECT_EQ(form->CurrentPage(), 1);
}

TEST_F(Manager, GroupsMoveUpAndDownAndStopAtTheEnds)
{
    addGroup(u"A"_s, {});
    addGroup(u"B"_s, {});
    addGroup(u"C"_s, {});
    open();
    // btUp and btDown act on the form's current group, so C is made current first.
    form->tbPupilMaps->Last();
    click(u"btUp"_s);
    EXPECT_EQ(groupNames(), (QStringList{u"A"_s, u"C"_s, u"B"_s}));
    click(u"btUp"_s);
    click(u"btUp"_s); // already first: nothing changes
    EXPECT_EQ(groupNames(), (QStringList{u"C"_s, u"A"_s, u"B"_s}));
    EXPECT_EQ(form->tbPupilMaps->FieldByName(u"Name"_s).AsString(), u"C"_s) << "the moved group stays current";
    // B is last, so btDown has nowhere to move it and the order stays as it was.
    form->tbPupilMaps->Last();
    click(u"btDown"_s);
    EXPECT_EQ(groupNames(), (QStringList{u"C"_s, u"A"_s, u"B"_s}));
}

TEST_F(Manager, DeletingAGroupTakesItsPupilsAfterOneQuestion)
{
    addGroup(u"A"_s, {u"Bo"_s});
    const int b = addGroup(u"B"_s, {u"Cas"_s, u"Dex"_s});
    open();
    form->tbPupilMaps->Last();
    // The answer is queued before the click that raises the question.
    boxes.queue(Answer::Yes);
    click(u"btDelete"_s);
    // Only one box may appear, even though the group holds two pupils.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().at(0), u"Deze leerlingengroep bestaat uit 2 leerling(en). Wilt u deze verwijderen?"_s);
    EXPECT_EQ(groupNames(), QStringList{u"A"_s});
    // Yes removes the group's pupils together with the group, not just the group.
    EXPECT_TRUE(pupilNames(b).isEmpty());
    // The texts are cleared so that the next check sees only the refusal.
    boxes.clear();
    // Only A is left, so this delete is refused with a message and no question, and A stays.
    click(u"btDelete"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"U moet minstens één leerlingengroep houden."_s});
    EXPECT_EQ(groupNames(), QStringList{u"A"_s});
}

TEST_F(Manager, AGroupWithAPupilSomeoneWorksOnIsNotDeletedAtAll)
{
    addGroup(u"A"_s, {});
    const int b = addGroup(u"B"_s, {u"Cas"_s, u"Dex"_s});
    auto other = table(u"pupils"_s);
    ASSERT_TRUE(other->Locate(u"FirstName"_s, u"Dex"_s));
    other->Edit(); // holds Dex's row
    open();
    form->tbPupilMaps->Last();
    boxes.queue(Answer::Yes);
    click(u"btDelete"_s);
    // last() is used because the question may come before the refusal. A Yes answer still deletes
    // neither the group nor any of its pupils.
    EXPECT_TRUE(boxes.texts().last().startsWith(u"Er zijn andere gebruikers aan het werk met een leerling"_s));
    EXPECT_EQ(groupNames(), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(pupilNames(b), (QStringList{u"Cas"_s, u"Dex"_s}));
    // Cancel releases Dex's row before TearDown closes the check session.
    other->Cancel();
}

TEST_F(Manager, AGroupRowHeldElsewhereAndAnUnpostedGroupAreHandledWithoutAQuestion)
{
    addGroup(u"A"_s, {});
    addGroup(u"B"_s, {});
    open();
    click(u"BitBtn1"_s);
    click(u"btDelete"_s); // the new row is only discarded
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(groupNames(), (QStringList{u"A"_s, u"B"_s}));
    auto other = table(u"pmaps"_s);
    ASSERT_TRUE(other->Locate(u"Name"_s, u"A"_s));
    // A's row is now held by another cursor. This is a posted group, unlike the discarded new one.
    other->Edit();
    form->tbPupilMaps->First();
    click(u"btDelete"_s);
    // The list holds exactly one text: the refusal comes without a question, and nothing is
    // queued.
    EXPECT_EQ(boxes.texts(), QStringList{u"Er zijn andere gebruikers aan het werk met de gekozen groep."_s});
    other->Cancel();
}

TEST_F(Manager, APupilIsAddedMovedToAnotherGroupAndDeleted)
{
    const int a = addGroup(u"A"_s, {u"Bo"_s});
    const int b = addGroup(u"B"_s, {});
    open();
    click(u"TabPupils"_s);
    click(u"btNewPupil"_s);
    // The new pupil goes into the current group, A. The tab change posts it.
    type(u"dbedVoornaam"_s, u"Zoë"_s);
    type(u"dbedLastName"_s, u"Jansen"_s);
    click(u"TabGroups"_s);
    EXPECT_EQ(pupilNames(a), (QStringList{u"Bo"_s, u"Zoë"_s}));
    // The flag is set by posting a new pupil. A later test shows that btClose then reminds the
    // teacher.
    EXPECT_TRUE(form->NewPupilsEntered);

    click(u"TabPupils"_s);
    ASSERT_TRUE(form->tbPupils->Locate(u"FirstName"_s, u"Zoë"_s));
    auto *group = child<QComboBox>(u"dbcbGroup"_s);
    // The combo lists every group, here A and B.
    ASSERT_EQ(group->count(), 2);
    group->setFocus();
    QTest::keyClick(group, Qt::Key_Down); // to "B"
    EXPECT_EQ(pupilNames(a), QStringList{u"Bo"_s});
    EXPECT_EQ(pupilNames(b), QStringList{u"Zoë"_s});
    // tbPupils lists only the current group's pupils, so after the move only Bo is left in it.
    EXPECT_EQ(form->tbPupils->RecordCount(), 1) << "the moved pupil leaves the list of the group";

    // After the move Bo is the current pupil, since she is the only one in A's list. The No answer
    // keeps her.
    boxes.queue(Answer::No);
    click(u"btDeletePupil"_s);
    EXPECT_EQ(pupilNames(a), QStringList{u"Bo"_s});
    boxes.queue(Answer::Yes);
    click(u"btDeletePupil"_s);
    EXPECT_EQ(boxes.texts().last(), u"Wilt u deze leerling verwijderen?"_s);
    EXPECT_TRUE(pupilNames(a).isEmpty());
}

TEST_F(Manager, APupilBeingEditedIsLockedForOthersUntilPosted)
{
    addGroup(u"A"_s, {u"Bo"_s});
    open();
    click(u"TabPupils"_s);
    auto launcher = table(u"pupils"_s);
    ASSERT_TRUE(launcher->Locate(u"FirstName"_s, u"Bo"_s));
    // Locating the row does not lock it. Only the form's edit does.
    EXPECT_FALSE(launcher->IsRecordLocked());
    type(u"dbedVoornaam"_s, u"b"_s);
    EXPECT_TRUE(launcher->IsRecordLocked()) << "the row is held while the teacher types";
    // Leaving the pupils page through WordBankCell4 posts the edit and releases the row.
    click(u"WordBankCell4"_s);
    EXPECT_FALSE(launcher->IsRecordLocked());
    // Refresh makes the launcher's cursor read the stored row, where the typed "b" follows "Bo".
    launcher->Refresh();
    EXPECT_EQ(launcher->FieldByName(u"FirstName"_s).AsString(), u"Bob"_s);
}

TEST_F(Manager, APupilHeldElsewhereIsNotDeleted)
{
    addGroup(u"A"_s, {u"Bo"_s});
    auto other = table(u"pupils"_s);
    other->First();
    // The only pupil's row is held before the form opens.
    other->Edit();
    open();
    click(u"TabPupils"_s);
    click(u"btDeletePupil"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"Er zijn andere gebruikers aan het werk met de gekozen leerling."_s});
    other->Cancel();
    // After the other cursor cancels, the row is still there: the refused delete removed nothing.
    EXPECT_EQ(table(u"pupils"_s)->RecordCount(), 1);
}

TEST_F(Manager, TheLogIsOpenedWhenFirstShownAndFollowsThePupil)
{
    addGroup(u"A"_s, {u"Bo"_s});
    auto log = table(u"log.dat"_s);
    log->Append();
    // A freshly opened pupils cursor stands on its first row, which is the only pupil, Bo. The log
    // entry is therefore hers.
    log->FieldByName(u"PupilNo"_s).SetAsInteger(table(u"pupils"_s)->FieldByName(u"PupilNo"_s).AsInteger());
    log->FieldByName(u"AppName"_s).SetAsString(u"Lexvane"_s);
    log->FieldByName(u"Action"_s).SetAsString(u"bekijkt de vooruitgang"_s);
    log->Post();
    open();
    // The log table stays closed and its grid is not built until the log page is first shown.
    EXPECT_FALSE(form->tbLog->Active());
    EXPECT_EQ(form->findChild<QTableView *>(u"LogGrid"_s), nullptr);
    // WordBankCell3 shows the log page. Only then is the grid created, and it lists the one entry
    // for the current pupil.
    click(u"WordBankCell3"_s);
    auto *grid = child<QTableView>(u"LogGrid"_s);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST_F(Manager, DetailsPanelsSlideAndTheirStateIsKept)
{
    addGroup(u"A"_s, {});
    // With extragroupoptions set, the group details panel starts open at 150 pixels.
    writeOptions({{u"extragroupoptions"_s, u"true"_s}});
    open();
    auto *panel = child<QFrame>(u"Panel3"_s);
    EXPECT_EQ(panel->height(), 150);
    EXPECT_EQ(child<QLabel>(u"lbDetailsGroups"_s)->text(), u"Minder instellingen"_s);
    click(u"lbDetailsGroups"_s);
    EXPECT_EQ(panel->height(), 0);
    EXPECT_EQ(child<QLabel>(u"lbDetailsGroups"_s)->text(), u"Meer instellingen"_s);
    click(u"TabPupils"_s);
    // The pupils panel starts closed, as no option is stored for it, and this click opens it to
    // 210.
    click(u"lbDetailsPupils"_s);
    EXPECT_EQ(child<QFrame>(u"Panel4"_s)->height(), 210);
    form.reset();
    // The panel states are written to options.ini when the form closes.
    EXPECT_EQ(option(u"extragroupoptions"_s), u"false"_s);
    EXPECT_EQ(option(u"extrapupiloptions"_s), u"true"_s);
}

// One password case. The fields give the stored state, the edit made and the password expected to
// open afterwards.
struct PasswordRow
{
    // This name is used by RowName to name the instantiated test.
    const char *name;
    QString stored;   // in options.ini before
    QString typed;    // typed into edPassword; null: left alone
    QString opens;    // a password that opens afterwards; empty: none is set
};

class Password : public lx::test::ManagerFixture, public ::testing::WithParamInterface<PasswordRow>
{};

TEST_P(Password, IsStoredAsAHashOnlyAndTheLaunchersCheckAcceptsIt)
{
    const PasswordRow &r = GetParam();
    addGroup(u"A"_s, {});
    // canabort is stored as "true", which is not "1", so the box must start unchecked.
    writeOptions({{u"p"_s, r.stored}, {u"canabort"_s, u"true"_s}});
    open();
    click(u"WordBankCell4"_s);
    auto *edit = child<QLineEdit>(u"edPassword"_s);
    EXPECT_EQ(edit->text().isEmpty(), r.stored.isEmpty()) << "a set password shows as a mask";
    EXPECT_FALSE(child<QCheckBox>(u"cbCanAbort"_s)->isChecked()) << "only \"1\" means yes";
    // A null typed value leaves the field untouched. An empty, non-null string clears it and types
    // nothing.
    if (!r.typed.isNull()) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        type(u"edPassword"_s, r.typed);
    }
    // This turns the box on, so canabort must read "1" after the form closes.
    QTest::mouseClick(child<QCheckBox>(u"cbCanAbort"_s), Qt::LeftButton);
    form.reset();
    const QString stored = option(u"p"_s);
    EXPECT_EQ(option(u"canabort"_s), u"1"_s);
    // An empty opens means no password is expected: the key must be empty or missing.
    if (r.opens.isEmpty()) {
        EXPECT_TRUE(stored.isEmpty());
        return;
    }
    // The stored value must be a hash that does not contain the clear text. Check must accept the
    // password and reject it with one extra character.
    EXPECT_TRUE(TeacherGate::IsHash(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(r.opens));
    EXPECT_TRUE(TeacherGate::Check(root.path() + u"/lxnet3"_s, r.opens));
    EXPECT_FALSE(TeacherGate::Check(root.path() + u"/lxnet3"_s, r.opens + u"x"_s));
}

// There are five cases. A typed password is stored as a hash. A clear stored value is hashed even
// if it is left alone. A stored hash left alone still opens. A new password replaces the old one.
// Clearing the field leaves no password.
INSTANTIATE_TEST_SUITE_P(
    Cases, Password,
    ::testing::Values(PasswordRow{"Typed", QString(), u"juf"_s, u"juf"_s},
                      PasswordRow{"ClearValueLeftAloneIsHashed", u"meester"_s, QString(), u"meester"_s},
                      PasswordRow{"HashLeftAloneStays", TeacherGate::Hash(u"meester"_s), QString(), u"meester"_s},
                      PasswordRow{"ChangedReplacesTheOld", u"meester"_s, u"juf"_s, u"juf"_s},
                      PasswordRow{"EmptiedRemovesTheWayBack", u"meester"_s, u""_s, QString()}),
    lx::test::RowName());

// Two managers have the pupil options open. The one closed last keeps what the other stored
// meanwhile in an option she left alone; an option both changed is refused to her with a message,
// and what the other stored stays.
TEST_F(Manager, TwoManagersKeepEachOthersPupilOptions)
{
    addGroup(u"A"_s, {});
    writeOptions({{u"p"_s, TeacherGate::Hash(u"meester"_s)}, {u"canabort"_s, u"0"_s}});
    const QString product = root.path() + u"/lxnet3"_s;
    // The second form is a separate instance outside form, so child() and click() still reach only
    // the first form.
    const auto openOther = [] {
        auto other = std::make_unique<Zandor::TMainCDBZANDOR>();
        other->show();
        return other;
    };
    open();
    auto other = openOther();
    // The second form's widgets are looked up on it directly, because child() searches form only.
    auto *otherPassword = other->findChild<QLineEdit *>(u"edPassword"_s);
    ASSERT_TRUE(otherPassword);
    otherPassword->selectAll();
    QTest::keyClick(otherPassword, Qt::Key_Delete);
    QTest::keyClicks(otherPassword, u"juf"_s);
    // Closing the second form stores the password "juf" before the first form closes.
    other.reset();
    ASSERT_TRUE(TeacherGate::Check(product, u"juf"_s));
    // The first manager changes only canabort. Her close must store that change and keep the
    // other's password.
    QTest::mouseClick(child<QCheckBox>(u"cbCanAbort"_s), Qt::LeftButton);
    form.reset();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(option(u"canabort"_s), u"1"_s) << "her change is stored";
    EXPECT_TRUE(TeacherGate::Check(product, u"juf"_s)) << "the other's password stays";

    open();
    other = openOther();
    // In the second round the other toggles canabort from 1 to 0 and closes first.
    QTest::mouseClick(other->findChild<QCheckBox *>(u"cbCanAbort"_s), Qt::LeftButton);
    other.reset();
    ASSERT_EQ(option(u"canabort"_s), u"0"_s);
    // She changes the password and also toggles canabort from 1 to 0. Both ended at the same
    // value, yet canabort counts as changed by both.
    type(u"edPassword"_s, u"x"_s);
    QTest::mouseClick(child<QCheckBox>(u"cbCanAbort"_s), Qt::LeftButton);
    form.reset();
    // One message refuses her whole change. Her password edit is dropped along with the
    // conflicting field.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().first(), u"Een andere gebruiker heeft het veld Voortijdig afbreken intussen gewijzigd. Uw "
                                     u"wijziging van de leerlingopties is niet opgeslagen; wat de ander opsloeg, blijft "
                                     u"staan."_s);
    EXPECT_EQ(option(u"canabort"_s), u"0"_s);
    EXPECT_TRUE(TeacherGate::Check(product, u"juf"_s)) << "nothing of hers is stored";
}

TEST_F(Manager, AStartThatCannotOpenTheTablesLeavesTheOptionsAlone)
{
    writeOptions({{u"p"_s, u"meester"_s}, {u"canabort"_s, u"1"_s}, {u"edexpath"_s, u"/edex/"_s}});
    // The file's bytes are read before the form opens, so any write at all shows up as a
    // difference.
    QFile before(central + u"/options.ini"_s);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray text = before.readAll();
    before.close();
    // Without the data folder the tables cannot open, and the start fails.
    QDir(central + u"/data"_s).removeRecursively();
    open();
    EXPECT_EQ(boxes.texts().size(), 1) << "the engine's error is shown";
    form.reset();
    QFile after(central + u"/options.ini"_s);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The file must be byte for byte the same. The clear password "meester" is not hashed either.
    EXPECT_EQ(after.readAll(), text);
}

TEST_F(Manager, ClosingAfterNewPupilsRemindsOfTheirLevelsOnlyThroughTheButton)
{
    addGroup(u"A"_s, {});
    open();
    click(u"TabPupils"_s);
    click(u"btNewPupil"_s);
    type(u"dbedVoornaam"_s, u"Ada"_s);
    click(u"TabGroups"_s);
    // NewPupilsEntered is set, so btClose shows one reminder and still closes. No answer is queued
    // for it.
    click(u"btClose"_s);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().at(0).startsWith(u"U heeft één of meer nieuwe leerlingen ingevoerd."_s));
    EXPECT_FALSE(form->isVisible());
}

// A change typed on the pupils' page is stored however the teacher closes: the close button, or
// the menu (or the title bar) after its question.
TEST_F(Manager, ClosingStoresAPupilsTypedChange)
{
    const int a = addGroup(u"A"_s, {u"Bo"_s});
    // The name grows each round. The button round gives "Bob" and the menu round gives "Bobb".
    QString name = u"Bo"_s;
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "menu" : "button");
        open();
        click(u"TabPupils"_s);
        ASSERT_TRUE(form->tbPupils->Locate(u"FirstName"_s, name));
        // end(false) puts the cursor after the text without selecting, so the typed "b" is
        // appended.
        child<QLineEdit>(u"dbedVoornaam"_s)->end(false);
        type(u"dbedVoornaam"_s, u"b"_s);
        name += u"b"_s;
        if (byMenu) {
            // Closing from the menu asks a question first, and Yes lets it close.
            boxes.queue(Answer::Yes);
            form->findChild<QAction *>(u"Afsluiten1"_s)->trigger();
        } else {
            click(u"btClose"_s);
        }
        EXPECT_FALSE(form->isVisible()) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(pupilNames(a), QStringList{name});
        // The form is destroyed each round so the next open() starts fresh, and the box texts are
        // cleared with it.
        form.reset();
        boxes.clear();
    }
}

// The end of the desktop session (a logout, a shutdown) stores what was typed as closing does,
// without a box that nobody could answer.
TEST_F(Manager, TheEndOfTheSessionStoresATypedChangeAsClosingDoes)
{
    const int a = addGroup(u"A"_s, {u"Bo"_s});
    open();
    click(u"TabPupils"_s);
    ASSERT_TRUE(form->tbPupils->Locate(u"FirstName"_s, u"Bo"_s));
    child<QLineEdit>(u"dbedVoornaam"_s)->end(false);
    type(u"dbedVoornaam"_s, u"b"_s);
    // This imitates the desktop session ending. The form must close and store "Bob" as closing
    // does.
    EXPECT_TRUE(lx::test::RunToSessionEnd([] { lx::test::EndSession(); }));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(pupilNames(a), QStringList{u"Bob"_s});
    // shown() must be empty, not just texts(): no box of any kind may appear.
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
}

// A birth date that is no day of the calendar is refused in words wherever the pupil's row is
// stored, and the teacher keeps the row and what he typed, to correct it; the register keeps the
// date it had. The corrected date is then stored.
enum class StoredBy { OtherPage, OtherPupil, NewPupil, Closing };

// One impossible date case: the test name, the raw UTF-8 text typed, and the action that makes the
// form store the row.
struct ImpossibleDateRow
{
    const char *name;
    const char *typed;
    StoredBy storedBy;
};

class ImpossibleBirthDate : public lx::test::ManagerFixture, public ::testing::WithParamInterface<ImpossibleDateRow>
{
protected:
    // Reads through a fresh cursor of the other user. This is the date as stored, not as the form
    // shows it.
    QDate bornDate(const QString &firstName)
    {
        auto pupils = table(u"pupils"_s);
        EXPECT_TRUE(pupils->Locate(u"FirstName"_s, firstName));
        return pupils->FieldByName(u"BornDate"_s).AsDate();
    }
    // The whole field is selected first, so the typed text replaces the shown date.
    void retype(const QString &text)
    {
        child<QLineEdit>(u"dbedBornDate"_s)->selectAll();
        type(u"dbedBornDate"_s, text);
    }
};

TEST_P(ImpossibleBirthDate, IsRefusedInWordsAndTheEditIsKept)
{
    const ImpossibleDateRow &row = GetParam();
    const QString typed = QString::fromUtf8(row.typed);
    addGroup(u"A"_s, {u"Ada"_s, u"Bo"_s});
    {
        auto pupils = table(u"pupils"_s);
        ASSERT_TRUE(pupils->Locate(u"FirstName"_s, u"Bo"_s));
        pupils->Edit();
        // Bo gets a valid stored date that later checks compare against. The form shows it as
        // "1-5-2016".
        pupils->FieldByName(u"BornDate"_s).SetAsDate(QDate(2016, 5, 1));
        pupils->Post();
    }
    open();
    click(u"TabPupils"_s);
    ASSERT_TRUE(form->tbPupils->Locate(u"FirstName"_s, u"Bo"_s));
    EXPECT_EQ(child<QLineEdit>(u"dbedBornDate"_s)->text(), u"1-5-2016"_s);
    retype(typed);

    // Each case stores the row in a different way. The refusal must be the same for all of them.
    switch (row.storedBy) {
    case StoredBy::OtherPage:
        click(u"TabGroups"_s);
        break;
    case StoredBy::OtherPupil: {
        auto *grid = child<QTableView>(u"DBGrid2"_s);
        QModelIndex ada;
        // The loops look for a visible cell that starts with "Ada". Hidden columns are skipped
        // because their cells cannot be clicked.
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                if (!grid->isColumnHidden(c) && grid->model()->index(r, c).data().toString().startsWith(u"Ada"_s))
                    ada = grid->model()->index(r, c);
            }
        }
        ASSERT_TRUE(ada.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(ada).center());
        break;
    }
    case StoredBy::NewPupil:
        click(u"btNewPupil"_s);
        break;
    case StoredBy::Closing:
        // Closing with an impossible date must leave the form open.
        boxes.queue(Answer::No); // not closed without the change
        click(u"btClose"_s);
        EXPECT_TRUE(form->isVisible());
        break;
    }
    ASSERT_EQ(boxes.texts().size(), 1);
    // The message quotes the text exactly as typed, for example "31-02-2016" and not a normalized
    // date.
    EXPECT_TRUE(boxes.texts()[0].startsWith(u"\"%1\" bij Geboren is geen bestaande datum."_s.arg(typed)))
        << boxes.texts()[0].toStdString();
    EXPECT_EQ(child<QLineEdit>(u"dbedBornDate"_s)->text(), typed);
    // The row stays in edit on Bo, with the typed text kept, so the teacher can correct it.
    EXPECT_EQ(form->tbPupils->State(), lx::db::TDataSetState::Edit);
    EXPECT_EQ(form->tbPupils->FieldByName(u"FirstName"_s).AsString(), u"Bo"_s);
    // The stored date is still the one seeded above.
    EXPECT_EQ(bornDate(u"Bo"_s), QDate(2016, 5, 1));

    boxes.clear();
    // "28-2-2016" is a valid date, so leaving the page stores 2016-02-28 without a box.
    retype(u"28-2-2016"_s);
    click(u"TabGroups"_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(bornDate(u"Bo"_s), QDate(2016, 2, 28));
}

// The dates are 31 February, 29 February in 2015 (not a leap year), month 13, day 0, and a word
// that is no date. Between them they cover all four ways of storing.
INSTANTIATE_TEST_SUITE_P(
    Dates, ImpossibleBirthDate,
    ::testing::Values(ImpossibleDateRow{"thirtyFirstOfFebruaryOnAnotherPage", "31-02-2016", StoredBy::OtherPage},
                      ImpossibleDateRow{"leapDayOfNoLeapYearForAnotherPupil", "29-2-2015", StoredBy::OtherPupil},
                      ImpossibleDateRow{"thirteenthMonthBeforeANewPupil", "1-13-2016", StoredBy::NewPupil},
                      ImpossibleDateRow{"dayNoughtAtClosing", "0-3-2016", StoredBy::Closing},
                      ImpossibleDateRow{"noDateAtAllOnAnotherPage", "morgen", StoredBy::OtherPage}),
    lx::test::RowName());

} // namespace
