/*
 * End-to-end tests that run the teacher program and the pupil launcher against the school that
 * AdminSchool prepares, both inside this process and as separate programs found under
 * ProductDir(). The fixture gives every started program its own settings directory and finds this
 * installation's programs through /proc. At TearDown it ends each process id passed to remember().
 * Tests that start a separate teacher program check its exclusive hold on the gp table through
 * gpHeldElsewhere(). Modal forms are answered by OnModal guards made before the click that opens
 * them, message boxes are collected by ScriptedBoxes, and exercises are played by ExerciseDriver.
 */
#include "tests/admin/adminschool.h"
#include "tests/e2e/turn/exercisedriver.h"
#include "tests/support/modal.h"

#include "admin/compose/pickexercise.h"
#include "admin/pupils/brpupils.h"
#include "admin/pupils/levellistbox.h"
#include "admin/start/mainformlxnet.h"
#include "exercises/support/clickimage.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/levels/levellist.h"
#include "foundation/levels/levellistfile.h"
#include "platform/desktop/instance.h"
#include "platform/desktop/registry.h"
#include "platform/text/inifile.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/pickpupilmap.h"
#include "pupil/launcher/topract.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;
using lx::admin::TBrPupilsForm;
using lx::admin::TMainFormLXNET;
using lx::db::TTable;

namespace {

class TeacherAndPupil : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        AdminSchool::SetUp();
        // SetUp stops here if the temporary directory could not be made, before its path goes into
        // the environment.
        ASSERT_TRUE(m_config.isValid());
        // Programs this test starts, and the programs they start, keep their settings here.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // Every remembered id gets SIGTERM and is waited for before the base fixture tears the
        // school down.
        for (const qint64 pid : m_started)
            stopProgram(pid);
        AdminSchool::TearDown();
    }

    // The process ids of a program of this installation that runs now.
    QList<qint64> running(const QString &program)
    {
        // Both sides are canonical paths, so a symlink or a path with .. in ProductDir() still
        // matches what the kernel reports for /proc/<pid>/exe.
        const QString target = QFileInfo(ProductDir() + u'/' + program).canonicalFilePath();
        QList<qint64> pids;
        // Entries with non-numeric names fail toLongLong and are skipped. An exe link that cannot
        // be resolved gives an empty path and so never matches.
        for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool numeric = false;
            const qint64 pid = entry.toLongLong(&numeric);
            if (numeric && QFileInfo(u"/proc/%1/exe"_s.arg(entry)).canonicalFilePath() == target)
                pids << pid;
        }
        // Empty when no such program runs; more than one id when several do.
        return pids;
    }
    // Ends a program that this test (or a program it started) started, by its id.
    void stopProgram(qint64 pid)
    {
        ::kill(pid_t(pid), SIGTERM);
        // The process counts as ended once its /proc exe link is gone. After 10 s the test is
        // marked failed, but TearDown goes on.
        if (!QTest::qWaitFor([pid] { return !QFileInfo::exists(u"/proc/%1/exe"_s.arg(pid)); }, 10000))
            ADD_FAILURE() << "program " << pid << " did not end";
    }
    void remember(const QList<qint64> &pids) { m_started += pids; }

    // Tells whether another program holds the gp table: an exclusive open on the m_check session
    // succeeds only when no one else has it open, and it is closed again at once. Only the
    // TableInUse error counts as held; any other engine error gives false.
    bool gpHeldElsewhere()
    {
        TTable gp(Aliases::Product, u"gp"_s);
        gp.SetSession(m_check);
        gp.SetExclusive(true);
        try {
            gp.Open();
            gp.Close();
            return false;
        } catch (const lx::db::EDBEngineError &error) {
            return error.ErrorCode() == lx::db::ErrorCodes::TableInUse;
        }
    }

    // Settings directory for the started programs, removed with the fixture.
    QTemporaryDir m_config;
    // Ids that TearDown stops, filled through remember().
    QList<qint64> m_started;
};

// The first teacher program must show its window and take the gp hold. A second one started after
// it must end on its own with exit code 0 while the first keeps running.
TEST_F(TeacherAndPupil, OneTeacherProgramPerDesktopHoldingTheTeacherLock)
{
    QProcess first;
    first.start(ProductDir() + u"/lxadmin"_s, {});
    ASSERT_TRUE(first.waitForStarted(20000));
    remember({first.processId()});
    ASSERT_TRUE(QTest::qWaitFor([] { return lx::desktop::windowExists(lx::admin::kTeacherTitle); }, 30000));
    // Polled for up to 10 s after the window appears.
    EXPECT_TRUE(QTest::qWaitFor([this] { return gpHeldElsewhere(); }, 10000));

    QProcess second;
    second.start(ProductDir() + u"/lxadmin"_s, {});
    // Succeeds only if the second program quits by itself within 30 s.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // The launcher on this desktop gives way to the teacher program.
    lx::ui::ScriptedBoxes boxes;
    // An in-process launcher on the same desktop must find the teacher window, show exactly the
    // one expected box and hide itself.
    lx::pupil::TMainFormLXNETPupil launcher;
    launcher.show();
    launcher.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !launcher.isVisible(); }, 20000));
    EXPECT_EQ(boxes.texts(), QStringList{u"U dient eerst Lexvane leraar te sluiten voor u dit programma kunt uitvoeren."_s});

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(20000));
    // The first program has ended, so its id is dropped and TearDown sends no SIGTERM to an id the
    // system may already have given to another process.
    m_started.clear();
    // With the teacher program gone, the exclusive open succeeds: the hold ended with it.
    EXPECT_FALSE(gpHeldElsewhere());
}

// The launcher's teacher button asks for the password stored under key p of section options. A
// wrong answer only shows a box; the right one starts the teacher program and hides the launcher.
TEST_F(TeacherAndPupil, TheTeacherGateStartsTheTeacherProgram)
{
    // options.ini sits in a cdbzandor directory next to ProductDir(); cleanPath folds the .. away.
    lx::IniFile options(QDir::cleanPath(ProductDir() + u"/../cdbzandor/options.ini"_s));
    options.writeString(u"options"_s, u"p"_s, u"geheim"_s);
    ASSERT_TRUE(options.save());
    // Stands in for the launcher program's own title.
    lx::desktop::WindowBeacon own(lx::admin::kPupilTitle);

    lx::ui::ScriptedBoxes boxes;
    auto launcher = std::make_unique<lx::pupil::TMainFormLXNETPupil>();
    launcher->show();
    ASSERT_TRUE(launcher->btToTeacherApp->isVisible());
    // Makes an OnModal guard that checks the input dialog's title and label and answers it with
    // the given password. The returned guard must be alive when the button is clicked.
    const auto answer = [](const QString &password) {
        return lx::test::OnModal<QInputDialog>([password](QInputDialog *box) {
            EXPECT_EQ(box->windowTitle(), u"Wachtwoord"_s);
            EXPECT_EQ(box->labelText(), u"Vul het wachtwoord in."_s);
            box->setTextValue(password);
            box->accept();
        });
    };
    {
        // This answer differs from the stored password only in case, so the check is
        // case-sensitive: the box must report a wrong password and no lxadmin process may appear.
        // The block ends this guard before the second one is made.
        auto asked = answer(u"Geheim"_s);
        launcher->btToTeacherAppClick();
    }
    EXPECT_EQ(boxes.texts(), QStringList{u"Het wachtwoord is fout."_s});
    EXPECT_TRUE(running(u"lxadmin"_s).isEmpty());

    auto asked = answer(u"geheim"_s);
    launcher->btToTeacherAppClick();
    // Before the teacher program looks, the launcher's title is gone, though it may still close.
    EXPECT_FALSE(lx::desktop::windowExists(lx::admin::kPupilTitle));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !launcher->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([] { return lx::desktop::windowExists(lx::admin::kTeacherTitle); }, 30000));
    // The teacher program that was started is found through /proc and remembered so that TearDown
    // ends it. Exactly one must run.
    remember(running(u"lxadmin"_s));
    EXPECT_EQ(m_started.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return gpHeldElsewhere(); }, 10000));
    // Destroys the launcher before the answer guard, which was declared after it and would
    // otherwise go first.
    launcher.reset();
}

// The teacher program runs in this process: a link opens the pupils form, a group and a pupil are
// picked, an exercise is chosen and a second level is checked. The stored settings and the
// registry are then read back, and the launcher must start the chosen exercise for that pupil.
TEST_F(TeacherAndPupil, ATeacherSetsAPupilsLevelsAndTheLauncherRunsTheChosenExercise)
{
    const int mila = pupilNo(u"Mila"_s);
    // Precondition: Mila has no settings record yet, so what is read later was written by this
    // run.
    ASSERT_FALSE(settingsOf(mila));
    int chosen = 0;
    int later = 0;
    lx::ui::ScriptedBoxes boxes;
    {
        TMainFormLXNET teacher;
        teacher.show();
        auto onBrPupilsForm = lx::test::OnModal<TBrPupilsForm>([&](TBrPupilsForm *pupils) {
            // The group and the pupil as a teacher clicks them.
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
            EXPECT_EQ(pupils->PupilNo(), mila);
            auto onPickExerciseForm = lx::test::OnModal<lx::admin::TPickExerciseForm>([&](lx::admin::TPickExerciseForm *picker) {
                picker->grExercises->selectRow(5); // "Het einde van het woord": its first exercise
                picker->findChild<QPushButton *>(u"btOK"_s)->click();
            });
            // The form opened after the link's click was over: the mouse reaches its buttons.
            QTest::mouseClick(pupils->btPickExercise, Qt::LeftButton);
            ASSERT_TRUE(onPickExerciseForm.Wait());
            // chosen is what the stored ExerciseNo must hold, and later is what FindNextLevel must
            // return from it.
            chosen = pupils->Levels().ExerciseNo(6);
            later = pupils->Levels().ExerciseNo(10);
            // Checking row 10 in lb selects a second level; together with the picked exercise, the
            // stored list must count two selected.
            lx::test::ClickAndFinish(pupils->lb->viewport(), pupils->lb->CheckRect(10).center());
            QTest::mouseClick(pupils->btClose, Qt::LeftButton);
        });
        lx::ui::THTMLabel *label = teacher.HtmlLabel(u"HTMLabel1"_s);
        // The click hits the centre of the anchor's rectangle, as a teacher clicks the link text.
        // The guard above must already exist because the form opens modally within this click.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->anchorRect(u"LeerlingInstellen"_s).center());
        EXPECT_TRUE(onBrPupilsForm.Wait());
        // Closing the form and leaving the block destroy the teacher form before its data is read
        // back.
        teacher.close();
    }
    // Any box shown during the teacher part fails the test, and the boxes' texts are printed.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    auto settings = settingsOf(mila);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->FieldByName(u"ExerciseNo"_s).AsInteger(), chosen);
    const lx::levels::LevelList stored(settings->FieldByName(u"ExerciseList"_s).AsString());
    EXPECT_EQ(stored.SelectedCount(), 2);
    // From the chosen exercise, the next level is the one checked at row 10.
    EXPECT_EQ(stored.FindNextLevel(chosen), later);
    // The settings handle is released before the launcher part runs.
    settings.reset();
    // The teacher part must have left Mila's number as LastPupil in the registry section.
    EXPECT_EQ(lx::desktop::openRegistrySection()->value(u"LastPupil"_s).toInt(), mila);

    // Mila practises: the launcher runs the exercise the teacher chose.
    {
        // The registry handle exists only in this block, so it is released before the launcher is
        // created.
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, groupOf(mila));
        registry->setValue(u"LastPupilWorked"_s, mila);
    }
    lx::pupil::TMainFormLXNETPupil launcher;
    launcher.show();
    ASSERT_EQ(launcher.CurrentPupilNo(), mila);
    // Given no words, the driver matches no grid. StopAtStart makes it click Stop on its first
    // move, so the exercise opens and ends at once.
    ExerciseDriver driver({});
    driver.runPlan = ExerciseDriver::Plan::StopAtStart;
    driver.start();
    // The driver's timer keeps ticking in the event loop while this click runs the exercise.
    lx::test::ClickAndFinish(launcher.btOK);
    driver.stop();
    EXPECT_TRUE(driver.exerciseSeen);
    auto results = table(Aliases::Product, u"Results"_s);
    ASSERT_TRUE(results->Locate(u"PupilNo"_s, mila));
    // Mila's Results row shows which exercise ran; its name ties it to the chosen level.
    EXPECT_EQ(results->FieldByName(u"ExerciseNo"_s).AsInteger(), chosen);
    EXPECT_EQ(results->FieldByName(u"ExerciseName"_s).AsString(), u"3. Vul de letter in: d of t"_s);
}

// Where the launcher becomes active only with the pupil's first click (no window manager, or one
// that does not focus new windows), his click on "Oefenen." right after picking his name starts
// the exercise. The clicks come through the window, as the window system delivers them, on a
// timeline: the opening pauses swallow clicks, and only a press that arrives inside one shows it.
TEST_F(TeacherAndPupil, TheFirstClickOnOefenenAfterPickingANameStartsTheExercise)
{
    // Julia is the preselected pupil but Noah's group is current. The click on Noah's name must
    // make him the current pupil.
    const int julia = pupilNo(u"Julia"_s);
    const int noah = pupilNo(u"Noah"_s);
    {
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, groupOf(noah));
        registry->setValue(u"LastPupilWorked"_s, julia);
    }
    // A window system that makes the launcher active only with the pupil's first click: the
    // activation of its appearing is held back and comes with that click.
    struct HeldActivation : QObject
    {
        // Swallows every WindowActivate while installed; all other events pass.
        bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::WindowActivate; }
    } held;
    lx::pupil::TMainFormLXNETPupil launcher;
    launcher.installEventFilter(&held);
    launcher.show();
    // The window must be on screen before positions in it are computed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    ASSERT_EQ(launcher.CurrentPupilNo(), julia);
    QTest::qWait(1500); // the pupil looks before he clicks

    const QAbstractItemModel *model = launcher.DBGrid1->model();
    QModelIndex noahsName;
    // Searches only visible columns for the cell that shows Noah's full name; the outer loop stops
    // at the first row that has it.
    for (int row = 0; row < model->rowCount() && !noahsName.isValid(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (!launcher.DBGrid1->isColumnHidden(column) && model->index(row, column).data().toString() == u"Noah Smit"_s)
                noahsName = model->index(row, column);
        }
    }
    ASSERT_TRUE(noahsName.isValid());
    QWindow *window = launcher.windowHandle();
    // Both points are in launcher coordinates, which for a top-level widget are those of its
    // QWindow, so QTest can click through the window.
    const QPoint name = launcher.DBGrid1->viewport()->mapTo(&launcher, launcher.DBGrid1->visualRect(noahsName).center());
    const QPoint oefenen = launcher.btOK->mapTo(&launcher, launcher.btOK->rect().center());

    ExerciseDriver driver({});
    driver.runPlan = ExerciseDriver::Plan::StopAtStart;
    driver.start();
    // In one event-loop turn the filter is removed, the held activation is delivered and the name
    // is clicked, so activation and the first click arrive together.
    QTimer::singleShot(0, &launcher, [&] {
        launcher.removeEventFilter(&held);
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&launcher, &activated);
        QTest::mouseClick(window, Qt::LeftButton, {}, name);
    });
    // The click on Oefenen comes 600 ms after the name click, as the pupil's second click.
    QTimer::singleShot(600, &launcher, [&] { QTest::mouseClick(window, Qt::LeftButton, {}, oefenen); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return driver.exerciseSeen; }, 20000));
    driver.stop();
    // Noah must be the current pupil and be stored in CFG as LastPupilWorked.
    EXPECT_EQ(launcher.CurrentPupilNo(), noah);
    EXPECT_EQ(CFG.LastPupilWorked, noah);
}

// A window with the wizard's title makes the launcher show its box and hide itself.
TEST_F(TeacherAndPupil, TheLauncherGivesWayToThePupilWizard)
{
    lx::desktop::WindowBeacon wizard(u"Leerlingen wizard"_s);
    lx::ui::ScriptedBoxes boxes;
    lx::pupil::TMainFormLXNETPupil launcher;
    launcher.show();
    launcher.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !launcher.isVisible(); }, 20000));
    EXPECT_EQ(boxes.texts(),
              QStringList{u"U dient eerst Lexvane invoer leerling te sluiten voor u dit programma kunt uitvoeren."_s});
}

TEST_F(TeacherAndPupil, TheGroupPickerListsTheChosenGroupsPupilsWithALevel)
{
    const int lotte = pupilNo(u"Lotte"_s);
    const int sanne = pupilNo(u"Sanne"_s);
    {
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, groupOf(sanne));
        registry->setValue(u"LastPupilWorked"_s, sanne);
    }
    lx::pupil::TMainFormLXNETPupil launcher;
    launcher.show();
    ASSERT_EQ(launcher.CurrentPupilNo(), sanne);
    // Cancel keeps the group.
    auto onPickPupilMapForm = lx::test::OnModal<lx::pupil::TPickPupilMapForm>([](lx::pupil::TPickPupilMapForm *picker) {
        EXPECT_EQ(picker->windowTitle(), u"Openen leerlingengroep"_s);
        EXPECT_FALSE(picker->DBGrid1->horizontalHeader()->isVisible()) << "no field name above the groups";
        picker->DBGrid1->selectRow(1);
        picker->findChild<QPushButton *>(u"btCancel"_s)->click();
    });
    // WordBankCell2 opens the group picker modally, so the guard must exist before the click.
    QTest::mouseClick(launcher.WordBankCell2, Qt::LeftButton);
    EXPECT_TRUE(onPickPupilMapForm.Wait());
    EXPECT_EQ(launcher.CurrentPupilNo(), sanne);

    auto onPickPupilMapForm2 = lx::test::OnModal<lx::pupil::TPickPupilMapForm>([](lx::pupil::TPickPupilMapForm *picker) {
        picker->DBGrid1->selectRow(1);
        picker->findChild<QPushButton *>(u"btOK"_s)->click();
    });
    QTest::mouseClick(launcher.WordBankCell2, Qt::LeftButton);
    EXPECT_TRUE(onPickPupilMapForm2.Wait());
    // Row 1 of the picker is Lotte's group. After a group change, LastPupilWorked must be 0.
    EXPECT_EQ(CFG.LastPupilMapWorked, groupOf(lotte));
    EXPECT_EQ(CFG.LastPupilWorked, 0);
    QStringList listed;
    const QAbstractItemModel *model = launcher.DBGrid1->model();
    // Only visible columns are collected, row by row, giving the names as the pupil sees them.
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (!launcher.DBGrid1->isColumnHidden(column))
                listed << model->index(row, column).data().toString();
        }
    }
    // Mila has no level yet: the launcher does not list her.
    EXPECT_EQ(listed, (QStringList{u"Julia de Boer"_s, u"Lotte Visser"_s, u"Noah Smit"_s, u"Sem Mulder"_s,
                                   u"Tess Bos"_s}));
}

TEST_F(TeacherAndPupil, TheInfoBalloonGlidesAwayAndBack)
{
    lx::pupil::TMainFormLXNETPupil launcher;
    launcher.show();
    // The glide is only checked with FlyingInfo on.
    ASSERT_TRUE(FlyingInfo);
    const QPoint home = launcher.InfoCell->pos();
    launcher.HideInfoBalloon();
    // The left edge moves 30 px past the balloon's former right edge; with the home geometry
    // checked below, 249 + 512 + 30 = 791.
    const int away = launcher.InfoCell->width() + home.x() + 30;
    EXPECT_TRUE(QTest::qWaitFor([&] { return launcher.InfoCell->x() == away; }, 20000)) << launcher.InfoCell->x();
    // The glide is horizontal: y never changes.
    EXPECT_EQ(launcher.InfoCell->y(), home.y());
    launcher.ShowInfoBalloon(u"Klik op je naam en kies dan Oefenen."_s);
    // Showing a text brings the balloon back to its exact home position.
    EXPECT_TRUE(QTest::qWaitFor([&] { return launcher.InfoCell->pos() == home; }, 20000)) << launcher.InfoCell->x();
    EXPECT_TRUE(launcher.InfoCell->isVisible());
}

// At its home place the balloon hides no button, no text of one and not the girl.
TEST_F(TeacherAndPupil, TheInfoBalloonAtHomeCoversNoButton)
{
    lx::pupil::TMainFormLXNETPupil launcher;
    launcher.show();
    const QRect balloon = launcher.InfoCell->geometry();
    // Fixed home: x from 512 to 760 and y from 241 to 368.
    EXPECT_EQ(balloon, QRect(512, 241, 249, 128));
    for (QWidget *w : std::initializer_list<QWidget *>{launcher.WordBankCell2, launcher.btOK, launcher.btHomeWorkDisk,
                                                       launcher.cellSheet, launcher.cellProgress, launcher.cellStop,
                                                       launcher.Image1, launcher.DBGrid1}) {
        EXPECT_FALSE(balloon.intersects(w->geometry())) << w->objectName().toStdString();
        // For the widgets that are TWordBankCell, the text's width in the cell's font must leave
        // more than 12 px of the cell's width free.
        if (auto *cell = qobject_cast<lx::cells::TWordBankCell *>(w)) {
            const int needed = QFontMetrics(cell->font()).horizontalAdvance(cell->CellText());
            EXPECT_LT(needed, cell->width() - 12) << cell->CellText().toStdString();
        }
    }
}

} // namespace
