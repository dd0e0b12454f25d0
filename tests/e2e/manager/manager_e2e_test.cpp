/*
 * Drives the manager program on the demo school the way a teacher would. DemoManager points the
 * main dir at the cdbzandor folder beside the product dir, resets ZandorCFG, and opens the
 * databases with its own session, check, which reads tables independently of the form's session.
 * The import test scripts the file dialog and the confirmation box, then chains modal handlers for
 * the choice form and the import form. The edit test keeps a pupil's record open in the manager
 * while a separate launcherprobe process tries to give that pupil a turn. The outsider test, run
 * only as root, installs a school that other accounts may read but not write and runs the probe as
 * another account.
 */
#include "tests/support/demoschool.h"
#include "tests/utilities/manager/managerfixture.h"

#include "platform/ui/filedialogs.h"
#include "platform/ui/htmllabel.h"
#include "utilities/manager/edeximport.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using lx::db::TTable;
using lx::test::OnModal;
using lx::ui::Answer;

namespace {

// The manager on the demo school, as a teacher uses it.
class DemoManager : public lx::test::DemoSchoolTest
{
protected:
    void SetUp() override
    {
        // The manager's folder is cdbzandor beside the product dir; it holds the edex folder and
        // options.ini checked later.
        central = QDir::cleanPath(ProductDir() + u"/../cdbzandor"_s);
        XDos::SetMainDir(central);
        ZandorCFG = TZANDORCFG{};
        // The check session is opened here and used by table() to read results after the manager
        // is closed.
        SetUpDatabases(ProductDir(), check);
    }
    void TearDown() override
    {
        // The form is destroyed before the sessions are deactivated, so its tables close while
        // their session is still active.
        form.reset();
        check.SetActive(false);
        lx::db::TSession::Default().SetActive(false);
    }
    // Opens a central table on the check session, indexed when an order is given. For example,
    // "PupilMapNo;FirstName;PupilNo" lets SetRange on a group number return that group's pupils
    // sorted by first name.
    std::unique_ptr<TTable> table(const QString &name, const QString &order = {})
    {
        auto t = std::make_unique<TTable>(Aliases::Central, name);
        t->SetSession(check);
        if (!order.isEmpty())
            t->SetIndexFieldNames(order);
        t->Open();
        return t;
    }
    void openManager()
    {
        form = std::make_unique<Zandor::TMainCDBZANDOR>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void click(const QString &name)
    {
        // Looks the widget up by object name; the ASSERT returns only from this helper, so callers
        // continue after a failed lookup.
        QWidget *w = form->findChild<QWidget *>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    }

    QString central;
    lx::db::TSession check{u"school"_s};
    std::unique_ptr<Zandor::TMainCDBZANDOR> form;
    lx::ui::ScriptedBoxes boxes;
    lx::ui::ScriptedFileDialogs files;
};

TEST_F(DemoManager, ATeacherImportsAGroupFromTheSchoolAdministrationsFiles)
{
    const int groupsBefore = table(u"pmaps"_s)->RecordCount();
    const int pupilsBefore = table(u"pupils"_s)->RecordCount();
    ASSERT_NO_FATAL_FAILURE(openManager());
    // The queued file path answers the manager's file dialog, and the queued Yes answers the
    // confirmation box whose text is checked after the import.
    files.queue(central + u"/edex/edexgr.txt"_s); // any text file of the folder will do
    boxes.queue(Answer::Yes);
    bool importShown = false;
    // The import form's handler is set up inside the choice form's handler, because the import
    // form opens only from a link on that choice form.
    auto choosing = OnModal(u"SelectImportForm"_s, [&](QDialog *choice) {
        auto importing = OnModal(u"EdexImportForm"_s, [&](QDialog *edex) {
            importShown = true;
            QTest::mouseClick(edex->findChild<QPushButton *>(u"btSearch"_s), Qt::LeftButton);
            auto *groups = edex->findChild<QListWidget *>(u"PupilMapsLB"_s);
            const auto found = groups->findItems(u"Groep 7"_s, Qt::MatchExactly);
            // Clicks only when exactly one item matches; otherwise the pupil count check below
            // fails.
            if (found.size() == 1) {
                groups->setCurrentItem(found.first());
                // Besides setting the current item, a real mouse click on the item's centre is
                // sent as well.
                QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(found.first()).center());
            }
            EXPECT_EQ(edex->findChild<QListWidget *>(u"PupilsLB"_s)->count(), 3);
            QTest::mouseClick(edex->findChild<QPushButton *>(u"btOK"_s), Qt::LeftButton);
        });
        auto *links = choice->findChild<lx::ui::THTMLabel *>(u"htmResults"_s);
        QTest::mouseClick(links, Qt::LeftButton, {}, links->anchorRect(u"ImporteerViaEdex"_s).center());
        // The import form opens only after the link's click has finished, so this waits for its
        // handler to run.
        EXPECT_TRUE(importing.Wait()); // the import form opens once the link's click is over
        auto *done = choice->findChild<QPushButton *>(u"btOk"_s);
        EXPECT_TRUE(done->isVisible());
        QTest::mouseClick(done, Qt::LeftButton);
    });
    click(u"BitBtn2"_s);
    EXPECT_TRUE(choosing.Wait());
    ASSERT_TRUE(importShown);
    // Both paths are canonicalised before comparing, so a trailing slash or a .. part in either
    // one does not cause a mismatch.
    EXPECT_EQ(QDir(files.lastStartFolder()).canonicalPath(), QDir(central + u"/edex"_s).canonicalPath())
        << "the first import starts in the register's edex folder";
    EXPECT_EQ(boxes.texts(), QStringList{u"U wilt 3 leerlingen importeren in de groep \"Groep 7\"?"_s});
    EXPECT_EQ(form->tbPupilMaps->FieldByName(u"Name"_s).AsString(), u"Groep 7"_s) << "the new group is shown";
    form.reset(); // closes the manager

    // Sorted by OrderNo, so Last() gives the group with the highest order number, expected to be
    // the new one.
    auto pmaps = table(u"pmaps"_s, u"OrderNo"_s);
    EXPECT_EQ(pmaps->RecordCount(), groupsBefore + 1);
    pmaps->Last();
    EXPECT_EQ(pmaps->FieldByName(u"Name"_s).AsString(), u"Groep 7"_s);
    const int key = pmaps->FieldByName(u"PupilMapNo"_s).AsInteger();
    auto pupils = table(u"pupils"_s, u"PupilMapNo;FirstName;PupilNo"_s);
    EXPECT_EQ(pupils->RecordCount(), pupilsBefore + 3);
    // Limits the rows to the new group, using the index set above.
    pupils->SetRange({key}, {key});
    QStringList rows;
    for (pupils->First(); !pupils->Eof(); pupils->Next()) {
        QStringList f;
        for (const QString &name : {u"FirstName"_s, u"InBetween"_s, u"LastName"_s, u"Address"_s, u"PostCode"_s, u"City"_s})
            f << pupils->FieldByName(name).AsString();
        // The format has no zero padding, so a birth date of 8 February 2014 reads 8-2-2014.
        f << pupils->FieldByName(u"BornDate"_s).AsDate().toString(u"d-M-yyyy"_s);
        rows << f.join(u'|');
    }
    // Sorted by first name through the index; the third pupil has no address, post code or city,
    // which shows as empty fields.
    EXPECT_EQ(rows, (QStringList{u"Daniëlle||Mulder|Beukenlaan 21|3515 LM|Zeist|8-2-2014"_s,
                                 u"Noël||Visser|Lindelaan 7|3514 JK|Zeist|25-9-2013"_s,
                                 u"Thijs|van der|Berg||||30-6-2014"_s}));
    // The edex folder is stored in options.ini with a trailing slash.
    EXPECT_EQ(lx::IniFile(central + u"/options.ini"_s).readString(u"options"_s, u"edexpath"_s), central + u"/edex/"_s);
}

TEST_F(DemoManager, ThePupilATeacherEditsIsRefusedATurnInTheLauncher)
{
    auto pupils = table(u"pupils"_s);
    ASSERT_TRUE(pupils->Locate(u"FirstName"_s, u"Daan"_s));
    const int pupilNo = pupils->FieldByName(u"PupilNo"_s).AsInteger();
    const int group = pupils->FieldByName(u"PupilMapNo"_s).AsInteger();
    // Only the number and the group are read; closing the table leaves the record to the manager
    // alone.
    pupils->Close();

    ASSERT_NO_FATAL_FAILURE(openManager());
    click(u"TabPupils"_s);
    ASSERT_TRUE(form->tbPupilMaps->Locate(u"PupilMapNo"_s, group));
    ASSERT_TRUE(form->tbPupils->Locate(u"PupilNo"_s, pupilNo));
    auto *firstName = form->findChild<QLineEdit *>(u"dbedVoornaam"_s);
    firstName->setFocus();
    // Moves the cursor to the end without selecting, so the typed text is appended: Daan plus iel
    // gives Daaniel.
    firstName->end(false);
    QTest::keyClicks(firstName, u"iel"_s);

    QTemporaryDir registry;
    QProcess launcher;
    // No as= argument, so the probe runs as this account with a fresh registry folder. The probe
    // returns 0 after printing its boxes, or exits with 3 after 60 s when the turn really starts.
    launcher.start(QStringLiteral(LX_LAUNCHER_PROBE),
                   {ProductDir(), registry.path(), QString::number(group), QString::number(pupilNo)});
    ASSERT_TRUE(launcher.waitForFinished(90000));
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
    // Exactly one message box is expected: the refusal shown because the pupil's data is being
    // edited.
    EXPECT_EQ(QString::fromUtf8(launcher.readAllStandardOutput()).trimmed(),
              u"Jij kan nu niet oefenen, want er wordt aan jouw gegevens gewerkt, waarschuw de meester of juf."_s);

    click(u"TabGroups"_s); // the edit is posted and the row is free again
    auto after = table(u"pupils"_s);
    ASSERT_TRUE(after->Locate(u"PupilNo"_s, pupilNo));
    // The new first name is stored, and the record is left unlocked.
    EXPECT_EQ(after->FieldByName(u"FirstName"_s).AsString(), u"Daaniel"_s);
    EXPECT_FALSE(after->IsRecordLocked());
}

// An account outside the school's group, on a school installed before its tables were kept from
// other accounts: it may read them, not write them. It is told so before the turn starts, so it
// plays no words for nothing.
TEST(OutsiderTurn, IsToldBeforeTheTurnThatItsResultsCannotBeStored)
{
    // The probe has to become account 4273, which only root can do.
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching accounts needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + u"/school"_s;
    ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(root));
    const QString product = root + u"/lxnet3"_s;
    int pupilNo = 0, group = 0;
    {
        // The reader session is scoped so it closes before permissions change and the probe
        // starts.
        lx::db::TSession reader(u"outsider-check"_s);
        SetUpDatabases(product, reader);
        TTable pupils(Aliases::Central, u"pupils"_s);
        pupils.SetSession(reader);
        pupils.Open();
        ASSERT_TRUE(pupils.Locate(u"FirstName"_s, u"Daan"_s));
        pupilNo = pupils.FieldByName(u"PupilNo"_s).AsInteger();
        group = pupils.FieldByName(u"PupilMapNo"_s).AsInteger();
    }
    // Everyone may read everything, as an older installation left it.
    QString error;
    ASSERT_TRUE(lx::test::MakeProgramsOwn(root, &error)) << error.toStdString();
    // Others may read files and enter directories (X adds execute only on directories and files
    // that already have it) but may not write anything in the tree.
    ASSERT_EQ(QProcess::execute(u"chmod"_s, {u"-R"_s, u"go+rX,go-w"_s, dir.path()}), 0);
    QTemporaryDir registry;
    // The probe's account needs to write its registry in this folder, hence 0777.
    ASSERT_EQ(::chmod(QFile::encodeName(registry.path()).constData(), 0777), 0);
    const qint64 resultsBefore = QFileInfo(product + u"/data/results.dat"_s).size();

    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The probe's HOME is the registry folder, and XDG_RUNTIME_DIR is removed from its
    // environment, since the root session's runtime folder would not be its own.
    env.insert(u"HOME"_s, registry.path());
    env.remove(u"XDG_RUNTIME_DIR"_s);
    launcher.setProcessEnvironment(env);
    launcher.start(QStringLiteral(LX_LAUNCHER_PROBE), {u"as=4273:4273:4273"_s, product, registry.path(),
                                                       QString::number(group), QString::number(pupilNo)});
    ASSERT_TRUE(launcher.waitForFinished(90000));
    // A non-zero code means the probe failed or the turn started, for example 3 after 60 s.
    EXPECT_EQ(launcher.exitCode(), 0) << "the turn started: " << launcher.readAllStandardError().toStdString();
    const QString shown = QString::fromUtf8(launcher.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(shown.startsWith(u"Jij kan hier nu niet oefenen, want je resultaten kunnen niet worden bewaard."_s))
        << shown.toStdString();
    // The shown message names the data folder in native separators.
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(product + u"/data"_s))) << shown.toStdString();
    // The results file keeps its size, so the refused turn stored nothing.
    EXPECT_EQ(QFileInfo(product + u"/data/results.dat"_s).size(), resultsBefore);
}

} // namespace
