/*
 * Carries a teacher-built exercise folder from one school's installation to another and has a
 * pupil there practise it. The test goes through lxadmin's export and import, then through the
 * pupil launcher. Each OnModal handler is created before the click that opens its form, and runs
 * while that form is up. Its Wait() after the click checks that the form really opened. Answers
 * queued on ScriptedBoxes go to message boxes in the order they appear. moveTo switches both
 * database sessions and the main directory to the second installation, and TearDown points the
 * main directory back at the first.
 */
#include "tests/admin/adminschool.h"
#include "tests/e2e/turn/exercisedriver.h"
#include "tests/support/modal.h"

#include "admin/compose/brexercisemaps.h"
#include "admin/compose/brexercises.h"
#include "admin/compose/pickexercise.h"
#include "admin/compose/picklist.h"
#include "admin/compose/pickpage.h"
#include "admin/pupils/brpupils.h"
#include "admin/pupils/levellistbox.h"
#include "admin/start/mainformlxnet.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/levels/levellist.h"
#include "platform/desktop/registry.h"
#include "platform/text/cp1252.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::admin;
using lx::db::TTable;

namespace {

// A teacher composes an exercise folder in lxadmin, exports it, imports it into another school's
// fresh installation, and a pupil of that school practises it in the launcher.
class ContentBetweenSchools : public lx::test::AdminSchool
{
protected:
    void TearDown() override
    {
        // The base teardown runs first. Then the main directory goes back to ProductDir, because
        // moveTo left it on the other school's temporary directory, which is deleted when the test
        // ends.
        AdminSchool::TearDown();
        XDos::SetMainDir(ProductDir());
    }

    // Points the program and the test's own session at another installation.
    void moveTo(const QString &productDir)
    {
        // Both sessions are closed before the main directory changes, so they reopen on the new
        // installation's databases instead of staying on the first school's.
        m_check.SetActive(false);
        lx::db::TSession::Default().SetActive(false);
        XDos::SetMainDir(productDir);
        // Settings are read again from the new directory and CFG is reset to a default-constructed
        // value, so nothing read for the first school carries over.
        Misc::ReadSettings(productDir);
        CFG = TCFG{};
        // The test's own check session is opened on the Central alias, while the default session
        // used by the forms gets the plain set-up.
        SetUpDatabases(productDir, m_check, Aliases::Central);
        SetUpDatabases(productDir, lx::db::TSession::Default());
    }
    // Types a name into the grid's open cell editor and confirms it.
    static void typeIntoEditor(QTableView *grid, const QString &text)
    {
        // Expects the grid's cell editor to be open already, as btNew leaves it. A failed ASSERT
        // here returns only from this helper, not from the test.
        auto *delegate = qobject_cast<TGuardedDelegate *>(grid->itemDelegate());
        ASSERT_TRUE(delegate);
        auto *editor = qobject_cast<QLineEdit *>(delegate->OpenEditor());
        ASSERT_TRUE(editor) << "no cell editor is open";
        editor->setText(text);
        // Return commits the edit, which stores the typed name in the row btNew added.
        QTest::keyClick(editor, Qt::Key_Return);
    }
    static void clickAnchor(TMainFormLXNET &teacher, const QString &label, const QString &href)
    {
        // The anchor's rectangle is looked up inside the named label on the start page, and its
        // centre is clicked.
        lx::ui::THTMLabel *html = teacher.HtmlLabel(label);
        ASSERT_TRUE(html);
        // The form opens once the click is over; it is answered before this returns.
        lx::test::ClickAndFinish(html, html->anchorRect(href).center());
    }
    int demoListFolder()
    {
        // The demo word-list folder is found by name; its number lets the pick-list form show the
        // demo's lists.
        auto lmaps = table(Aliases::Product, u"LMAPS"_s);
        EXPECT_TRUE(lmaps->Locate(u"Name"_s, u"Demo: spelling groep 4 tot 6"_s));
        return lmaps->FieldByName(u"WordListMapNo"_s).AsInteger();
    }
};

TEST_F(ContentBetweenSchools, AComposedFolderTravelsToAnotherSchoolAndAPupilPractisesIt)
{
    const QString folderName = u"Eigen map @ groep 5/6"_s;
    const QString exerciseName = u"d of t @ het eind"_s;
    const int listFolder = demoListFolder();
    // One ScriptedBoxes lives through the whole test and records every box text from both teacher
    // sessions.
    lx::ui::ScriptedBoxes boxes;
    {
        TMainFormLXNET teacher;
        teacher.show();
        auto onBrExerciseMapsForm = lx::test::OnModal<TBrExerciseMapsForm>([&](TBrExerciseMapsForm *folders) {
            folders->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(folders));
            folders->btNew->click();
            typeIntoEditor(folders->grid, folderName);
            auto onBrExercisesForm = lx::test::OnModal<TBrExercisesForm>([&](TBrExercisesForm *exercises) {
                exercises->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(exercises));
                EXPECT_EQ(exercises->windowTitle(), u"Oefeningenmap '%1'"_s.arg(folderName));
                // The heading goes in before the exercise, so the export later writes it as the
                // first line, "Nieuwe kop".
                exercises->gridMenu->actions().at(0)->trigger(); // "Invoegen &hoofdkop"
                exercises->btNew->click();
                typeIntoEditor(exercises->grid, exerciseName);
                auto onPickListForm = lx::test::OnModal<TPickListForm>([&](TPickListForm *picker) {
                    picker->SetWordListMapNo(listFolder);
                    picker->grLists->selectRow(2); // "Eindigt op d of t"
                    picker->findChild<QPushButton *>(u"btOK"_s)->click();
                });
                exercises->btWordList->click();
                ASSERT_TRUE(onPickListForm.Wait()); // the form opens once the click is over
                auto onPickPageForm = lx::test::OnModal<TPickPageForm>([](TPickPageForm *picker) {
                    picker->cbType->setCurrentIndex(2);
                    picker->SelectKind(2); // "Analyseren op letterniveau": the letter grid first
                    picker->findChild<QPushButton *>(u"btOK"_s)->click();
                });
                exercises->btPage->click();
                ASSERT_TRUE(onPickPageForm.Wait()); // the form opens once the click is over
                exercises->btClose->click();
            });
            // btEdit opens the exercises form for the folder just added, which is still the
            // selected row.
            folders->btEdit->click();
            ASSERT_TRUE(onBrExercisesForm.Wait()); // the form opens once the click is over
            // This Yes answers the question that btExport asks; the export's confirmation becomes
            // the second text checked below.
            boxes.queue(lx::ui::Answer::Yes);
            folders->btExport->click();
            folders->btClose->click();
        });
        clickAnchor(teacher, u"htmExercises"_s, u"OefeningenSamenstellen"_s);
        teacher.close();
    }
    ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(boxes.texts()[1], u"Ik heb het exportbestand %1 geplaatst in de map %2/export."_s.arg(folderName,
                                                                                                   ProductDir()));
    // The "/" in the folder name is not kept in the file name: "groep 5/6" becomes "groep 5-6".
    const QString exported = ProductDir() + u"/export/Eigen map @ groep 5-6.lxz"_s;
    QStringList lines;
    // The file is read as CP1252 lines, one for the heading and one for the exercise, with fields
    // split by "|".
    ASSERT_TRUE(lx::cp1252::readLines(exported, lines));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(u"Nieuwe kop|@"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(exerciseName + u"|@"_s)) << lines[1].toStdString();
    // Thirteen fields means twelve "|" separators on the exercise line.
    EXPECT_EQ(lines[1].split(u'|').size(), 13) << lines[1].toStdString();

    // The other school: a fresh installation of its own.
    QTemporaryDir otherSchool;
    // The second school gets a demo installation of its own, whose program directory is the lxnet3
    // folder inside it.
    ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(otherSchool.path()));
    const QString otherDir = otherSchool.path() + u"/lxnet3"_s;
    // The copy gets a name of its own, so the import question must show the received file's name,
    // as checked in the list of box texts below.
    const QString received = otherSchool.path() + u"/Eigen map van de buren.lxz"_s;
    ASSERT_TRUE(QFile::copy(exported, received));
    // The switch comes before pupilNo, so Mila is looked up in the other school's tables.
    moveTo(otherDir);
    const int mila = pupilNo(u"Mila"_s);
    // The queued path answers the import's file dialog, and lastStartFolder shows where that
    // dialog began.
    lx::ui::ScriptedFileDialogs files;
    files.queue(received);
    boxes.clear();
    // Both numbers are filled in only by the handlers; a 0 left in chosen means the exercise was
    // never picked.
    int importedFolder = 0;
    int chosen = 0;
    {
        TMainFormLXNET teacher;
        teacher.show();
        auto onBrExerciseMapsForm2 = lx::test::OnModal<TBrExerciseMapsForm>([&](TBrExerciseMapsForm *folders) {
            // Yes answers the import question. The import then reports two exercises: the heading
            // line and the exercise.
            boxes.queue(lx::ui::Answer::Yes);
            folders->btImport->click();
            EXPECT_EQ(files.lastStartFolder(), otherDir);
            // Once the import is done, the folders form's current row is the imported folder.
            importedFolder = folders->Rows().FieldByName(u"ExerciseMapNo"_s).AsInteger();
            // The import gives the folder its level-list template: it goes to a pupil at once.
            folders->btClose->click();
        });
        clickAnchor(teacher, u"htmExercises"_s, u"OefeningenSamenstellen"_s);

        auto onBrPupilsForm = lx::test::OnModal<TBrPupilsForm>([&](TBrPupilsForm *pupils) {
            // The group is found by walking the first grid until the current group is Mila's. The
            // second grid is then walked to Mila herself.
            for (int row = 0; row < pupils->DBGrid1->model()->rowCount(); ++row) {
                pupils->DBGrid1->selectRow(row);
                if (pupils->tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger() == groupOf(mila))
                    break;
            }
            for (int row = 0; row < pupils->DBGrid2->model()->rowCount(); ++row) {
                pupils->DBGrid2->selectRow(row);
                if (pupils->PupilNo() == mila)
                    break;
            }
            auto onPickExerciseForm = lx::test::OnModal<TPickExerciseForm>([&](TPickExerciseForm *picker) {
                picker->SetExerciseMapNo(importedFolder);
                // Row 0 is the heading, and selecting it picks the exercise below it.
                picker->grExercises->selectRow(0); // the heading: its first exercise
                picker->findChild<QPushButton *>(u"btOK"_s)->click();
                // The number is read after OK, from what the picker kept.
                chosen = picker->ExerciseNo();
            });
            pupils->btPickExercise->click();
            ASSERT_TRUE(onPickExerciseForm.Wait());
            // The folder holds one exercise: the teacher keeps it as the pupil's only level.
            boxes.queue(lx::ui::Answer::Yes);
            pupils->btClose->click();
        });
        clickAnchor(teacher, u"HTMLabel1"_s, u"LeerlingInstellen"_s);
        teacher.close();
    }
    // The three texts come in order: the import question, the import count, and the one-exercise
    // question asked when the pupils form closes.
    EXPECT_EQ(boxes.texts(), (QStringList{u"Wilt u het oefeningenbestand Eigen map van de buren.lxz importeren?"_s,
                                          u"Ik heb 2 oefeningen geïmporteerd."_s,
                                          u"U heeft maar 1 oefening voor de leerling geselecteerd. U kunt ook meerdere "
                                          u"oefeningen aanvinken. Wilt u toch deze instellingen bewaren?"_s}));
    ASSERT_NE(chosen, 0);
    auto exer = table(Aliases::Product, u"Exer"_s);
    ASSERT_TRUE(exer->Locate(u"ExerciseNo"_s, chosen));
    EXPECT_EQ(exer->FieldByName(u"ExerciseMapNo"_s).AsInteger(), importedFolder);
    EXPECT_EQ(exer->FieldByName(u"Name"_s).AsString(), exerciseName);
    auto lists = table(Aliases::Product, u"LISTS"_s);
    // The exercise's word list is split on whitespace, and these words are what the driver
    // recognises in the exercise windows.
    ASSERT_TRUE(lists->Locate(u"WordListNo"_s, exer->FieldByName(u"WordListNo"_s).AsInteger()));
    const QStringList words =
        lists->FieldByName(u"Lines"_s).AsString().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    EXPECT_TRUE(words.contains(u"hond"_s));

    // Mila practises the imported exercise in the launcher.
    {
        // These registry values make the launcher open on Mila's group and Mila. The block ends
        // the section object's lifetime before the launcher is built.
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, groupOf(mila));
        registry->setValue(u"LastPupilWorked"_s, mila);
    }
    lx::pupil::TMainFormLXNETPupil launcher;
    launcher.show();
    ASSERT_EQ(launcher.CurrentPupilNo(), mila);
    ExerciseDriver driver(words);
    driver.runPlan = ExerciseDriver::Plan::StopAtStart;
    driver.start();
    // The click runs Mila's turn to its end while the driver works on the exercise windows from
    // its own start.
    lx::test::ClickAndFinish(launcher.btOK);
    driver.stop();
    EXPECT_TRUE(driver.exerciseSeen);
    EXPECT_FALSE(driver.gaveUp);
    auto results = table(Aliases::Product, u"Results"_s);
    ASSERT_TRUE(results->Locate(u"PupilNo"_s, mila));
    EXPECT_EQ(results->FieldByName(u"ExerciseNo"_s).AsInteger(), chosen);
    EXPECT_EQ(results->FieldByName(u"ExerciseName"_s).AsString(), u"1. "_s + exerciseName);
}

} // namespace
