#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"
#include "tests/support/rowname.h"
#include "tests/support/sessionend.h"

#include "admin/compose/pickexercise.h"
#include "admin/pupils/brpupils.h"
#include "admin/pupils/levellistbox.h"
#include "admin/pupils/setupexercises.h"
#include "foundation/levels/levellist.h"
#include "foundation/levels/levellistfile.h"
#include "foundation/levels/unfinished.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QFile>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::TBrPupilsForm;
using lx::admin::TPickExerciseForm;
using lx::levels::LevelList;
using lx::ui::Answer;

namespace {

// The demo folder's lines: 0 Groep 4, 1 Klankgroepen, 2 ei/ij (1), 3 au/ou (2), 4 Groep 5,
// 5 Het einde van het woord, 6 d of t (3), 7 Lettergrepen, 8 open (4), 9 Groep 6, 10 gesloten (5),
// 11 herhaling (6), and further groups after those.
class PupilsForm : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        AdminSchool::SetUp();
        for (const QString &name : {u"PSettings"_s, u"TYPELIST"_s, u"Results"_s})
            m_pupilsRows.push_back(std::make_unique<lx::test::RowsAsTheyWere>(m_check, Aliases::Product, name));
        auto settings = settingsOf(pupilNo(u"Sanne"_s));
        ASSERT_TRUE(settings);
        folder = settings->FieldByName(u"ExerciseMapNo"_s).AsInteger();
        QString text;
        ASSERT_TRUE(lx::levels::ReadLevelListTemplate(ProductDir(), folder, text));
        levels.SetText(text);
        ASSERT_GE(levels.Count(), 12);
    }

    void TearDown() override
    {
        m_pupilsRows.clear(); // each test starts on the pupils as the demo made them
        AdminSchool::TearDown();
    }

    std::unique_ptr<TBrPupilsForm> openOn(int pupil)
    {
        auto form = std::make_unique<TBrPupilsForm>();
        form->PupilGiven = true;
        form->LocateGroup(groupOf(pupil));
        form->SetPupilNo(pupil);
        form->show();
        return form;
    }
    int exerciseAt(int line) const { return levels.ExerciseNo(line); }
    // The tick mask of the folder's lines with these lines ticked.
    std::string ticks(std::initializer_list<int> lines) const
    {
        std::string mask(size_t(levels.Count()), '0');
        for (const int line : lines)
            mask[size_t(line)] = '1';
        return mask;
    }
    void clickBox(TBrPupilsForm &form, int line)
    {
        lx::test::ClickAndFinish(form.lb->viewport(), form.lb->CheckRect(line).center());
    }
    void clickLine(TBrPupilsForm &form, int line)
    {
        QRect row = form.lb->visualRect(form.lb->model()->index(line, 0));
        lx::test::ClickAndFinish(form.lb->viewport(), QPoint(row.left() + 60, row.center().y()));
    }
    // Picks the exercise on this row of the folder in the picker, when it shows.
    [[nodiscard]] lx::test::ModalGuard pickRow(int row)
    {
        return lx::test::OnModal<TPickExerciseForm>([row](TPickExerciseForm *picker) {
            picker->grExercises->selectRow(row);
            picker->findChild<QPushButton *>(u"btOK"_s)->click();
        });
    }
    std::string storedTicks(int pupil)
    {
        auto settings = settingsOf(pupil);
        if (!settings)
            return "<no row>";
        const LevelList list(settings->FieldByName(u"ExerciseList"_s).AsString());
        std::string ticks;
        for (int i = 0; i < list.Count(); ++i)
            ticks += list.Selected(i) ? '1' : '0';
        return ticks;
    }
    int stored(int pupil, const QString &field)
    {
        auto settings = settingsOf(pupil);
        return settings ? settings->FieldByName(field).AsInteger() : -1;
    }

    int folder = 0;
    LevelList levels;

private:
    std::vector<std::unique_ptr<lx::test::RowsAsTheyWere>> m_pupilsRows;
};

TEST_F(PupilsForm, ANewPupilGetsTheFolderAndHisOwnLevels)
{
    const int lucas = pupilNo(u"Lucas"_s);
    ASSERT_FALSE(settingsOf(lucas));
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(lucas);
    EXPECT_EQ(form->lb->count(), 0);
    EXPECT_FALSE(form->cbCanPrintpaper->isEnabled());
    auto picked = pickRow(0); // a main heading: the picker moves on to the first exercise under it
    QTest::mouseClick(form->btPickExercise, Qt::LeftButton);
    ASSERT_TRUE(picked.Wait()); // the picker opens after the click
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
    ASSERT_EQ(form->lb->count(), levels.Count());
    EXPECT_FALSE(form->ExerciseMapEdit->text().isEmpty());
    EXPECT_TRUE(form->lb->IsChecked(2));
    clickBox(*form, 6);
    EXPECT_TRUE(form->lb->IsChecked(6));
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored(lucas, u"ExerciseMapNo"_s), folder);
    EXPECT_EQ(stored(lucas, u"ExerciseNo"_s), exerciseAt(2));
    EXPECT_EQ(storedTicks(lucas), ticks({2, 6}));
    EXPECT_EQ(stored(lucas, u"Tag"_s), 0);
}

TEST_F(PupilsForm, AnotherFolderAsksBeforeThePupilsResultsGo)
{
    const int sanne = pupilNo(u"Sanne"_s);
    addRow(u"Results"_s, sanne, u"PercCorrect"_s, 90);
    addRow(u"Results"_s, sanne, u"PercCorrect"_s, 40);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(sanne);

    boxes.queue(Answer::No);
    auto pickedAgain = pickRow(6);
    QTest::mouseClick(form->btPickExercise, Qt::LeftButton);
    ASSERT_TRUE(pickedAgain.Wait()); // the picker opens after the click
    EXPECT_EQ(boxes.texts(), QStringList{u"Als u deze oefeningenmap kiest, worden de 2 resultaten van Sanne "
                                         u"verwijderd. Wilt u doorgaan?"_s});
    EXPECT_EQ(rowsOf(u"Results"_s, sanne), 2);
    EXPECT_EQ(form->lb->count(), levels.Count());
    EXPECT_TRUE(form->lb->IsChecked(11)); // the list as it was

    boxes.clear();
    boxes.queue(Answer::Yes);
    auto pickedOnceMore = pickRow(6);
    QTest::mouseClick(form->btPickExercise, Qt::LeftButton);
    ASSERT_TRUE(pickedOnceMore.Wait()); // the picker opens after the click
    EXPECT_EQ(rowsOf(u"Results"_s, sanne), 0);
    boxes.queue(Answer::Yes); // only one level ticked: keep it all the same
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), u"U heeft maar 1 oefening voor de leerling geselecteerd. U kunt ook meerdere "
                                    u"oefeningen aanvinken. Wilt u toch deze instellingen bewaren?"_s);
    EXPECT_EQ(stored(sanne, u"ExerciseNo"_s), exerciseAt(6));
    EXPECT_EQ(storedTicks(sanne), ticks({6}));
}

TEST_F(PupilsForm, HeadingsTickTheirLinesAndTheCurrentLevelStaysTicked)
{
    const int daan = pupilNo(u"Daan"_s);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(daan);
    ASSERT_EQ(form->lb->CurrentExerciseNo(), exerciseAt(2));
    clickBox(*form, 0); // Groep 4 was ticked: its lines go off, the current level stays
    for (int line : {0, 1, 3})
        EXPECT_FALSE(form->lb->IsChecked(line)) << line;
    EXPECT_TRUE(form->lb->IsChecked(2));
    EXPECT_TRUE(form->lb->IsChecked(4));

    clickBox(*form, 2);
    EXPECT_EQ(boxes.texts(), QStringList{u"U kunt dit niveau niet uitvinken, want de leerling gaat de volgende beurt "
                                         u"met deze oefening beginnen. Kies eerst één of meer andere niveaus voor de "
                                         u"leerling."_s});
    EXPECT_TRUE(form->lb->IsChecked(2));

    lx::test::ClickAndFinish(form->lbAllOff, form->lbAllOff->anchorRect(u"uit"_s).center());
    for (int line = 0; line < levels.Count(); ++line)
        EXPECT_EQ(form->lb->IsChecked(line), line == 2) << line;

    clickLine(*form, 10); // not ticked: it does not become the current level
    EXPECT_EQ(form->lb->CurrentExerciseNo(), exerciseAt(2));
    clickBox(*form, 10);
    clickLine(*form, 10);
    EXPECT_EQ(form->lb->CurrentExerciseNo(), exerciseAt(10));
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored(daan, u"ExerciseNo"_s), exerciseAt(10));
    EXPECT_EQ(storedTicks(daan), ticks({2, 10}));
}

// Another teacher stored other levels for the pupil while this form showed the old ones: a tick
// here is not stored over them; the form shows his levels as stored, and the next tick is stored
// with them.
TEST_F(PupilsForm, ATickIsNotStoredOverLevelsAnotherTeacherStoredSinceTheFormShowedThem)
{
    const int daan = pupilNo(u"Daan"_s);
    LevelList only2 = levels;
    for (int line = 0; line < only2.Count(); ++line)
        only2.SetField(line, 4, line == 2 ? u"1"_s : u"0"_s);
    setSettings(daan, u"ExerciseList"_s, only2.Text());
    setSettings(daan, u"ExerciseNo"_s, exerciseAt(2));
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(daan);
    ASSERT_EQ(storedTicks(daan), ticks({2}));
    LevelList theirs = only2;
    theirs.SetField(6, 4, u"1"_s);
    setSettings(daan, u"ExerciseList"_s, theirs.Text());

    clickBox(*form, 10);
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.texts().first().contains(u"intussen gewijzigd"_s)) << boxes.texts().first().toStdString();
    EXPECT_EQ(storedTicks(daan), ticks({2, 6})) << "the other teacher's levels stay";
    EXPECT_TRUE(form->lb->IsChecked(6)) << "shown as stored";
    EXPECT_FALSE(form->lb->IsChecked(10));

    clickBox(*form, 10);
    EXPECT_EQ(storedTicks(daan), ticks({2, 6, 10}));
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
}

// The start level is stored the moment it is chosen, with its tick, not only at "Afsluiten".
TEST_F(PupilsForm, ChoosingAStartLevelStoresItAtOnce)
{
    const int daan = pupilNo(u"Daan"_s);
    LevelList only2 = levels;
    for (int line = 0; line < only2.Count(); ++line)
        only2.SetField(line, 4, line == 2 ? u"1"_s : u"0"_s);
    setSettings(daan, u"ExerciseList"_s, only2.Text());
    setSettings(daan, u"ExerciseNo"_s, exerciseAt(2));
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(daan);
    ASSERT_EQ(storedTicks(daan), ticks({2}));
    form->lb->setCurrentRow(10);
    QTest::mouseClick(form->btSelectStartLevel, Qt::LeftButton);
    EXPECT_EQ(form->lb->CurrentExerciseNo(), exerciseAt(10));
    EXPECT_EQ(stored(daan, u"ExerciseNo"_s), exerciseAt(10));
    EXPECT_EQ(storedTicks(daan), ticks({2, 10}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();

    clickLine(*form, 2); // a click on a ticked line is a choice of level too
    EXPECT_EQ(stored(daan, u"ExerciseNo"_s), exerciseAt(2));
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored(daan, u"ExerciseNo"_s), exerciseAt(2));
}

// Every change of the level list, the folder and the permissions is stored the moment it is
// clicked: the pupil's row is never left in edit while the teacher looks, so her launcher
// stores her advance while the form stays open, and the teacher's next tick keeps it.
TEST_F(PupilsForm, EveryChangeIsStoredAtOnceAndThePupilAdvancesWhileTheFormStaysOpen)
{
    const int daan = pupilNo(u"Daan"_s);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(daan);
    const auto shownTicks = [&] {
        std::string mask;
        for (int i = 0; i < form->lb->count(); ++i)
            mask += form->lb->IsChecked(i) ? '1' : '0';
        return mask;
    };
    const auto clickAnchor = [](lx::ui::THTMLabel *label, const QString &anchor) {
        lx::test::ClickAndFinish(label, label->anchorRect(anchor).center());
    };
    struct Change
    {
        const char *what;
        std::function<void()> click;
    };
    const std::vector<Change> changes = {
        {"an exercise ticked", [&] { clickBox(*form, 10); }},
        {"an exercise unticked", [&] { clickBox(*form, 10); }},
        {"a heading", [&] { clickBox(*form, 9); }},
        {"all off", [&] { clickAnchor(form->lbAllOff, u"uit"_s); }},
        {"all on", [&] { clickAnchor(form->lbAllOn, u"aan"_s); }},
        {"a permission", [&] { QTest::mouseClick(form->cbCanPrintpaper, Qt::LeftButton); }},
    };
    for (const Change &change : changes) {
        change.click();
        EXPECT_EQ(form->tbPupilSettings->State(), lx::db::TDataSetState::Browse) << change.what;
        EXPECT_EQ(storedTicks(daan), shownTicks()) << change.what;
        EXPECT_EQ(settingsOf(daan)->FieldByName(u"CanPrintpaper"_s).AsBoolean(), form->cbCanPrintpaper->isChecked())
            << change.what;
        // The launcher stores the pupil's difficult words at the end of her turn meanwhile.
        auto launcher = settingsOf(daan);
        ASSERT_TRUE(launcher);
        EXPECT_FALSE(launcher->IsRecordLocked()) << change.what;
        EXPECT_NO_THROW({
            launcher->Edit();
            launcher->FieldByName(u"PersonalWords"_s).SetAsString(QString::fromLatin1(change.what));
            launcher->Post();
        }) << change.what;
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();

    EXPECT_EQ(settingsOf(daan)->FieldByName(u"PersonalWords"_s).AsString(), u"a permission"_s);

    // A norm being typed holds nothing either; it is stored when the teacher is done with it.
    lx::admin::TSetUpExercisesForm norms(form.get());
    norms.SetDataSet(form->tbPupilSettings.get());
    norms.show();
    QLineEdit *edit = norms.EditOf(u"Ex5PercCorrect"_s);
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClicks(edit, u"64"_s);
    EXPECT_FALSE(settingsOf(daan)->IsRecordLocked()) << "the row is held while the teacher types";
    norms.btOK->click();
    EXPECT_FALSE(norms.isVisible());
    EXPECT_EQ(stored(daan, u"Ex5PercCorrect"_s), 64);
    EXPECT_EQ(form->tbPupilSettings->State(), lx::db::TDataSetState::Browse);
}

// The pupil advanced in the launcher while the form shows her old level: the teacher's next
// tick neither undoes the advance nor takes it for a new level of the teacher's, which would
// mark her as not finished and delete her typing lists.
TEST_F(PupilsForm, ALevelTheLauncherStoredMeanwhileIsNoNewLevelOfTheTeachers)
{
    const int finn = pupilNo(u"Finn"_s);
    addRow(u"TYPELIST"_s, finn, u"WordStr"_s, u"ijs"_s);
    const int current = stored(finn, u"ExerciseNo"_s);
    const LevelList list(settingsOf(finn)->FieldByName(u"ExerciseList"_s).AsString());
    // His next level, and another ticked level the teacher takes away.
    QList<int> ticked;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.IsItem(i) && list.Selected(i) && list.ExerciseNo(i) != current)
            ticked << i;
    }
    ASSERT_GE(ticked.size(), 2);
    const int next = ticked.at(0);
    const int unticked = ticked.at(1);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(finn);
    setSettings(finn, u"ExerciseNo"_s, list.ExerciseNo(next));
    setSettings(finn, u"Tag"_s, 1); // and finished the folder
    clickBox(*form, unticked);
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(stored(finn, u"ExerciseNo"_s), list.ExerciseNo(next));
    EXPECT_EQ(stored(finn, u"Tag"_s), 1);
    EXPECT_EQ(rowsOf(u"TYPELIST"_s, finn), 1);
}

TEST_F(PupilsForm, ClosingMakesTheFirstTickedExerciseCurrentNeverAHeading)
{
    const int emma = pupilNo(u"Emma"_s);
    LevelList list = levels;
    list.ToggleHeading(4, 0); // Groep 5 and everything under it
    list.SetItemSelected(5, false, 0);
    list.SetField(4, 4, u"1"_s);
    list.SetField(6, 4, u"0"_s);
    list.SetField(8, 4, u"1"_s);
    setSettings(emma, u"ExerciseList"_s, list.Text()); // ticked: heading 4, heading 7, item 8
    setSettings(emma, u"ExerciseNo"_s, exerciseAt(2)); // not ticked
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(emma);
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(stored(emma, u"ExerciseNo"_s), exerciseAt(8));

    // Only headings ticked: no exercise to start with, and the form says so.
    LevelList headings = levels;
    headings.SetField(0, 4, u"1"_s);
    setSettings(emma, u"ExerciseList"_s, headings.Text());
    boxes.clear();
    auto again = openOn(emma);
    QTest::mouseClick(again->btClose, Qt::LeftButton);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(boxes.texts(), QStringList{u"U heeft geen niveaus geselecteerd. Selecteer één of meer niveaus of "
                                         u"verwijder deze instellingen."_s});
    lx::test::ClickAndFinish(again->lbAllOn, again->lbAllOn->anchorRect(u"aan"_s).center());
    QTest::mouseClick(again->btClose, Qt::LeftButton);
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(stored(emma, u"ExerciseNo"_s), exerciseAt(8));
    EXPECT_EQ(storedTicks(emma), std::string(size_t(levels.Count()), '1'));
}

TEST_F(PupilsForm, ANewCurrentLevelLetsAFinishedPupilWorkAgain)
{
    const int finn = pupilNo(u"Finn"_s);
    setSettings(finn, u"Tag"_s, 1);
    addRow(u"TYPELIST"_s, finn, u"WordStr"_s, u"ijs"_s);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(finn);
    EXPECT_TRUE(form->Label4->isVisible());
    EXPECT_EQ(form->Label4->text(), u"Finn is klaar met deze oefeningenmap."_s);
    clickLine(*form, 3);
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_EQ(stored(finn, u"ExerciseNo"_s), exerciseAt(3));
    EXPECT_EQ(stored(finn, u"Tag"_s), 0);
    EXPECT_EQ(rowsOf(u"TYPELIST"_s, finn), 0);
}

TEST_F(PupilsForm, CopyingPermissionsLeavesTheOtherPupilsLevelsAlone)
{
    const int lotte = pupilNo(u"Lotte"_s);
    const int noah = pupilNo(u"Noah"_s);
    setSettings(noah, u"Tag"_s, 1);
    setSettings(noah, u"ExerciseNo"_s, exerciseAt(8));
    const int typingList = rowsOf(u"TYPELIST"_s, noah) + 1;  // the demo gives him a typing list
    addRow(u"TYPELIST"_s, noah, u"WordStr"_s, u"boek"_s);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(lotte);
    form->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(form->cbCanPrintpaper->isChecked());
    QTest::mouseClick(form->cbCanPrintpaper, Qt::LeftButton, {}, QPoint(8, form->cbCanPrintpaper->height() / 2));
    ASSERT_FALSE(form->cbCanPrintpaper->isChecked());
    boxes.queue(Answer::Yes);
    QTest::mouseClick(form->btCopy, Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), u"De instellingen zijn gekopieerd naar de andere leerlingen van deze groep. \r\r"
                                    u"Ik heb 1 van de 6 leerlingen niet aangepast omdat van die leerlingen nog geen "
                                    u"niveau is ingesteld."_s);
    EXPECT_EQ(stored(noah, u"CanPrintpaper"_s), 0);
    EXPECT_EQ(stored(lotte, u"CanPrintpaper"_s), 0);
    EXPECT_EQ(stored(noah, u"Tag"_s), 1);
    EXPECT_EQ(stored(noah, u"ExerciseNo"_s), exerciseAt(8));
    EXPECT_EQ(rowsOf(u"TYPELIST"_s, noah), typingList);
    QTest::mouseClick(form->btClose2, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PupilsForm, AFolderWithoutTemplateGetsOneWhenPicked)
{
    const int lucas = pupilNo(u"Lucas"_s);
    ASSERT_FALSE(settingsOf(lucas));
    const QString path = lx::levels::LevelListPath(ProductDir(), folder);
    lx::test::TemplateAside imported(path);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(lucas);
    auto picked = pickRow(2);
    QTest::mouseClick(form->btPickExercise, Qt::LeftButton);
    ASSERT_TRUE(picked.Wait()); // the picker opens after the click
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(form->lb->count(), levels.Count());
    boxes.queue(Answer::Yes); // one level is enough here
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_EQ(stored(lucas, u"ExerciseMapNo"_s), folder);
    EXPECT_EQ(stored(lucas, u"ExerciseNo"_s), exerciseAt(2));
    EXPECT_EQ(storedTicks(lucas), ticks({2}));
}

TEST_F(PupilsForm, ATemplateThatCannotBeMadeChangesNothingOfThePupil)
{
    const int julia = pupilNo(u"Julia"_s);
    const int exerciseBefore = stored(julia, u"ExerciseNo"_s);
    const std::string ticksBefore = storedTicks(julia);
    const QString path = lx::levels::LevelListPath(ProductDir(), folder);
    lx::test::TemplateAside blocked(path, true);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(julia);
    auto picked = pickRow(exerciseBefore == exerciseAt(3) ? 2 : 3);
    QTest::mouseClick(form->btPickExercise, Qt::LeftButton);
    ASSERT_TRUE(picked.Wait()); // the picker opens after the click
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Error);
    EXPECT_TRUE(boxes.texts().front().contains(QDir::toNativeSeparators(path))) << boxes.texts().front().toStdString();
    EXPECT_EQ(form->lb->count(), levels.Count());
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_EQ(stored(julia, u"ExerciseMapNo"_s), folder);
    EXPECT_EQ(stored(julia, u"ExerciseNo"_s), exerciseBefore);
    EXPECT_EQ(storedTicks(julia), ticksBefore);
}

// The level list cannot be stored while the start level is ticked (here the row leaves editing
// under the form's hands): the teacher reads why, and the ticks stay on screen.
TEST_F(PupilsForm, AListThatCannotBeStoredIsToldAndItsTicksStay)
{
    const int julia = pupilNo(u"Julia"_s);
    const int line = levels.IndexOf(stored(julia, u"ExerciseNo"_s));
    ASSERT_GE(line, 0);
    lx::ui::ScriptedBoxes boxes;
    boxes.queue(Answer::Yes); // her results may go
    auto form = openOn(julia);
    lx::db::TTable &settings = *form->tbPupilSettings;
    const int listField = settings.FieldNames().indexOf(u"ExerciseList"_s);
    ASSERT_GE(listField, 0);
    int stores = 0;
    QObject::connect(&settings, &lx::db::TTable::fieldChanged, form.get(), [&](int field) {
        if (field == listField && ++stores == 1)
            settings.Cancel();
    });
    auto picked = pickRow(line);
    QTest::mouseClick(form->btPickExercise, Qt::LeftButton);
    ASSERT_TRUE(picked.Wait()); // the picker opens after the click
    QStringList errors;
    for (const auto &box : boxes.shown()) {
        if (box.kind == lx::ui::BoxKind::Error)
            errors << box.text;
    }
    ASSERT_EQ(errors.size(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(errors.front().contains(u"bewerkmodus"_s)) << errors.front().toStdString();
    ASSERT_EQ(form->lb->count(), levels.Count());
    EXPECT_TRUE(form->lb->IsChecked(line));
}

TEST_F(PupilsForm, DeletingSettingsKeepsThePupilsResults)
{
    const int tess = pupilNo(u"Tess"_s);
    addRow(u"Results"_s, tess, u"PercCorrect"_s, 75);
    addRow(u"TYPELIST"_s, tess, u"WordStr"_s, u"vis"_s);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(tess);
    boxes.queue(Answer::No);
    QTest::mouseClick(form->btDeleteSettings, Qt::LeftButton);
    EXPECT_TRUE(settingsOf(tess));
    boxes.queue(Answer::Yes);
    QTest::mouseClick(form->btDeleteSettings, Qt::LeftButton);
    EXPECT_FALSE(settingsOf(tess));
    EXPECT_EQ(form->lb->count(), 0);
    EXPECT_EQ(rowsOf(u"TYPELIST"_s, tess), 0);
    EXPECT_EQ(rowsOf(u"Results"_s, tess), 1);
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

// An exercise added with "Nieuw" and left without its screen has no module to run: it can never
// become a level of the pupil, not by its box, its heading, "Alles aan" or a click on its line,
// and the form says why as the picker does for a start level. A tick it had from before may go.
TEST_F(PupilsForm, AnExerciseWithoutScreenCannotBecomeALevel)
{
    const int unfinished = exerciseAt(11);
    const auto restore = withoutScreen(unfinished);

    const int noah = pupilNo(u"Noah"_s);
    LevelList before = levels;
    for (int line = 0; line < before.Count(); ++line)
        before.SetField(line, 4, line == 2 || line == 11 ? u"1"_s : u"0"_s);
    setSettings(noah, u"ExerciseMapNo"_s, folder);
    setSettings(noah, u"ExerciseList"_s, before.Text());
    setSettings(noah, u"ExerciseNo"_s, exerciseAt(2));
    const QStringList refused{lx::levels::UnfinishedExerciseMessage(levels.Name(11))};
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(noah);

    clickLine(*form, 11); // ticked before: still not a level to start with
    EXPECT_EQ(boxes.texts(), refused);
    EXPECT_EQ(form->lb->CurrentExerciseNo(), exerciseAt(2));
    boxes.clear();
    clickBox(*form, 11); // its old tick goes
    EXPECT_FALSE(form->lb->IsChecked(11));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    clickBox(*form, 11);
    EXPECT_EQ(boxes.texts(), refused);
    EXPECT_FALSE(form->lb->IsChecked(11));

    boxes.clear();
    clickBox(*form, 9); // Groep 6 ticks its lines but this one
    EXPECT_TRUE(form->lb->IsChecked(10));
    EXPECT_FALSE(form->lb->IsChecked(11));
    lx::test::ClickAndFinish(form->lbAllOn, form->lbAllOn->anchorRect(u"aan"_s).center());
    EXPECT_FALSE(form->lb->IsChecked(11));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    std::string allButIt(size_t(levels.Count()), '1');
    allButIt[11] = '0';
    EXPECT_EQ(storedTicks(noah), allButIt);
    EXPECT_EQ(stored(noah, u"ExerciseNo"_s), exerciseAt(2));
}

// Choosing another folder for a pupil who had finished his: the form no longer says he is done
// with it, as the row it stores does not.
TEST_F(PupilsForm, AFinishedPupilGivenAFolderIsNoLongerShownAsFinished)
{
    const int julia = pupilNo(u"Julia"_s);
    setSettings(julia, u"Tag"_s, 1);
    addRow(u"Results"_s, julia, u"PercCorrect"_s, 90);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(julia);
    ASSERT_TRUE(form->Label4->isVisible());
    boxes.queue(Answer::Yes); // her results go
    auto picked = pickRow(6);
    QTest::mouseClick(form->btPickExercise, Qt::LeftButton);
    ASSERT_TRUE(picked.Wait()); // the picker opens after the click
    EXPECT_EQ(form->lb->CurrentExerciseNo(), exerciseAt(6));
    EXPECT_FALSE(form->Label4->isVisible());
    boxes.queue(Answer::Yes); // one level is enough here
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_EQ(stored(julia, u"Tag"_s), 0);
}

TEST_F(PupilsForm, ThePickerDoesNotCloseOnATrailingHeading)
{
    {
        auto exer = table(Aliases::Product, u"Exer"_s);
        exer->Append();
        exer->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(folder);
        exer->FieldByName(u"OrderNo"_s).SetAsInteger(999999);
        exer->FieldByName(u"ExerciseNo"_s).SetAsInteger(999999);
        exer->FieldByName(u"Name"_s).SetAsString(u"Nog te maken"_s);
        exer->FieldByName(u"Tag"_s).SetAsInteger(1);
        exer->Post();
    }
    const auto removeRow = qScopeGuard([&] {
        auto exer = table(Aliases::Product, u"Exer"_s);
        if (exer->Locate(u"ExerciseNo"_s, 999999))
            exer->Delete();
    });
    lx::ui::ScriptedBoxes boxes;
    TPickExerciseForm picker;
    picker.SetExerciseMapNo(folder);
    picker.show();
    picker.grExercises->selectRow(levels.Count());
    picker.findChild<QPushButton *>(u"btOK"_s)->click();
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(boxes.texts(), QStringList{u"U heeft geen geldige oefening gekozen."_s});
    picker.grExercises->selectRow(9); // "Groep 6": its first exercise
    picker.findChild<QPushButton *>(u"btOK"_s)->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.ExerciseNo(), exerciseAt(10));
}

// The end of the desktop session (a logout, a shutdown) while the form is open stores the
// settings as closing does, without the question about a single exercise; a level list that
// closing refuses is not stored (a permission is stored when it is clicked, as every change of
// the form), and the program still ends.
TEST_F(PupilsForm, TheEndOfTheSessionStoresTheSettingsAsClosingDoes)
{
    const int daan = pupilNo(u"Daan"_s);
    const int emma = pupilNo(u"Emma"_s);
    LevelList headings = levels;
    headings.SetField(0, 4, u"1"_s);
    setSettings(emma, u"ExerciseList"_s, headings.Text());  // no exercise ticked: closing refuses
    const std::string emmasTicks = storedTicks(emma);
    struct Case
    {
        int pupil;
        bool stored;
    };
    for (const Case &c : {Case{daan, true}, Case{emma, false}}) {
        SCOPED_TRACE(c.pupil);
        lx::ui::ScriptedBoxes boxes;
        auto form = openOn(c.pupil);
        const int printBefore = stored(c.pupil, u"CanPrintpaper"_s);
        if (c.stored) // everything off but the current level: closing asks about the single exercise
            lx::test::ClickAndFinish(form->lbAllOff, form->lbAllOff->anchorRect(u"uit"_s).center());
        form->PageControl1->setCurrentIndex(1);
        QTest::mouseClick(form->cbCanPrintpaper, Qt::LeftButton, {}, QPoint(8, form->cbCanPrintpaper->height() / 2));
        EXPECT_TRUE(lx::test::RunToSessionEnd([&] {
            QTimer::singleShot(0, form.get(), [] { lx::test::EndSession(); });
            form->exec();
        }));
        EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(form->isVisible(), !c.stored);
        form.reset();
        EXPECT_EQ(stored(c.pupil, u"CanPrintpaper"_s), 1 - printBefore);
        EXPECT_EQ(storedTicks(c.pupil), c.stored ? ticks({2}) : emmasTicks);
    }
}

// Another teacher deleted the pupil's settings while this form showed them. A change of them is
// refused: the message says that it is not stored, the form shows the pupil as stored now
// (without settings), nothing new is stored, and "Afsluiten" closes without asking again.
struct DeletedRowChange
{
    const char *name;
    std::function<void(TBrPupilsForm &form, int line)> change;
};

void PrintTo(const DeletedRowChange &change, std::ostream *os)
{
    *os << change.name;
}

class PupilsFormOnADeletedRow : public PupilsForm, public ::testing::WithParamInterface<DeletedRowChange>
{};

TEST_P(PupilsFormOnADeletedRow, ItsChangeIsRefusedAndTheFormShowsWhatIsStored)
{
    const int daan = pupilNo(u"Daan"_s);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(daan);
    ASSERT_GT(form->lb->count(), 10);
    ASSERT_FALSE(form->ExerciseMapEdit->text().isEmpty());
    {
        auto other = settingsOf(daan); // the other teacher's session
        ASSERT_TRUE(other);
        other->Delete();
    }

    GetParam().change(*form, 10);
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    const QString told = boxes.texts().first();
    EXPECT_TRUE(told.startsWith(u"De rij is intussen verwijderd uit tabel Leerlinginstellingen. "_s)) << told.toStdString();
    EXPECT_TRUE(told.contains(u"Uw wijziging is niet opgeslagen"_s)) << told.toStdString();
    EXPECT_FALSE(settingsOf(daan)) << "nothing of hers is stored";
    EXPECT_EQ(form->lb->count(), 0) << "the form shows him as stored: without settings";
    EXPECT_TRUE(form->ExerciseMapEdit->text().isEmpty());
    EXPECT_FALSE(form->cbCanPrintpaper->isEnabled());
    EXPECT_FALSE(form->bbOefenen->isEnabled());
    EXPECT_EQ(form->tbPupilSettings->State(), lx::db::TDataSetState::Browse);

    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible()) << "Afsluiten closes";
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_FALSE(settingsOf(daan));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PupilsFormOnADeletedRow,
    ::testing::Values(
        DeletedRowChange{"a tick",
                         [](TBrPupilsForm &form, int line) {
                             lx::test::ClickAndFinish(form.lb->viewport(), form.lb->CheckRect(line).center());
                         }},
        DeletedRowChange{"all on",
                         [](TBrPupilsForm &form, int) {
                             lx::test::ClickAndFinish(form.lbAllOn, form.lbAllOn->anchorRect(u"aan"_s).center());
                         }},
        DeletedRowChange{"a permission",
                         [](TBrPupilsForm &form, int) { QTest::mouseClick(form.cbCanPrintpaper, Qt::LeftButton); }},
        DeletedRowChange{"a norm",
                         [](TBrPupilsForm &form, int) {
                             form.PageControl1->setCurrentIndex(1);
                             bool closed = false;
                             auto onNorms = lx::test::OnModal<lx::admin::TSetUpExercisesForm>(
                                 [&](lx::admin::TSetUpExercisesForm *norms) {
                                     QLineEdit *edit = norms->EditOf(u"Ex5PercCorrect"_s);
                                     edit->selectAll();
                                     QTest::keyClicks(edit, u"64"_s);
                                     norms->btOK->click();
                                     // Shown as stored now: nothing to store, so OK closes at once.
                                     EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
                                     if (norms->isVisible())
                                         norms->btOK->click();
                                     closed = !norms->isVisible();
                                     if (!closed) { // her value given up, so that the form closes
                                         QTest::keyClick(edit, Qt::Key_Escape);
                                         norms->btOK->click();
                                     }
                                 });
                             QTest::mouseClick(form.bbOefenen, Qt::LeftButton);
                             EXPECT_TRUE(onNorms.Wait());
                             EXPECT_TRUE(closed);
                         }}),
    lx::test::RowName());

} // namespace
