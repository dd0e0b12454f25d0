/*
 * Drives the teacher program's main window, TMainFormLXNET, inside the AdminSchool fixture. The
 * tests cover which start-page labels and anchors it builds, the hold it keeps on table gp while
 * open, how it gives way when windows titled for the maintenance or pupil programs exist, and what
 * its links open or launch. Message boxes are captured by ScriptedBoxes and modal forms by
 * OnModal, so each test arranges these before constructing the form and then checks what was
 * shown. Locks are probed from the fixture's session m_check by opening gp exclusively: a
 * TableInUse error means the form still holds it. Several tests scope the form in a block so that
 * its destructor runs before the after-checks.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"

#include "admin/pupils/brpupils.h"
#include "admin/start/aboutform.h"
#include "admin/start/mainformlxnet.h"
#include "admin/start/navigation.h"
#include "foundation/settings/databases.h"
#include "platform/desktop/instance.h"
#include "platform/desktop/registry.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::TMainFormLXNET;
using lx::db::TTable;
using lx::ui::THTMLabel;

namespace {

// Adds nothing to AdminSchool; it only gives the tests below their suite name.
class TeacherProgram : public lx::test::AdminSchool {};

// A point of the label that is no link.
QPoint besideTheLinks(THTMLabel *label)
{
    // Scans from near the bottom-right corner, stepping 3 pixels up and 5 left, and returns the
    // first point whose anchorAt is empty. On a 100x40 label the first probe is (98, 38).
    for (int y = label->height() - 2; y > 0; y -= 3) {
        for (int x = label->width() - 2; x > 0; x -= 5) {
            if (label->anchorAt({x, y}).isEmpty())
                return {x, y};
        }
    }
    // Returns the null point when every probed point lies on a link; the loops themselves never
    // probe an x or y of 0.
    return {};
}

TEST_F(TeacherProgram, StartPageLeadsToEveryTaskInItsSection)
{
    TMainFormLXNET form;
    // Each label must exist, and its name is streamed on failure so that a missing one is
    // identified.
    for (const QString &name : {u"HTMLabel1"_s, u"HTMLabel3"_s, u"htmResults"_s, u"htmSheet"_s, u"htmDisk"_s,
                                u"HTMLabel4"_s, u"HTMLabel5"_s, u"HTMLabel8"_s, u"htmExercises"_s, u"HTMLabel2"_s})
        EXPECT_TRUE(form.HtmlLabel(name)) << name.toStdString();
    // anchors() is compared as an ordered list, so reordering the links on a label fails the test
    // just as dropping one does.
    EXPECT_EQ(form.HtmlLabel(u"htmResults"_s)->anchors(),
              (QStringList{u"StaafDiagram"_s, u"TekstRapport"_s, u"MoeilijkeWoorden"_s, u"TypLijsten"_s}));
    EXPECT_EQ(form.HtmlLabel(u"HTMLabel4"_s)->anchors(), QStringList{u"Instellingen"_s});
    EXPECT_EQ(form.HtmlLabel(u"htmExercises"_s)->anchors(),
              (QStringList{u"OefeningenSamenstellen"_s, u"Woordenlijsten"_s}));
    EXPECT_EQ(form.HtmlLabel(u"HTMLabel2"_s)->anchors(),
              (QStringList{u"InhoudsOpgave"_s, u"Handleiding"_s, u"Gebruikersplein"_s, u"Optimaliseer"_s}));
    EXPECT_EQ(form.windowTitle(), u"Lexvane 3"_s);
    // isVisibleTo(&form) is used because the form is never shown here, and isVisible() would be
    // false for every child regardless.
    EXPECT_FALSE(form.lbCS->isVisibleTo(&form));
}

TEST_F(TeacherProgram, HoldsTheTeacherLockWhileItRuns)
{
    {
        // Constructing the form is enough to take the lock; no show() is needed.
        TMainFormLXNET form;
        EXPECT_TRUE(form.HoldsTeacherLock());
        // The database assistant (or a teacher program elsewhere) cannot have gp to itself.
        TTable assistant(Aliases::Product, u"gp"_s);
        // Opening gp through m_check rather than through the form makes the engine treat this open
        // as another user of gp.
        assistant.SetSession(m_check);
        assistant.SetExclusive(true);
        try {
            assistant.Open();
            // Reaching this line means the exclusive open succeeded, which would show the form
            // held nothing.
            FAIL() << "gp opened exclusively while the teacher program holds it";
        } catch (const lx::db::EDBEngineError &error) {
            EXPECT_EQ(error.ErrorCode(), lx::db::ErrorCodes::TableInUse);
        }
    }
    // The form was destroyed at the end of the block, so the same exclusive open must now succeed:
    // the lock lasts only as long as the form.
    TTable after(Aliases::Product, u"gp"_s);
    after.SetSession(m_check);
    after.SetExclusive(true);
    EXPECT_NO_THROW(after.Open());
}

TEST_F(TeacherProgram, ASecondTeacherProgramOpensWithoutTheLockAndSaysWhy)
{
    TTable other(Aliases::Product, u"gp"_s);
    other.SetSession(m_check);
    other.SetExclusive(true);
    // The exclusive hold is taken first, so the form cannot get its lock.
    other.Open();
    // ScriptedBoxes must exist before the form is built, because the form reports the refused lock
    // while it is being constructed.
    lx::ui::ScriptedBoxes boxes;
    TMainFormLXNET form;
    EXPECT_FALSE(form.HoldsTeacherLock());
    // Exactly one box: the refusal is reported once and the form still opens.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Error);
    EXPECT_EQ(boxes.texts().front(), u"Lexvane leraar is al geopend op een andere computer (of de database-assistent "
                                     u"is aan het werk). U kunt hier gewoon verder werken."_s);
}

// Opened after the database assistant, which holds "gp" shared while its window is open, the
// teacher program holds "gp" shared as well: the assistant, looking for other users again when
// its work starts, finds it. Closed, it lets go.
TEST_F(TeacherProgram, OpenedAfterTheAssistantItStillHoldsGpShared)
{
    TTable assistantWindow(Aliases::Product, u"gp"_s);
    assistantWindow.SetSession(m_check);
    // This is a shared, non-exclusive open of gp.
    assistantWindow.Open();
    lx::ui::ScriptedBoxes boxes;
    {
        TMainFormLXNET form;
        // A shared hold is not the teacher lock, so HoldsTeacherLock is false and one message
        // appears, yet the form's shared hold still blocks the exclusive open below.
        EXPECT_FALSE(form.HoldsTeacherLock());
        EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
        TTable assistantWork(Aliases::Product, u"gp"_s);
        assistantWork.SetSession(m_check);
        assistantWork.SetExclusive(true);
        try {
            assistantWork.Open();
            FAIL() << "the assistant's work could start under the open teacher program";
        } catch (const lx::db::EDBEngineError &error) {
            EXPECT_EQ(error.ErrorCode(), lx::db::ErrorCodes::TableInUse);
        }
    }
    TTable assistantWork(Aliases::Product, u"gp"_s);
    assistantWork.SetSession(m_check);
    assistantWork.SetExclusive(true);
    // assistantWindow is still open in m_check. This exclusive open succeeding shows that a
    // session's own shared open does not block it; only the form's hold did.
    EXPECT_NO_THROW(assistantWork.Open());
}

// One parameter row: the window titles present before the form opens, and the message texts the
// form must show, in order.
struct TitleRow
{
    const char *name;
    QStringList running;
    QStringList messages;
};

// gtest finds PrintTo by argument-dependent lookup and uses it to print only the row's name rather
// than its raw bytes.
void PrintTo(const TitleRow &row, std::ostream *out) { *out << row.name; }

class WindowTitles : public TeacherProgram, public ::testing::WithParamInterface<TitleRow> {};

TEST_P(WindowTitles, GiveWayToTheMaintenanceAndPupilPrograms)
{
    const TitleRow row = GetParam();
    // Each WindowBeacon keeps a window with its title in existence for as long as the object
    // lives, and the vector keeps them all alive for the whole test.
    std::vector<std::unique_ptr<lx::desktop::WindowBeacon>> others;
    for (const QString &title : row.running)
        others.push_back(std::make_unique<lx::desktop::WindowBeacon>(title));
    lx::ui::ScriptedBoxes boxes;
    TMainFormLXNET form;
    form.show();
    form.activateWindow();
    // With no expected message the form must stay up, and 1500 ms gives it time to close if it
    // were going to. Otherwise it must hide within 20 s.
    if (row.messages.isEmpty()) {
        QTest::qWait(1500);
        EXPECT_TRUE(form.isVisible());
    } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 20000));
    }
    // Order matters. With both programs running the maintenance message comes first, even though
    // that row creates the pupil beacon first.
    EXPECT_EQ(boxes.texts(), row.messages) << row.name;
}

const QString kMaintenanceFirst = u"U dient eerst Lexvane onderhoud te sluiten voor u dit programma kunt uitvoeren."_s;
const QString kPupilFirst = u"U dient eerst Lexvane leerling te sluiten voor u dit programma kunt uitvoeren."_s;

// The last row shows that the title match is exact: a title that only starts with the pupil
// program's title does not make the form give way.
INSTANTIATE_TEST_SUITE_P(Rows, WindowTitles, ::testing::Values(
    TitleRow{"nothing else runs", {}, {}},
    TitleRow{"the database assistant runs", {u"Lexvane onderhoud"_s}, {kMaintenanceFirst}},
    TitleRow{"the pupil launcher runs", {u"Lexvane leerling"_s}, {kPupilFirst}},
    TitleRow{"both run", {u"Lexvane leerling"_s, u"Lexvane onderhoud"_s}, {kMaintenanceFirst, kPupilFirst}},
    TitleRow{"another title", {u"Lexvane leerling wizard"_s}, {}}),
    lx::test::RowName());

TEST_F(TeacherProgram, AClickBesideTheLinkOpensThePupilsFormAndTheWindowStays)
{
    TMainFormLXNET form;
    form.show();
    THTMLabel *label = form.HtmlLabel(u"HTMLabel1"_s);
    ASSERT_TRUE(label);
    bool opened = false;
    // The handler runs when a TBrPupilsForm runs modally; opened records whether its parent is the
    // main window.
    auto onBrPupilsForm = lx::test::OnModal<lx::admin::TBrPupilsForm>([&](lx::admin::TBrPupilsForm *pupils) {
        opened = pupils->parentWidget() == &form;
        // The form opens once the label's release is over, so the mouse reaches its button.
        QTest::mouseClick(pupils->btClose, Qt::LeftButton);
    });
    // The link must exist, so the point found beside it lies on a label that does have a link.
    ASSERT_FALSE(label->anchorRect(u"LeerlingInstellen"_s).isEmpty());
    const QPoint beside = besideTheLinks(label);
    ASSERT_TRUE(label->anchorAt(beside).isEmpty());
    // A click outside every anchor still opens the pupils form.
    QTest::mouseClick(label, Qt::LeftButton, {}, beside);
    // The form opens only after the click has returned, so opened is still false here and Wait is
    // needed.
    EXPECT_FALSE(opened); // not from inside the click
    EXPECT_TRUE(onBrPupilsForm.Wait());
    EXPECT_TRUE(opened);
    // After the pupils form closes, the main window is still open and still holds its lock.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.HoldsTeacherLock());
}

TEST_F(TeacherProgram, AnchorsIgnoreCaseAndUnknownAnchorsDoNothing)
{
    TMainFormLXNET form;
    bool opened = false;
    auto onBrPupilsForm2 = lx::test::OnModal<lx::admin::TBrPupilsForm>([&](lx::admin::TBrPupilsForm *pupils) {
        opened = true;
        pupils->btClose->click();
    });
    // The anchor is matched regardless of case: the lower-case name still opens the pupils form.
    form.RunLink(u"HTMLabel1"_s, u"leerlinginstellen"_s);
    EXPECT_TRUE(opened);
    lx::ui::ScriptedBoxes boxes;
    // Neither an unknown anchor nor a near-miss of a real one shows any box.
    form.RunLink(u"HTMLabel2"_s, u"NietBestaand"_s);
    form.RunLink(u"htmResults"_s, u"GeenStaafDiagram"_s);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(TeacherProgram, TheAboutBoxShowsVersionFolderAndDatabase)
{
    TMainFormLXNET form;
    form.show();
    QString version, folder, database;
    auto onAboutForm = lx::test::OnModal<lx::admin::TAboutForm>([&](lx::admin::TAboutForm *about) {
        version = about->lbVersion->text();
        folder = about->Label9->text();
        database = about->lbDatabase->text();
        // Either branch ends the modal, so Wait cannot hang if the title differs.
        about->windowTitle() == u"Over Lexvane 3"_s ? about->findChild<QPushButton *>(u"btOK"_s)->click()
                                                    : about->reject();
    });
    // The about box opens from a click at (4, 4) on lbInfo.
    QTest::mouseClick(form.lbInfo, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(onAboutForm.Wait());
    EXPECT_EQ(version, u"Versie: 3.0"_s);
    EXPECT_EQ(folder, QDir::toNativeSeparators(ProductDir()));
    // An empty database label is what local mode gives.
    EXPECT_EQ(database, QString()); // local mode
}

TEST_F(TeacherProgram, TheCareOverviewGetsTheTeacherProgramsPathAndTheWindowCloses)
{
    // The care folder sits beside the product folder: a product folder of /x/product gives
    // /x/halvet.
    const QString care = QDir::cleanPath(ProductDir() + u"/../halvet"_s);
    QDir().mkpath(care);
    QFile script(care + u"/halvet"_s);
    QFile::remove(script.fileName());  // a stand-in of its own, not written through into the installed one
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes each argument followed by '|' to args.tmp and then renames it, so args.txt
    // appears only when complete and the wait below never reads a partial file.
    script.write("#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s|' \"$@\" > \"$d/args.tmp\"; mv \"$d/args.tmp\" \"$d/args.txt\"\n");
    script.close();
    // Without the owner execute bit the script could not be started.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    TMainFormLXNET form;
    form.show();
    THTMLabel *label = form.HtmlLabel(u"HTMLabel8"_s);
    // Clicks the centre of the resultaten anchor's rectangle on HTMLabel8.
    QTest::mouseClick(label, Qt::LeftButton, {}, label->anchorRect(u"resultaten"_s).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(care + u"/args.txt"_s); }, 20000));
    QFile args(care + u"/args.txt"_s);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The single argument is the running executable's path, so the expected text is that path plus
    // one '|'.
    EXPECT_EQ(QString::fromLocal8Bit(args.readAll()), QCoreApplication::applicationFilePath() + u'|');
    // The main window closes itself after the launch.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
    QFile::remove(care + u"/halvet"_s);
    QFile::remove(care + u"/args.txt"_s);
}

TEST_F(TeacherProgram, GoingToThePupilsLetsGoOfLockAndTitleBeforeTheLauncherStarts)
{
    // The test stands in for the running program's own title.
    lx::desktop::WindowBeacon own(lx::admin::kTeacherTitle);
    // The title is found first, so the false check after Oefenen1Click shows that the form cleared
    // it.
    ASSERT_TRUE(lx::desktop::windowExists(lx::admin::kTeacherTitle));
    const QString launcher = ProductDir() + u"/lxpupil"_s;
    const QString kept = launcher + u".kept"_s;
    // With the launcher renamed away its start fails, which is what the single box checked below
    // reports.
    ASSERT_TRUE(QFile::rename(launcher, kept)); // a launcher that cannot start: only the release counts here
    lx::ui::ScriptedBoxes boxes;
    {
        TMainFormLXNET form;
        form.show();
        ASSERT_TRUE(form.HoldsTeacherLock());
        form.Oefenen1Click();
        // Lock and title are released synchronously: both checks hold right after the call, before
        // the window has hidden.
        EXPECT_FALSE(form.HoldsTeacherLock());
        EXPECT_FALSE(lx::desktop::windowExists(lx::admin::kTeacherTitle));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
    }
    // The launcher is restored before the box checks.
    QFile::rename(kept, launcher);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown().front().text.contains(u"lxpupil"_s));
}

TEST_F(TeacherProgram, ClosingKeepsAValidSpeechFolderAndWritesTheSettingsWithoutCfg)
{
    const QString shared = QDir::cleanPath(ProductDir() + u"/../gedeeld"_s);
    QDir().mkpath(shared);
    QFile voice(shared + u"/voice.dat"_s);
    ASSERT_TRUE(voice.open(QIODevice::WriteOnly));
    voice.close();
    {
        auto cfg = table(Aliases::Product, u"cfg.dat"_s);
        cfg->Edit();
        cfg->FieldByName(u"CDRomVoicePath"_s).SetAsString(shared);
        cfg->Post();
    }
    {
        // The form only opens and closes; the folder holds voice.dat, so CDRomVoicePath must come
        // through unchanged.
        TMainFormLXNET form;
    }
    EXPECT_EQ(table(Aliases::Product, u"cfg.dat"_s)->FieldByName(u"CDRomVoicePath"_s).AsString(), shared);

    // An empty cfg.dat: the repair says so, the settings are written all the same.
    {
        auto cfg = table(Aliases::Product, u"cfg.dat"_s);
        // Deleting the row leaves cfg.dat empty for the next form.
        cfg->Delete();
    }
    lx::ui::ScriptedBoxes boxes;
    {
        TMainFormLXNET form;
        // The value is set while the form is alive, so what reaches the registry must come from
        // the form's closing.
        CFG.LastPupil = 4321;
    }
    // The one box is the repair's report of the empty table.
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(lx::desktop::openRegistrySection()->value(u"LastPupil"_s).toInt(), 4321);
    auto cfg = table(Aliases::Product, u"cfg.dat"_s);
    // Puts a row back with the speech folder, so cfg.dat again holds the same path as before.
    cfg->Append();
    cfg->FieldByName(u"CDRomVoicePath"_s).SetAsString(shared);
    cfg->Post();
}

} // namespace
