/*
 * Runs a homework round trip through three programs in one process. The pupil launcher writes a
 * homework stick into a temporary drive folder, lxhome practises one exercise from that folder,
 * and the admin start page reads the progress and the run's log back from it. HomeworkRoundTrip
 * sends XDG_CONFIG_HOME to a temporary folder and limits the drive source to one temporary drive.
 * PopupAnswerer accepts spelling popups while lxhome runs. The main dir and the fonem strings are
 * switched to the stick before lxhome starts and back to the product dir before the teacher's
 * part; TearDown repeats that restore in case an assertion ends the test early.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"

#include "admin/homework/huiswerkverslag.h"
#include "admin/start/mainformlxnet.h"
#include "exercises/support/spelexer.h"
#include "exercises/support/vserror.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/homework/insertdisk.h"
#include "foundation/homework/pupildat.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/language/fonemparser.h"
#include "platform/desktop/registry.h"
#include "platform/ui/messagebox.h"
#include "pupil/home/mainform.h"
#include "pupil/launcher/topract.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Closes every spelling popup lxhome shows.
class PopupAnswerer : public QObject
{
public:
    // Polls every 10 ms instead of waiting for a signal. It accepts the active modal widget only
    // when that widget is a visible TViewSpellingErrorForm, so any other dialog is left to its own
    // handler. The timer is a member, so polling stops once the answerer goes out of scope at the
    // end of the lxhome block.
    PopupAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [] {
            auto *popup = qobject_cast<lx::exercise::TViewSpellingErrorForm *>(QApplication::activeModalWidget());
            if (popup && popup->isVisible())
                popup->accept();
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

class HomeworkRoundTrip : public lx::test::AdminSchool
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AdminSchool::SetUp());
        ASSERT_TRUE(m_config.isValid() && m_drive.isValid());
        // Settings that programs keep under XDG_CONFIG_HOME go to this test's own temporary
        // folder, not to the user's.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        const QString drive = m_drive.path();
        // The drive list holds only the temporary drive, so the launcher writes the stick under
        // m_drive; TearDown clears the source again.
        SetDriveSource([drive] { return QStringList{drive}; });
    }
    void TearDown() override
    {
        SetDriveSource(nullptr);
        XDos::SetMainDir(ProductDir());
        Fonems::ReadFonemStrings(ProductDir());
        AdminSchool::TearDown();
    }
    QTemporaryDir m_config;
    QTemporaryDir m_drive;
};

// The pupil makes his stick in the launcher, practises one kind with lxhome at home, and the
// teacher reads his progress and the log of that run from the stick.
TEST_F(HomeworkRoundTrip, StickFromTheLauncherPractisedAtHomeComesBackIntoTheViewers)
{
    const int sanne = pupilNo(u"Sanne"_s);
    {
        // The block scope ends the registry section before the launcher is built, so the launcher
        // starts on Sanne and her group.
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, groupOf(sanne));
        registry->setValue(u"LastPupilWorked"_s, sanne);
    }
    const QString stick = QDir(m_drive.path()).filePath(u"lexvane"_s);
    lx::ui::ScriptedBoxes boxes;
    {
        lx::pupil::TMainFormLXNETPupil launcher;
        launcher.show();
        ASSERT_EQ(launcher.CurrentPupilNo(), sanne);
        ASSERT_TRUE(launcher.btHomeWorkDisk->isEnabled());
        auto onInsertDiskForm = lx::test::OnModal<TInsertDiskForm>([](TInsertDiskForm *dialog) { dialog->OpenButton->click(); });
        lx::test::ClickAndFinish(launcher.btHomeWorkDisk);
        // Waits up to 30 s for the expected message box; on failure it prints every box text shown
        // so far.
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.texts().contains(u"De huiswerk usb-stick is klaar"_s); }, 30000))
            << boxes.texts().join(u" / "_s).toStdString();
        launcher.close();
    }
    ASSERT_TRUE(QFileInfo::exists(QDir(stick).filePath(u"0.txt"_s)));
    EXPECT_EQ(PupilDat::ReadPupilDat(stick).Name, u"Sanne de Vries"_s);
    auto log = table(Aliases::Central, u"log.dat"_s);
    bool logged = false;
    // Scans the whole central log, because any row with Sanne's number and that action prefix
    // counts.
    for (log->First(); !log->Eof(); log->Next())
        logged |= log->FieldByName(u"PupilNo"_s).AsInteger() == sanne
                  && log->FieldByName(u"Action"_s).AsString().startsWith(u"huiswerk usb-stick gemaakt op"_s);
    EXPECT_TRUE(logged);

    // At home: lxhome runs from the stick folder and plays one run of "Op en neer".
    XDos::SetMainDir(stick);
    Fonems::ReadFonemStrings(stick);
    {
        PopupAnswerer popups;
        lx::home::TMainForm home;
        home.show();
        lx::test::ClickAndFinish(home.btPractice, QPoint(10, 10));
        ASSERT_TRUE(home.Running) << boxes.texts().join(u" | "_s).toStdString();
        // The guard caps the loop at 40 rounds. Each round types the word the exercise currently
        // shows and presses Return; a stuck exercise fails the following assertion instead of
        // hanging the test.
        int guard = 0;
        while (home.Running && ++guard <= 40) {
            QTest::keyClicks(&home, home.UpAndDown->WordStr());
            QTest::keyClick(&home, Qt::Key_Return);
        }
        ASSERT_FALSE(home.Running);
    }
    XDos::SetMainDir(ProductDir());
    Fonems::ReadFonemStrings(ProductDir());
    // The stick's file names after the run at home; the final check compares against them, so
    // reading results at school must leave the stick's files as they are.
    const QStringList filesAtHome = QDir(stick).entryList(QDir::Files, QDir::Name);

    // Back at school: the teacher reads the stick through the start page.
    boxes.clear();
    QString progress;
    QStringList lines;
    lx::admin::TMainFormLXNET page;
    // Handlers are registered before RunLink, because the dialogs open inside that call.
    auto onInsertDisk2Form = lx::test::OnModal<TInsertDisk2Form>([](TInsertDisk2Form *dialog) { dialog->OpenButton->click(); });
    auto onHuiswerkVerslagForm = lx::test::OnModal<lx::admin::THuiswerkVerslagForm>([&](lx::admin::THuiswerkVerslagForm *report) {
        progress = report->lbVooruitgang->text();
        // Registered inside the report handler before btResultaten is clicked, so the text list is
        // caught when it opens.
        auto onHuiswerkTekstVerslagForm = lx::test::OnModal<lx::admin::THuiswerkTekstVerslagForm>([&](lx::admin::THuiswerkTekstVerslagForm *list) {
            for (int i = 0; i < list->lbResults->count(); ++i)
                lines << list->lbResults->item(i)->text();
            list->btOK->click();
        });
        report->btResultaten->click();
        EXPECT_TRUE(onHuiswerkTekstVerslagForm.Wait()); // the form opens once the click is over
        report->BitBtn2->click();
    });
    page.RunLink(u"htmDisk"_s, u"BekijkResultatenHuiswerkDisk"_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(progress, u"Sanne de Vries heeft 1 oefening afgemaakt"_s);
    ASSERT_FALSE(lines.isEmpty());
    // The first result line is expected to begin with the literal prefix {h}.
    EXPECT_TRUE(lines.first().startsWith(u"{h}"_s));
    EXPECT_TRUE(lines.contains(u"Deze oefening is voldoende gemaakt"_s)) << lines.join(u" / "_s).toStdString();
    EXPECT_EQ(QDir(stick).entryList(QDir::Files, QDir::Name), filesAtHome);
}

} // namespace
