/*
 * Two dialogs and two helpers for reading a pupil's homework stick in the teacher program.
 * ViewHomeworkStickResults asks for the drive and stores it as LastDrive. It opens
 * THuiswerkVerslagForm only when the stick carries this product's identity and its folder holds
 * pupil.dat. That form reads the drive back from LastDrive and fills its labels from the pupil
 * record each time it is shown. Its results button opens THuiswerkTekstVerslagForm with the lines
 * of the stick's results log. ProgressText builds the progress sentence from the record's HomeKind
 * and AllDone.
 */
#include "admin/homework/huiswerkverslag.h"

#include "foundation/helpers/xdos.h"
#include "foundation/homework/insertdisk.h"
#include "foundation/homework/resultsdelegate.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/settings/settings.h"
#include "platform/text/numbers.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    // Each value shows "-" until FormShow fills it, and keeps it when pupil.dat cannot be found.
    auto *label = new QLabel(u"-"_s, parent);
    label->setObjectName(name);
    return label;
}

QString percent(int value)
{
    // Example: 85 becomes "85%".
    return QString::number(value) + u'%';
}

} // namespace

QString ProgressText(const PupilDat::TPupilRecord &record)
{
    // HomeKind 7 is tested before AllDone, so a pupil still at kind 7 reads as having finished
    // nothing whatever AllDone holds. For kinds 9, 12, 14 and 15 the finished count is 1 to 4.
    // Example: HomeKind 12 gives "heeft 2 oefeningen afgemaakt", and any unlisted kind gives only
    // the name.
    if (record.HomeKind == 7)
        return record.Name + u" heeft nog geen oefening afgemaakt"_s;
    if (record.AllDone == 1)
        return record.Name + u" is klaar met alle oefeningen"_s;
    switch (record.HomeKind) {
    case 9:
        return record.Name + u" heeft 1 oefening afgemaakt"_s;
    case 12:
        return record.Name + u" heeft 2 oefeningen afgemaakt"_s;
    case 14:
        return record.Name + u" heeft 3 oefeningen afgemaakt"_s;
    case 15:
        return record.Name + u" heeft 4 oefeningen afgemaakt"_s;
    default:
        return record.Name;
    }
}

THuiswerkVerslagForm::THuiswerkVerslagForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"HuiswerkVerslagForm"_s);
    setWindowTitle(u"Verslag huiswerk usb-stick"_s);
    resize(416, 247);

    auto *pupil = new QGroupBox(u"Leerlinggegevens"_s, this);
    auto *pupilGrid = new QGridLayout(pupil);
    lbNaam = valueLabel(u"lbNaam"_s, pupil);
    lbDatum = valueLabel(u"lbDatum"_s, pupil);
    lbVooruitgang = valueLabel(u"lbVooruitgang"_s, pupil);
    lbVooruitgang->setWordWrap(true);
    int row = 0;
    // Each caption and its value label share one grid row, rows 0 to 2; captions are aligned to
    // the top so they stay level with a wrapped progress text.
    for (auto [caption, value] : {std::pair{u"Naam:"_s, lbNaam}, std::pair{u"USB-stick aangemaakt:"_s, lbDatum},
                                  std::pair{u"Vooruitgang:"_s, lbVooruitgang}}) {
        pupilGrid->addWidget(new QLabel(caption, pupil), row, 0, Qt::AlignTop);
        pupilGrid->addWidget(value, row++, 1);
    }
    pupilGrid->setColumnStretch(1, 1);

    auto *norms = new QGroupBox(u"Normering oefeningen"_s, this);
    auto *normGrid = new QGridLayout(norms);
    lbNorm7 = valueLabel(u"lbNorm7"_s, norms);
    lbNorm9 = valueLabel(u"lbNorm9"_s, norms);
    lbNorm12 = valueLabel(u"lbNorm12"_s, norms);
    lbNorm14 = valueLabel(u"lbNorm14"_s, norms);
    lbNorm15 = valueLabel(u"lbNorm15"_s, norms);
    row = 0;
    for (auto [caption, value] :
         {std::pair{u"Op en neer"_s, lbNorm7}, std::pair{u"Vind het woord"_s, lbNorm9},
          std::pair{u"Vind de lettergreep"_s, lbNorm12}, std::pair{u"Vind het woord"_s, lbNorm14},
          std::pair{u"Typ de woorden na"_s, lbNorm15}}) {
        // Each norm caption is shown in quotes followed by a colon; the fifth, lbNorm15, is filled
        // from Ex8PercCorrect in FormShow.
        normGrid->addWidget(new QLabel(u"\"%1\":"_s.arg(caption), norms), row, 0);
        normGrid->addWidget(value, row++, 1);
    }
    normGrid->setColumnStretch(1, 1);

    btResultaten = new QPushButton(u"Resultaten"_s, this);
    btResultaten->setObjectName(u"btResultaten"_s);
    BitBtn1 = new QPushButton(u"Help"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn2 = new QPushButton(u"Sluiten"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setDefault(true);
    connect(btResultaten, &QPushButton::clicked, this, [this] {
        lx::ui::runGuarded([this] {
            btResultatenClick();
            return true;
        });
    }, Qt::QueuedConnection); // the results open once the click is over
    connect(BitBtn1, &QPushButton::clicked, this, &THuiswerkVerslagForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pupil);
    layout->addWidget(norms);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btResultaten);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
}

QString THuiswerkVerslagForm::StickFolder() const
{
    // The folder comes from the LastDrive setting, which ViewHomeworkStickResults sets before it
    // opens this form.
    return PupilDat::StickFolder(CFG.LastDrive);
}

void THuiswerkVerslagForm::showEvent(QShowEvent *event)
{
    // The base runs first, so the form is on screen before any message box from FormShow appears
    // over it.
    QDialog::showEvent(event);
    // FormShow runs on every show, so the labels are read from the stick again each time.
    lx::ui::runGuarded([this] {
        FormShow();
        return true;
    });
}

void THuiswerkVerslagForm::FormShow()
{
    const QString path = QDir(StickFolder()).filePath(u"pupil.dat"_s);
    // When pupil.dat is missing, a message is shown and every label keeps "-".
    if (!QFileInfo::exists(path)) {
        lx::ui::information(u"Ik kan de leerlinggegevens niet vinden op de huiswerk usb-stick"_s, this);
        return;
    }
    Record = PupilDat::ReadPupilDat(StickFolder());
    lbNaam->setText(Record.Name);
    // The date shown is the file date of pupil.dat, not a field of the record.
    const QDateTime written = XDos::GetFileDate(path);
    lbDatum->setText(lx::shortDate(written.date()) + u' ' + lx::shortTime(written.time()));
    lbNorm7->setText(percent(Record.Ex7PercCorrect));
    lbNorm9->setText(percent(Record.Ex9PercCorrect));
    lbNorm12->setText(percent(Record.Ex12PercCorrect));
    lbNorm14->setText(percent(Record.Ex14PercCorrect));
    lbNorm15->setText(percent(Record.Ex8PercCorrect));
    lbVooruitgang->setText(ProgressText(Record));
    // A progress text that wraps needs more room than the layout's minimum knows of.
    layout()->activate();
    // The height needed at the current width is computed after the new texts are laid out; the
    // form only grows, never shrinks.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

void THuiswerkVerslagForm::btResultatenClick()
{
    QStringList lines;
    QString error;
    // An empty log is one the stick writer emptied where it could not remove it.
    if (!StickFiles::ReadResults(StickFolder(), lines, &error) || lines.isEmpty()) {
        if (!error.isEmpty())
            lx::ui::warning(error, this);
        else
            lx::ui::information(u"Er is nog niet geoefend met deze huiswerk usb-stick"_s, this);
        return;
    }
    // A local modal form: the lines are added before exec, and the form ends with this method.
    THuiswerkTekstVerslagForm form(this);
    form.lbResults->addItems(lines);
    form.exec();
}

void THuiswerkVerslagForm::BitBtn1Click()
{
    XDos::StartHelpProgram();
}

THuiswerkTekstVerslagForm::THuiswerkTekstVerslagForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"HuiswerkTekstVerslagForm"_s);
    setWindowTitle(u"Resultaten huiswerk usb-stick"_s);
    resize(693, 494);
    lbResults = new QListWidget(this);
    lbResults->setObjectName(u"lbResults"_s);
    // The delegate is a child of the list widget, which owns it.
    lbResults->setItemDelegate(new TResultsLineDelegate(lbResults));
    QFont font(u"MS Sans Serif"_s);
    font.setPixelSize(11);
    lbResults->setFont(font);
    lbResults->setStyleSheet(u"QListWidget { background: white; color: black; }"_s);
    btOK = new QPushButton(u"OK"_s, this);
    btOK->setObjectName(u"btOK"_s);
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbResults);
    layout->addWidget(btOK, 0, Qt::AlignRight);
}

void ViewHomeworkStickResults(QWidget *parent)
{
    // "a" is only the drive offered first; the chosen drive comes back in drive.
    QString drive = u"a"_s;
    if (!Misc::ChooseDrive(drive, true, u"Kies het station en klik op OK."_s, parent))
        return;
    CFG.LastDrive = drive;
    // The stick is only read: a missing folder is not made, as the teacher's reading must leave
    // the pupil's stick as it was.
    const QString folder = PupilDat::StickFolder(drive);
    const QString identity = StickFiles::StickIdentity(folder);
    // Three cases: this product's identity opens the report when the folder and pupil.dat are
    // there. An empty identity reports the stick as unavailable. Any other identity shows nothing.
    if (identity == StickFiles::ProductIdentity) {
        if (QFileInfo(folder).isDir() && QFileInfo::exists(QDir(folder).filePath(u"pupil.dat"_s))) {
            THuiswerkVerslagForm form(parent);
            form.exec();
        } else {
            lx::ui::information(u"Ik kan de leerlinggegevens niet vinden op de usb-stick"_s, parent);
        }
    } else if (identity.isEmpty()) {
        lx::ui::information(u"De usb-stick is niet beschikbaar."_s, parent);
    }
}

} // namespace lx::admin
