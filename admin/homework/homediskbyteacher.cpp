/*
 * The dialog in which the teacher writes a pupil's homework stick. TGroupPupilGrids supplies the
 * group and pupil grids, and the make button is enabled only while the pupil grid lists at least
 * one pupil. A click reads the pupil's settings row and asks StickWriter which level goes on the
 * stick, refusing with a message when there is none. It then asks for a drive and writes the stick
 * through MakeHomeworkDisk. The group and pupil are restored from the settings on the first show,
 * and saved to the settings and registry when the dialog closes by button or Escape.
 */
#include "admin/homework/homediskbyteacher.h"

#include "admin/widgets/groupgrids.h"
#include "admin/widgets/titlecell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/homework/insertdisk.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/homework/writinghuiswerkdisk.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

THomeDiskByTeacherForm::THomeDiskByTeacherForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"HomeDiskByTeacherForm"_s);
    setWindowTitle(u"Maken huiswerkdiskette"_s);
    resize(460, 420);
    {
        lx::ui::Hourglass hourglass;
        // The grids are built under the hourglass; their widgets are fetched and named below.
        Grids = new TGroupPupilGrids(this, true);
    }
    DBGrid1 = Grids->groupGrid();
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid2 = Grids->pupilGrid();
    DBGrid2->setObjectName(u"DBGrid2"_s);

    auto *title = TitleCell(u"Maken huiswerk usb-stick"_s, this);
    title->setObjectName(u"wcTitle"_s);
    btMakeDisk = new QPushButton(u"Huiswerk"_s, this);
    btMakeDisk->setObjectName(u"btMakeDisk"_s);
    BitBtn3 = new QPushButton(u"&Help"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    btExit = new QPushButton(u"Afsluiten"_s, this);
    btExit->setObjectName(u"btExit"_s);
    connect(btMakeDisk, &QPushButton::clicked, this, [this] {
        // The click runs inside runGuarded, so an exception from writing the stick goes to it
        // rather than out of the slot.
        lx::ui::runGuarded([this] {
            btMakeDiskClick();
            return true;
        });
    });
    connect(BitBtn3, &QPushButton::clicked, this,
            [] { XDos::StartHelpProgram(); });
    connect(btExit, &QPushButton::clicked, this, &THomeDiskByTeacherForm::btExitClick);
    connect(Grids, &TGroupPupilGrids::pupilChanged, this,
            [this] { btMakeDisk->setEnabled(Grids->ListedPupils() > 0); });
    btMakeDisk->setEnabled(Grids->ListedPupils() > 0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    AddGroupPupilColumn(layout, DBGrid1, 1, DBGrid2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btMakeDisk);
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    buttons->addWidget(btExit);
    layout->addLayout(buttons);
}

// Disconnecting keeps a pupilChanged sent while the grids are torn down from reaching the lambda,
// which uses btMakeDisk.
THomeDiskByTeacherForm::~THomeDiskByTeacherForm()
{
    // The grids go with the children, after this form's own part.
    Grids->disconnect(this);
}

void THomeDiskByTeacherForm::showEvent(QShowEvent *event)
{
    // Only the first show made by the program locates the saved group and pupil. The property
    // keeps later shows from jumping back to them, and spontaneous shows from the window system
    // are skipped.
    if (!event->spontaneous() && !property("shownOnce").toBool()) {
        setProperty("shownOnce", true);
        Grids->LocateGroup(CFG.LastPupilMap);
        Grids->LocatePupil(CFG.LastPupil);
    }
    QDialog::showEvent(event);
}

void THomeDiskByTeacherForm::reject()
{
    // Escape and the window's close button run the same save as the exit button and end in accept,
    // so the result is always Accepted.
    btExitClick();
}

void THomeDiskByTeacherForm::btExitClick()
{
    CFG.LastPupilMap = Grids->PupilMapNo();
    CFG.LastPupil = Grids->PupilNo();
    Misc::WriteRegistry();
    QDialog::accept();
}

void THomeDiskByTeacherForm::btMakeDiskClick()
{
    const int pupilNo = Grids->PupilNo();
    // With no pupil, or while a stick is still being written, the click does nothing.
    if (pupilNo == 0 || StickWriter::Writing())
        return;
    // A local read-only lookup by PupilNo; it closes when this function returns.
    TTable settings(Aliases::Product, u"PSettings"_s);
    settings.SetReadOnly(true);
    settings.SetIndexFieldNames(u"PupilNo"_s);
    settings.Open();
    if (!settings.FindKey({pupilNo})) {
        lx::ui::information(u"Er is nog geen niveau voor de leerling ingesteld."_s, this);
        return;
    }
    const QString firstName = Grids->pupils().FieldByName(u"FirstName"_s).AsString();
    // A non-zero Tag marks a pupil who has finished the program, as the message says, and no stick
    // is made.
    if (settings.FieldByName(u"Tag"_s).AsInteger() != 0) {
        lx::ui::information(firstName + u" is bent klaar met dit programma, ik kan dus geen huiswerk usb-stick maken."_s,
                            this);
        return;
    }
    // Refused before the drive is chosen: the stick keeps what it holds.
    const StickWriter::TStickLevel stickLevel = StickWriter::StickLevel(settings);
    // Only TStickRefusal::None goes on to the drive; each refusal shows its own message and
    // returns.
    switch (stickLevel.Refusal) {
    case StickWriter::TStickRefusal::NoLevelLeft:
        lx::ui::warning(u"De oefening van "_s + firstName
                            + u" is nog niet af en in de niveaulijst volgt geen oefening die af is, ik kan dus geen "
                              u"huiswerk usb-stick maken. Kies in Oefeningen samenstellen een woordenlijst en een "
                              u"oefenscherm bij de oefening, of kies een ander niveau."_s,
                        this);
        return;
    case StickWriter::TStickRefusal::SortingLevel:
        lx::ui::warning(StickWriter::SortingLevelMessage(), this);
        return;
    case StickWriter::TStickRefusal::None:
        break;
    }
    const int level = stickLevel.ExerciseNo;

    // The form stays up behind the drive dialog: hiding a modal form would end it.
    QString drive = u"e"_s;
    // ChooseDrive starts from "e" and writes the teacher's choice back into drive. The choice is
    // kept in LastDrive only when confirmed.
    if (Misc::ChooseDrive(drive, true, u"Kies het station en klik op OK."_s, this)) {
        CFG.LastDrive = drive;
        lx::ui::runGuarded([this, &drive, level] {
            // An empty identity also lets the write go on, as well as this product's identity.
            const QString identity = StickWriter::GetHuiswerkIDStr(drive);
            // A stick of another product stays as it is.
            if (identity.isEmpty() || identity == StickFiles::ProductIdentity)
                MakeHomeworkDisk(drive, level);
            return true;
        });
    }
}

void THomeDiskByTeacherForm::MakeHomeworkDisk(const QString &drive, int exerciseNo)
{
    // The caller's lookup table has closed, so the row is found again here; if it is gone, nothing
    // is written.
    TTable settings(Aliases::Product, u"PSettings"_s);
    settings.SetReadOnly(true);
    settings.SetIndexFieldNames(u"PupilNo"_s);
    settings.Open();
    if (!settings.FindKey({Grids->PupilNo()}))
        return;
    TTable &pupils = Grids->pupils();
    const StickWriter::TStickContent content = StickWriter::ContentFromSettings(
        pupils.FieldByName(u"FirstName"_s).AsString(), pupils.FieldByName(u"PupilMapNo"_s).AsInteger(),
        pupils.FieldByName(u"PupilNo"_s).AsInteger(), settings, exerciseNo, false);
    StickWriter::RunWriter(this, drive, content, {80, 85}, false);
}

} // namespace lx::admin
