/*
 * Drives the homework drive dialogs through Misc::ChooseDrive, with SetDriveSource supplying a
 * fixed list of drives in each test and the fixture clearing it afterwards. A DialogDriver is
 * armed before the modal call: its timer polls for the active modal TInsertDiskBase, records the
 * offered drives, prompt, title and OK state, then clicks the named button or rejects. Other tests
 * build the two dialog forms directly to check their layout, texts and sizes. One points XDos's
 * main directory at a temporary folder to see how CandidateDrives reads a stations file.
 */
#include "foundation/helpers/xdos.h"
#include "foundation/homework/insertdisk.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Presses a button of the drive dialog once it is up, and notes what it offered.
struct DialogDriver
{
    // Object name of the button to press, such as "OpenButton" or "CloseButton"; the other fields
    // are filled in by press.
    QString button;
    QStringList offered;
    QString prompt;
    QString title;
    bool okEnabled = false;

    void arm()
    {
        // Queues the first poll on the event loop, so it runs only once ChooseDrive has started
        // its modal loop.
        QTimer::singleShot(0, [this] { press(0); });
    }
    void press(int tries)
    {
        // Polls every 10 ms, giving up quietly after 500 retries, about five seconds, if no drive
        // dialog turns up.
        auto *dialog = qobject_cast<TInsertDiskBase *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (tries < 500)
                QTimer::singleShot(10, [this, tries] { press(tries + 1); });
            return;
        }
        for (int i = 0; i < dialog->cbDrives->count(); ++i)
            offered << dialog->cbDrives->itemText(i);
        prompt = dialog->Label2->text();
        title = dialog->windowTitle();
        okEnabled = dialog->OpenButton->isEnabled();
        // A missing or disabled button falls back to reject, so a dialog once found is always
        // closed and the modal call returns.
        auto *target = dialog->findChild<QPushButton *>(button);
        if (target && target->isEnabled())
            target->click();
        else
            dialog->reject();
    }
};

class DriveDialogs : public ::testing::Test
{
protected:
    // Restores the default drive source so a fake list cannot leak into later tests.
    void TearDown() override { SetDriveSource(nullptr); }
};

TEST_F(DriveDialogs, FirstOfferedDriveReplacesThePresetOnOk)
{
    SetDriveSource([] { return QStringList{u"/media/e"_s, u"/media/f"_s}; });
    // Both values of the second flag must behave alike here: the preset "a" is replaced by the
    // first drive offered, and the whole list, prompt and title are shown.
    for (bool second : {false, true}) {
        DialogDriver driver{u"OpenButton"_s};
        driver.arm();
        QString drive = u"a"_s;
        EXPECT_TRUE(Misc::ChooseDrive(drive, second, u"Kies het station en klik op OK."_s));
        EXPECT_EQ(drive, u"/media/e"_s);
        EXPECT_EQ(driver.offered, (QStringList{u"/media/e"_s, u"/media/f"_s}));
        EXPECT_EQ(driver.prompt, u"Kies het station en klik op OK."_s);
        EXPECT_EQ(driver.title, u"Huiswerk usb-stick"_s);
    }
}

// A station's folder path shows whole in both dialogs, the pupils' large bold one too; a short
// drive leaves the dialogs as they are designed.
TEST_F(DriveDialogs, ALongStationPathShowsWhole)
{
    const QString station = u"/home/juf/Documenten/school/lexvane/stations/usb-stick-groep-5"_s;
    for (bool second : {false, true}) {
        std::unique_ptr<TInsertDiskBase> dialog;
        if (second)
            dialog = std::make_unique<TInsertDisk2Form>();
        else
            dialog = std::make_unique<TInsertDiskForm>();
        // The width as designed, measured before a show with only a short drive listed.
        const int designed = dialog->width();
        SetDriveSource([] { return QStringList{u"/media/e"_s}; });
        dialog->show();
        EXPECT_EQ(dialog->width(), designed);
        dialog->hide();

        // With the long path listed, the combo's edit field must be wide enough for its full text,
        // and both the combo and the close button must still lie within the dialog.
        SetDriveSource([station] { return QStringList{u"/media/e"_s, station}; });
        dialog->show();
        QStyleOptionComboBox option;
        option.initFrom(dialog->cbDrives);
        const QRect text = dialog->cbDrives->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                      QStyle::SC_ComboBoxEditField, dialog->cbDrives);
        EXPECT_GE(text.width(), dialog->cbDrives->fontMetrics().horizontalAdvance(station)) << second;
        EXPECT_TRUE(dialog->rect().contains(dialog->CloseButton->geometry())) << second;
        EXPECT_TRUE(dialog->rect().contains(dialog->cbDrives->geometry())) << second;
    }
}

TEST_F(DriveDialogs, CancelReturnsFalseWithTheListsDrive)
{
    SetDriveSource([] { return QStringList{u"/media/e"_s}; });
    DialogDriver driver{u"CloseButton"_s};
    driver.arm();
    QString drive = u"a"_s;
    EXPECT_FALSE(Misc::ChooseDrive(drive, false, u"Ik zet je huiswerk op:"_s));
    // Cancel returns false yet still leaves drive set to the listed drive.
    EXPECT_EQ(drive, u"/media/e"_s);
}

TEST_F(DriveDialogs, NoDriveGivesItsMessageAndNoOk)
{
    // Records the message box shown when no drive is found.
    lx::ui::ScriptedBoxes boxes;
    SetDriveSource([] { return QStringList(); });
    DialogDriver driver{u"OpenButton"_s};
    driver.arm();
    QString drive = u"e"_s;
    EXPECT_FALSE(Misc::ChooseDrive(drive, true, u"Kies het station en klik op OK."_s));
    EXPECT_EQ(boxes.texts(), QStringList{u"Geen geschikt station gevonden."_s});
    // With an empty list the OK button must be disabled, so the driver falls back to rejecting.
    EXPECT_FALSE(driver.okEnabled);
    // The preset drive is left as it was when nothing can be chosen.
    EXPECT_EQ(drive, u"e"_s);
}

TEST_F(DriveDialogs, StationsFileFoldersComeAfterTheRemovableVolumesAsTheyStand)
{
    QTemporaryDir dir;
    const QString mainDir = XDos::MainDir();
    XDos::SetMainDir(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"netwerk"_s) && QDir(dir.path()).mkpath(u"stick"_s));
    QFile stations(dir.filePath(u"stations.txt"_s));
    ASSERT_TRUE(stations.open(QIODevice::WriteOnly));
    // Lines end in CRLF; the two folder entries exist under the temporary folder.
    stations.write((dir.filePath(u"netwerk"_s) + u"\r\nH:\r\n"_s + dir.filePath(u"stick"_s) + u"\r\n"_s).toUtf8());
    stations.close();
    const QStringList drives = CandidateDrives();
    // The main directory is restored before any assert that could end the test early.
    XDos::SetMainDir(mainDir);
    // Only the last two entries are compared, since the removable volumes of the machine running
    // the test come first and vary.
    ASSERT_GE(drives.size(), 2);
    // "H:" names no folder here: it is not offered.
    EXPECT_EQ(drives.mid(drives.size() - 2), (QStringList{dir.filePath(u"netwerk"_s), dir.filePath(u"stick"_s)}));
    EXPECT_FALSE(drives.contains(u"H:"_s));
}

TEST_F(DriveDialogs, PupilsAndTeachersDialogsLookApart)
{
    // Both forms are built directly, without ChooseDrive, to compare their designed texts and
    // sizes.
    TInsertDiskForm pupils;
    TInsertDisk2Form teachers;
    EXPECT_EQ(pupils.CloseButton->text(), u"Oeps"_s);
    EXPECT_EQ(teachers.CloseButton->text(), u"Annuleren"_s);
    EXPECT_EQ(pupils.size(), QSize(316, 116));
    EXPECT_EQ(teachers.size(), QSize(267, 107));
    EXPECT_EQ(pupils.Label2->text(), u"Ik zet je huiswerk op:"_s);
    EXPECT_EQ(teachers.Label2->text(), u"Ik zet het huiswerk op station:"_s);
}

} // namespace
