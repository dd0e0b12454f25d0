#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// The two "Huiswerk usb-stick" dialogs in which the user picks the drive of a homework stick:
// the pupils' (TInsertDiskForm) and the teacher's (TInsertDisk2Form). Both offer the removable
// volumes and the school's extra drives of "stations.txt", nothing else.

// Where the offered drives come from: by default the mounted removable volumes, then the lines
// of "stations.txt" in the program folder. Tests set their own list; nullptr restores the default.
using DriveSource = std::function<QStringList()>;
void SetDriveSource(DriveSource source);
QStringList CandidateDrives();

class TInsertDiskBase : public QDialog
{
    Q_OBJECT
public:
    QLabel *Label2 = nullptr;
    QComboBox *cbDrives = nullptr;
    QPushButton *OpenButton = nullptr;
    QPushButton *CloseButton = nullptr;

    // The drive in the list: the caller's preset until the dialog is shown, then the selected one.
    QString Drive() const;
    void SetDrive(const QString &drive);

protected:
    TInsertDiskBase(QWidget *parent, QSize clientSize, const QFont &font, const QString &prompt);
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void Arrange(int width);
    void FitDrives();
    QString m_preset;
    int m_width = 0;  // as designed; a long station widens the dialog
};

class TInsertDiskForm : public TInsertDiskBase
{
    Q_OBJECT
public:
    explicit TInsertDiskForm(QWidget *parent = nullptr);
};

class TInsertDisk2Form : public TInsertDiskBase
{
    Q_OBJECT
public:
    explicit TInsertDisk2Form(QWidget *parent = nullptr);
};

namespace Misc {

// Lets the user choose the stick drive: the teacher's dialog when secondDialog is set, else the
// pupils'. The prompt replaces the dialog's label; drive is preset and receives the drive in the
// list when the dialog closes (also after Cancel). True when closed with OK on a drive.
bool ChooseDrive(QString &drive, bool secondDialog, const QString &prompt, QWidget *parent = nullptr);

} // namespace Misc
