/*
 * Builds the two drive-choice dialogs on one base class and runs them through ChooseDrive. The
 * offered drives come from CandidateDrives, which calls a test's source when one is set and
 * otherwise asks the desktop layer, passing the path of "stations.txt" in the program folder. Each
 * time a dialog is shown, showEvent refills the list, selects the first entry and widens the
 * dialog for the longest one. Drive then reports the selection, or the caller's preset while the
 * list is empty.
 */
#include "foundation/homework/insertdisk.h"

#include "foundation/helpers/xdos.h"
#include "platform/desktop/drives.h"
#include "platform/ui/messagebox.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One source shared by every dialog. It starts empty, so the desktop's list is used until
// SetDriveSource stores a function.
DriveSource &driveSource()
{
    static DriveSource source;
    return source;
}

QFont verdanaBold()
{
    QFont font(u"Verdana"_s);
    font.setPixelSize(15);
    font.setBold(true);
    return font;
}

QFont sansSerif()
{
    QFont font(u"MS Sans Serif"_s);
    font.setPixelSize(11);
    return font;
}

} // namespace

void SetDriveSource(DriveSource source)
{
    driveSource() = std::move(source);
}

QStringList CandidateDrives()
{
    // An empty std::function, as SetDriveSource(nullptr) leaves it, tests false here, so the
    // desktop's list is used again.
    if (driveSource())
        return driveSource()();
    return lx::desktop::stickDrives(QDir(XDos::MainDir()).filePath(u"stations.txt"_s));
}

TInsertDiskBase::TInsertDiskBase(QWidget *parent, QSize clientSize, const QFont &font,
                                 const QString &prompt)
    : QDialog(parent)
{
    setWindowTitle(u"Huiswerk usb-stick"_s);
    // The height set here is the one Arrange keeps: Arrange changes only the width.
    setFixedSize(clientSize);
    Label2 = new QLabel(prompt, this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setFont(font);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbDrives = new QComboBox(this);
    cbDrives->setObjectName(u"cbDrives"_s);
    cbDrives->setFont(font);
    OpenButton = new QPushButton(u"OK"_s, this);
    OpenButton->setObjectName(u"OpenButton"_s);
    OpenButton->setDefault(true);
    CloseButton = new QPushButton(this);
    CloseButton->setObjectName(u"CloseButton"_s);
    connect(OpenButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    m_width = clientSize.width();
    Arrange(m_width);
    QPalette palette = Label2->palette();
    // Of the two dialogs, only the pupils' has a bold font, so only its label and list get teal
    // text.
    if (font.bold()) {
        palette.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x80)); // teal
        Label2->setPalette(palette);
        cbDrives->setPalette(palette);
    }
}

void TInsertDiskBase::Arrange(int width)
{
    setFixedSize(width, height());
    Label2->setGeometry(8, 8, width - 16, 24);
    cbDrives->setGeometry(8, 38, width - 16, 26);
    // Two 75-pixel buttons sit in 83-pixel slots at the bottom right. At 316 by 116, OK starts at
    // x 150 and the close button at x 233, both at y 80.
    OpenButton->setGeometry(width - 2 * 83, height() - 36, 75, 27);
    CloseButton->setGeometry(width - 83, height() - 36, 75, 27);
}

// A station is a folder path that may be long: the dialog grows, as far as the screen allows, until
// the longest one shows whole.
void TInsertDiskBase::FitDrives()
{
    QStyleOptionComboBox option;
    option.initFrom(cbDrives);
    const int frame = cbDrives->width()
                      - style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, cbDrives).width();
    int widest = 0;
    for (int i = 0; i < cbDrives->count(); ++i)
        widest = std::max(widest, cbDrives->fontMetrics().horizontalAdvance(cbDrives->itemText(i)));
    // With the designed 316, a frame of 24 and a longest entry of 380 pixels, the width is 380 +
    // 24 + 20 = 424; an entry of 200 leaves it at 316. The result is compared with the current
    // width, so a dialog widened on an earlier show narrows again, but never below the designed
    // width.
    int width = std::max(m_width, widest + frame + 16 + 4);
    if (const QScreen *shown = screen())
        width = std::min(width, shown->availableGeometry().width());
    if (width != this->width())
        Arrange(width);
}

QString TInsertDiskBase::Drive() const
{
    return cbDrives->count() > 0 ? cbDrives->currentText() : m_preset;
}

void TInsertDiskBase::SetDrive(const QString &drive)
{
    m_preset = drive;
}

void TInsertDiskBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list is rebuilt on every show, so a stick put in since the last show is offered.
    FormShow();
}

void TInsertDiskBase::FormShow()
{
    // Only drives that can be a stick are offered: the preset gives way to the first of them.
    cbDrives->clear();
    cbDrives->addItems(CandidateDrives());
    if (cbDrives->count() == 0) {
        OpenButton->setEnabled(false);
        // With no entries, OK stays disabled, the width is not fitted and Drive keeps giving the
        // preset.
        lx::ui::plain(u"Geen geschikt station gevonden."_s, this);
        return;
    }
    OpenButton->setEnabled(true);
    cbDrives->setCurrentIndex(0);
    FitDrives();
}

TInsertDiskForm::TInsertDiskForm(QWidget *parent)
    : TInsertDiskBase(parent, QSize(316, 116), verdanaBold(), u"Ik zet je huiswerk op:"_s)
{
    setObjectName(u"InsertDiskForm"_s);
    CloseButton->setText(u"Oeps"_s);
}

TInsertDisk2Form::TInsertDisk2Form(QWidget *parent)
    : TInsertDiskBase(parent, QSize(267, 107), sansSerif(), u"Ik zet het huiswerk op station:"_s)
{
    setObjectName(u"InsertDisk2Form"_s);
    CloseButton->setText(u"Annuleren"_s);
}

namespace Misc {

bool ChooseDrive(QString &drive, bool secondDialog, const QString &prompt, QWidget *parent)
{
    std::unique_ptr<TInsertDiskBase> dialog;
    if (secondDialog)
        dialog = std::make_unique<TInsertDisk2Form>(parent);
    else
        dialog = std::make_unique<TInsertDiskForm>(parent);
    dialog->Label2->setText(prompt);
    dialog->SetDrive(drive);
    const bool ok = dialog->exec() == QDialog::Accepted;
    drive = dialog->Drive();
    // The drive is handed back even after Cancel. With an empty list the preset comes back, and
    // the answer is false even if the dialog was accepted.
    return ok && dialog->cbDrives->count() > 0;
}

} // namespace Misc
