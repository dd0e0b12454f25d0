/*
 * Exercises the teacher's pupil browser and the dialogs it opens for a pupil's exercise norms and
 * for giving a group of pupils one exercise folder. The fixture loads Sanne's exercise folder and
 * its level list, which the tests use to check lines, names and stored ticks. Each test registers
 * an OnModal handler before the click that opens a modal dialog, so the handler runs inside that
 * dialog's event loop and Wait reports whether it came. ScriptedBoxes records every message box
 * and plays back queued answers, and stored values are read back afresh through settingsOf after
 * the forms act.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"

#include "admin/compose/pickexercise.h"
#include "admin/pupils/brpupils.h"
#include "admin/pupils/levellistbox.h"
#include "admin/pupils/picklistgroup.h"
#include "admin/pupils/setupexercises.h"
#include "foundation/levels/levellist.h"
#include "foundation/levels/levellistfile.h"
#include "foundation/levels/unfinished.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::TBrPupilsForm;
using lx::admin::TPickExerciseForm;
using lx::admin::TPickListGroupForm;
using lx::admin::TSetUpExercisesForm;
using lx::levels::LevelList;
using lx::ui::Answer;

namespace {

// Tests address level lines by index, so they depend on the level list loaded in SetUp and on the
// pupils and groups the school provides.
class PupilNorms : public lx::test::AdminSchool
{
protected:
    // The folder and level list come from Sanne's own settings row, so the expected names,
    // exercise numbers and tick masks match what the forms load for her group. The count check
    // guards the line indices the tests use.
    void SetUp() override
    {
        AdminSchool::SetUp();
        auto settings = settingsOf(pupilNo(u"Sanne"_s));
        ASSERT_TRUE(settings);
        folder = settings->FieldByName(u"ExerciseMapNo"_s).AsInteger();
        QString text;
        ASSERT_TRUE(lx::levels::ReadLevelListTemplate(ProductDir(), folder, text));
        levels.SetText(text);
        ASSERT_GE(levels.Count(), 12);
    }
    // PupilGiven is set before the group and pupil are located, and the form is shown non-modally
    // so a test can go on clicking it. The caller owns the form.
    std::unique_ptr<TBrPupilsForm> openOn(int pupil)
    {
        auto form = std::make_unique<TBrPupilsForm>();
        form->PupilGiven = true;
        form->LocateGroup(groupOf(pupil));
        form->SetPupilNo(pupil);
        form->show();
        return form;
    }
    // Returns -1 when the pupil has no settings row, so the comparison fails instead of
    // dereferencing nothing.
    double stored(int pupil, const QString &field)
    {
        auto settings = settingsOf(pupil);
        return settings ? settings->FieldByName(field).AsFloat() : -1;
    }
    // Reads the stored ExerciseList into a mask of '1' for a selected line and '0' otherwise. "<no
    // row>" never equals a mask built by ticks.
    std::string storedTicks(int pupil)
    {
        auto settings = settingsOf(pupil);
        if (!settings)
            return "<no row>";
        const LevelList list(settings->FieldByName(u"ExerciseList"_s).AsString());
        std::string mask;
        for (int i = 0; i < list.Count(); ++i)
            mask += list.Selected(i) ? '1' : '0';
        return mask;
    }
    // Every index passed must be below levels.Count(). For example, with 13 levels, ticks({6, 10})
    // gives "0000001000100".
    std::string ticks(std::initializer_list<int> lines) const
    {
        std::string mask(size_t(levels.Count()), '0');
        for (const int line : lines)
            mask[size_t(line)] = '1';
        return mask;
    }
    // Selecting everything and pressing Delete first makes the typed text replace the field
    // instead of being added to it. A failed ASSERT only leaves this helper.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        ASSERT_TRUE(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Clicks the centre of the line's check rectangle, so the click toggles the tick rather than
    // only selecting the line.
    static void clickBox(lx::admin::TLevelListBox *lb, int line)
    {
        lx::test::ClickAndFinish(lb->viewport(), lb->CheckRect(line).center());
    }
    // The returned guard answers the next exercise picker by selecting the row and pressing OK.
    // The caller keeps it and calls Wait after the click that opens the picker.
    [[nodiscard]] static lx::test::ModalGuard pickRow(int row)
    {
        return lx::test::OnModal<TPickExerciseForm>([row](TPickExerciseForm *picker) {
            picker->grExercises->selectRow(row);
            picker->findChild<QPushButton *>(u"btOK"_s)->click();
        });
    }
    // Clicks in the first visible column, since a hidden column has no area to click. Ctrl adds
    // the row to the selection instead of replacing it.
    static void ctrlClickPupil(TPickListGroupForm &group, int row)
    {
        int column = 0;
        while (group.grPupils->isColumnHidden(column))
            ++column;
        const QRect rect = group.grPupils->visualRect(group.grPupils->model()->index(row, column));
        QTest::mouseClick(group.grPupils->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    }

    // Sanne's ExerciseMapNo as read in SetUp, which the group tests expect to be stored for the
    // marked pupils.
    int folder = 0;
    LevelList levels;
};

TEST_F(PupilNorms, NormsAreStoredInThePupilsRowAtOnce)
{
    const int sanne = pupilNo(u"Sanne"_s);
    // Kept so the refused text can be checked against the value that stays stored.
    const double oldRows = stored(sanne, u"Ex5RowCount"_s);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(sanne);
    form->PageControl1->setCurrentIndex(1);
    ASSERT_EQ(form->PageControl1->tabText(1), u"Oefenen"_s);
    ASSERT_TRUE(form->bbOefenen->isEnabled());
    bool answered = false;
    // Runs inside the norms dialog once the click below opens it. The checks stop at the handler's
    // end and the dialog stays open until btOK succeeds.
    auto onSetUpExercisesForm = lx::test::OnModal<TSetUpExercisesForm>([&](TSetUpExercisesForm *norms) {
        answered = true;
        EXPECT_EQ(norms->windowTitle(), u"Leerlinginstellingen van de oefeningen"_s);
        // Each exercise page of EXERPAGE shows its own notebook page.
        for (int row = 0; row < norms->DBCtrlGrid1->count(); ++row) {
            norms->DBCtrlGrid1->setCurrentRow(row);
            EXPECT_EQ(norms->Notebook1->currentIndex() + 1, norms->DBCtrlGrid1->item(row)->data(Qt::UserRole).toInt());
        }
        EXPECT_EQ(norms->EditOf(u"Ex5RowCount"_s)->text(), QString::number(oldRows));
        typeInto(norms->EditOf(u"Ex5PercCorrect"_s), u"65"_s);
        typeInto(norms->EditOf(u"Ex8FlashTime"_s), u"1,5"_s);
        // Not an integer, so the next OK is refused with the first box and the field shows the
        // stored value again.
        typeInto(norms->EditOf(u"Ex5RowCount"_s), u"drie"_s);
        norms->btOK->click(); // refused: the form stays and the row keeps its value
        EXPECT_TRUE(norms->isVisible());
        EXPECT_EQ(norms->EditOf(u"Ex5RowCount"_s)->text(), QString::number(oldRows));
        // Outside 0 to 100, so this OK is refused with the second box.
        typeInto(norms->EditOf(u"Ex4PercCorrect"_s), u"120"_s);
        norms->btOK->click();
        EXPECT_TRUE(norms->isVisible());
        // The refused 120 has gone back to the stored 80, as the final check shows, so this OK
        // closes the dialog.
        norms->btOK->click();
        EXPECT_FALSE(norms->isVisible());
    });
    QTest::mouseClick(form->bbOefenen, Qt::LeftButton);
    ASSERT_TRUE(onSetUpExercisesForm.Wait()); // the form opens once the click is over
    ASSERT_TRUE(answered);
    EXPECT_EQ(boxes.texts(), (QStringList{u"'drie' is geen geldig geheel getal."_s,
                                          u"Vul bij \"Score voldoende bij\" een getal van 0 tot en met 100 in."_s}));
    // Stored as they are entered: the pupil's row is not held while the teacher goes on, or
    // her launcher could not store her advance meanwhile.
    EXPECT_EQ(form->tbPupilSettings->State(), lx::db::TDataSetState::Browse);
    // Checked while the browser is still open, to show the norm was stored on OK and not on
    // closing.
    EXPECT_EQ(stored(sanne, u"Ex5PercCorrect"_s), 65);
    EXPECT_FALSE(settingsOf(sanne)->IsRecordLocked());
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored(sanne, u"Ex5PercCorrect"_s), 65);
    EXPECT_EQ(stored(sanne, u"Ex8FlashTime"_s), 1.5);
    EXPECT_EQ(stored(sanne, u"Ex5RowCount"_s), oldRows);
    EXPECT_EQ(stored(sanne, u"Ex4PercCorrect"_s), 80);
}

// Another teacher stored a norm of the pupil while this form showed the old one: the value typed
// over it is refused, told, shown as stored now, and stored when she types it again.
TEST_F(PupilNorms, ANormChangedElsewhereSinceItWasShownIsNotStoredOverIt)
{
    const int sanne = pupilNo(u"Sanne"_s);
    setSettings(sanne, u"Ex5PercCorrect"_s, 60);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(sanne);
    form->PageControl1->setCurrentIndex(1);
    auto onNorms = lx::test::OnModal<TSetUpExercisesForm>([&](TSetUpExercisesForm *norms) {
        QLineEdit *edit = norms->EditOf(u"Ex5PercCorrect"_s);
        ASSERT_EQ(edit->text(), u"60"_s);
        // Stores 70 under the open dialog, so the 60 it shows is out of date when she types over
        // it.
        setSettings(sanne, u"Ex5PercCorrect"_s, 70); // the other teacher
        typeInto(edit, u"65"_s);
        norms->btOK->click();
        EXPECT_TRUE(norms->isVisible()) << "her form stays open";
        EXPECT_EQ(edit->text(), u"70"_s) << "shown as stored";
        EXPECT_EQ(stored(sanne, u"Ex5PercCorrect"_s), 70) << "the other teacher's value stays";
        // Typed over the value as stored now, so this OK is accepted and 65 is stored.
        typeInto(edit, u"65"_s);
        norms->btOK->click();
        EXPECT_FALSE(norms->isVisible());
    });
    QTest::mouseClick(form->bbOefenen, Qt::LeftButton);
    ASSERT_TRUE(onNorms.Wait());
    EXPECT_EQ(boxes.texts(), QStringList{u"Een andere gebruiker heeft het veld \"Score voldoende bij\" intussen "
                                         u"gewijzigd; u ziet het zoals het nu is opgeslagen. Typ uw wijziging "
                                         u"opnieuw. Er is niets opgeslagen."_s});
    EXPECT_EQ(stored(sanne, u"Ex5PercCorrect"_s), 65);
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PupilNorms, APageNumberOutsideTheNotebookLeavesThePageShown)
{
    auto settings = table(Aliases::Product, u"PSettings"_s);
    TSetUpExercisesForm norms;
    norms.SetDataSet(settings.get());
    // Page numbers start at 1, so page 8 shows notebook index 7. Then 0, 15 and -3 fall outside
    // the notebook and leave index 7 shown.
    norms.ShowExercisePage(8);
    for (const int outside : {0, 15, -3})
        norms.ShowExercisePage(outside);
    EXPECT_EQ(norms.Notebook1->currentIndex(), 7);
    EXPECT_EQ(norms.Notebook1->count(), lx::admin::ExercisePageCount);
}

TEST_F(PupilNorms, SeveralPupilsGetOneFolderTheirTicksAndStartLevel)
{
    const int daan = pupilNo(u"Daan"_s);
    // Daan gets a word-list row and a result, so the group change can be seen to clear his word
    // list but keep his results.
    addRow(u"TYPELIST"_s, daan, u"WordStr"_s, u"vriend"_s);
    addRow(u"Results"_s, daan, u"PercCorrect"_s, 75);
    const int results = rowsOf(u"Results"_s, daan);
    lx::ui::ScriptedBoxes boxes;
    auto form = openOn(pupilNo(u"Sanne"_s));
    QList<int> marked;
    bool answered = false;
    auto onPickListGroupForm = lx::test::OnModal<TPickListGroupForm>([&](TPickListGroupForm *group) {
        answered = true;
        EXPECT_EQ(group->lbCountSelected->text(), u"U heeft nu 0 leerlingen geselecteerd."_s);
        // OK before any folder is chosen is refused with the first box.
        group->btOK->click();
        EXPECT_EQ(boxes.texts().value(0), u"Kies een oefeningenmap."_s);

        auto picked = pickRow(6);
        group->SpeedButton1->click();
        ASSERT_TRUE(picked.Wait()); // the form opens once the click is over
        ASSERT_EQ(group->lb->count(), levels.Count());
        EXPECT_FALSE(group->edWordListMap->text().isEmpty());
        EXPECT_EQ(group->StartExerciseNo, levels.ExerciseNo(6));
        for (int line = 0; line < levels.Count(); ++line)
            EXPECT_EQ(group->lb->IsChecked(line), line == 6) << line; // the start level is ticked
        EXPECT_EQ(group->lb->item(6)->text(), levels.Name(6)); // the name only

        boxes.clear();
        // The Yes answers the first box, which comes before the missing-pupils message checked at
        // index 1.
        boxes.queue(Answer::Yes); // one level is enough here
        group->btOK->click();
        EXPECT_EQ(boxes.texts().value(1), u"Kies één of meerdere leerlingen."_s);

        boxes.clear();
        clickBox(group->lb, 6);
        EXPECT_EQ(boxes.texts(), QStringList{u"U kunt deze oefening niet uitvinken, want u heeft deze geselecteerd als "
                                             u"startniveau. Kies dan eerst een ander startniveau."_s});
        EXPECT_TRUE(group->lb->IsChecked(6));
        group->AllOnClick();
        group->AllOffClick();
        EXPECT_TRUE(group->lb->IsChecked(6));
        EXPECT_FALSE(group->lb->IsChecked(5));
        clickBox(group->lb, 10);
        // Rows 1 and 2 are expected to include Daan or Emma.
        ctrlClickPupil(*group, 1);
        ctrlClickPupil(*group, 2);
        EXPECT_EQ(group->lbCountSelected->text(), u"U heeft nu 2 leerlingen geselecteerd."_s);
        marked = group->MarkedPupilNos();
        boxes.clear();
        group->btOK->click();
        EXPECT_FALSE(group->isVisible());
        EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
    });
    QTest::mouseClick(form->btGroupChange, Qt::LeftButton);
    ASSERT_TRUE(onPickListGroupForm.Wait()); // the form opens once the click is over
    ASSERT_TRUE(answered);
    ASSERT_EQ(marked.size(), 2);
    EXPECT_TRUE(marked.contains(daan) || marked.contains(pupilNo(u"Emma"_s)));
    for (const int pupil : marked) {
        EXPECT_EQ(stored(pupil, u"ExerciseMapNo"_s), folder) << pupil;
        EXPECT_EQ(stored(pupil, u"ExerciseNo"_s), levels.ExerciseNo(6)) << pupil;
        EXPECT_EQ(storedTicks(pupil), ticks({6, 10})) << pupil;
        EXPECT_EQ(rowsOf(u"TYPELIST"_s, pupil), 0) << pupil;
    }
    EXPECT_EQ(rowsOf(u"Results"_s, daan), results); // results stay
    form->btClose->click();
}

TEST_F(PupilNorms, GroupFormMakesAMissingTemplateOrKeepsItsChoice)
{
    const QString path = lx::levels::LevelListPath(ProductDir(), folder);
    {
        // With the folder's template set aside, picking an exercise is expected to write it again
        // without any box and load the full list.
        lx::test::TemplateAside imported(path);
        lx::ui::ScriptedBoxes boxes;
        TPickListGroupForm group;
        group.SetPupilMapNo(groupOf(pupilNo(u"Sanne"_s)));
        group.show();
        auto picked = pickRow(6);
        group.SpeedButton1->click();
        ASSERT_TRUE(picked.Wait()); // the form opens once the click is over
        EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_EQ(group.lb->count(), levels.Count());
        EXPECT_EQ(group.ExerciseMapNo, folder);
        EXPECT_EQ(group.StartExerciseNo, levels.ExerciseNo(6));
    }
    // When the template can't be written, one error box is shown and the form keeps no folder,
    // start level or list.
    lx::test::TemplateAside blocked(path, true);
    lx::ui::ScriptedBoxes boxes;
    TPickListGroupForm group;
    group.SetPupilMapNo(groupOf(pupilNo(u"Sanne"_s)));
    group.show();
    auto picked = pickRow(6);
    group.SpeedButton1->click();
    ASSERT_TRUE(picked.Wait()); // the form opens once the click is over
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Error);
    EXPECT_EQ(group.lb->count(), 0);
    EXPECT_EQ(group.ExerciseMapNo, 0);
    EXPECT_EQ(group.StartExerciseNo, 0);
    EXPECT_TRUE(group.edWordListMap->text().isEmpty());
}

// The group form's level list holds the same rule as a pupil's: an exercise without its screen
// is ticked neither by its box, nor by its heading, nor by "Alles aan".
TEST_F(PupilNorms, GroupFormNeverTicksAnExerciseWithoutScreen)
{
    const int unfinished = levels.ExerciseNo(11);
    // The returned object is kept until the test ends.
    const auto restore = withoutScreen(unfinished);

    lx::ui::ScriptedBoxes boxes;
    TPickListGroupForm group;
    group.SetPupilMapNo(groupOf(pupilNo(u"Sanne"_s)));
    group.show();
    auto picked = pickRow(6);
    group.SpeedButton1->click();
    ASSERT_TRUE(picked.Wait()); // the form opens once the click is over
    ASSERT_EQ(group.lb->count(), levels.Count());
    clickBox(group.lb, 11);
    EXPECT_EQ(boxes.texts(), QStringList{lx::levels::UnfinishedExerciseMessage(levels.Name(11))});
    EXPECT_FALSE(group.lb->IsChecked(11));
    boxes.clear();
    clickBox(group.lb, 9); // Groep 6
    EXPECT_TRUE(group.lb->IsChecked(10));
    EXPECT_FALSE(group.lb->IsChecked(11));
    group.AllOnClick();
    EXPECT_TRUE(group.lb->IsChecked(12));
    EXPECT_FALSE(group.lb->IsChecked(11));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
}

TEST_F(PupilNorms, GroupFormCancelClosesAtOnceAndOKFindsAStartLevel)
{
    lx::ui::ScriptedBoxes boxes;
    const int group4 = groupOf(pupilNo(u"Sanne"_s));
    {
        TPickListGroupForm group;
        group.SetPupilMapNo(group4);
        group.show();
        // BitBtn2 marks every pupil of the group. The expected count is taken from the pupils
        // table by PupilMapNo.
        group.BitBtn2->click();
        auto pupils = table(Aliases::Central, u"pupils"_s);
        int inGroup = 0;
        for (pupils->First(); !pupils->Eof(); pupils->Next())
            inGroup += pupils->FieldByName(u"PupilMapNo"_s).AsInteger() == group4 ? 1 : 0;
        EXPECT_EQ(group.lbCountSelected->text(), u"U heeft nu %1 leerlingen geselecteerd."_s.arg(inGroup));
        // Cancel closes with Rejected and no box, even though pupils are marked and no folder is
        // chosen.
        group.BitBtn1->click();
        EXPECT_EQ(group.result(), QDialog::Rejected);
        EXPECT_TRUE(boxes.shown().empty());
    }
    TPickListGroupForm group;
    group.SetPupilMapNo(group4);
    group.show();
    auto picked = pickRow(6);
    group.SpeedButton1->click();
    ASSERT_TRUE(picked.Wait()); // the form opens once the click is over
    clickBox(group.lb, 10);
    clickBox(group.lb, 11);
    // With no start level, the last ticks come in the order 11, then 10.
    group.StartExerciseNo = 0; // as when the picked exercise is not in the folder's list
    group.AllOffClick();
    clickBox(group.lb, 11);
    clickBox(group.lb, 10);
    group.BitBtn2->click();
    EXPECT_TRUE(group.FormCloseQuery()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(group.StartExerciseNo, levels.ExerciseNo(10)); // the first ticked line
}

} // namespace
