/*
 * A dialog in which the teacher picks an EDEX folder, sees its groups in one list and the chosen
 * group's pupils in the other. LoadFolder reads both files through Edex::ReadFolder into m_files;
 * FillGroupList shows one choice text per group line in the same order, so a row number indexes
 * m_files.GroupLines. Each change of row refills the pupil list and m_selectedPupilLines, which,
 * with Folder and SelectedGroupName, is what the caller reads once the dialog is accepted.
 */
#include "utilities/manager/edeximport.h"

#include "foundation/helpers/xdos.h"
#include "platform/desktop/launch.h"
#include "platform/ui/application.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Zandor {

TEdexImportForm::TEdexImportForm(const QString &startFolder, QWidget *parent)
    : QDialog(parent)
    , m_startFolder(startFolder)
{
    setObjectName(u"EdexImportForm"_s);
    setWindowTitle(u"Importeren edexbestand"_s);
    setFixedSize(447, 310);
    auto *layout = new QGridLayout(this);
    auto *groupsLabel = new QLabel(u"&Groepen:"_s, this);
    auto *pupilsLabel = new QLabel(u"&Leerlingen:"_s, this);
    PupilMapsLB = new QListWidget(this);
    PupilMapsLB->setObjectName(u"PupilMapsLB"_s);
    groupsLabel->setBuddy(PupilMapsLB);
    PupilsLB = new QListWidget(this);
    PupilsLB->setObjectName(u"PupilsLB"_s);
    PupilsLB->setStyleSheet(u"color: grey;"_s);
    // The pupils are only shown, grey and not selectable: the caller gets the whole group through
    // SelectedPupilLines.
    PupilsLB->setSelectionMode(QAbstractItemView::NoSelection);
    pupilsLabel->setBuddy(PupilsLB);
    layout->addWidget(groupsLabel, 0, 0);
    layout->addWidget(pupilsLabel, 0, 1);
    layout->addWidget(PupilMapsLB, 1, 0);
    layout->addWidget(PupilsLB, 1, 1);

    auto *buttons = new QVBoxLayout;
    auto *search = new QPushButton(u"&Open edex..."_s, this);
    search->setObjectName(u"btSearch"_s);
    search->setToolTip(u"Selecteer een nieuw edex-bestand"_s);
    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"btOK"_s);
    ok->setDefault(true);
    auto *help = new QPushButton(u"&Help"_s, this);
    help->setObjectName(u"BitBtn1"_s);
    auto *cancel = new QPushButton(u"&Annuleren"_s, this);
    cancel->setObjectName(u"btCancel"_s);
    buttons->addWidget(search);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 1, 2);

    connect(search, &QPushButton::clicked, this, [this] { lx::ui::runGuarded([this] { btSearchClick(); return true; }); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every change of row, by mouse, keyboard or setCurrentRow, refills the pupil side.
    connect(PupilMapsLB, &QListWidget::currentRowChanged, this, [this] { PupilMapsLBClick(); });
}

void TEdexImportForm::btSearchClick()
{
    const QString file = lx::ui::fileDialogs().openFile(this, u"Open edex-bestand"_s, m_startFolder,
                                                         u"Tekstbestanden (*.txt)"_s);
    if (file.isEmpty())
        return;
    // Only the folder counts: any text file in it may be picked.
    LoadFolder(QFileInfo(file).absolutePath());
}

void TEdexImportForm::LoadFolder(const QString &folder)
{
    QStringList errors;
    Edex::TEdexFiles files;
    {
        // The hourglass is scoped to the reading, so it is gone before the error boxes appear.
        const lx::ui::Hourglass hourglass;
        files = Edex::ReadFolder(folder, &errors);
    }
    for (const QString &error : std::as_const(errors))
        lx::ui::error(error, this);
    // The folder is remembered even when no group was found, and the next file dialog starts
    // there.
    m_folder = folder;
    m_startFolder = folder;
    // Without groups the old m_files stays as well, so the lists on screen and
    // m_selectedPupilLines still belong together.
    if (files.GroupLines.isEmpty())
        return; // the lists keep what they showed
    m_files = files;
    FillGroupList();
}

void TEdexImportForm::FillGroupList()
{
    // Blocked so clearing and filling do not refill the pupils at every step.
    PupilMapsLB->blockSignals(true);
    PupilMapsLB->clear();
    PupilMapsLB->addItems(Edex::GroupChoiceTexts(m_files.GroupLines));
    PupilMapsLB->blockSignals(false);
    if (PupilMapsLB->count() > 0)
        PupilMapsLB->setCurrentRow(0);
    // Called directly as well: with no rows setCurrentRow is skipped and this call still empties
    // the pupil list and the selection.
    PupilMapsLBClick();
}

void TEdexImportForm::PupilMapsLBClick()
{
    // Cleared first, so a row out of range leaves both the list and the selection empty.
    PupilsLB->clear();
    m_selectedPupilLines.clear();
    const int row = PupilMapsLB->currentRow();
    if (row < 0 || row >= m_files.GroupLines.size())
        return;
    // The row is also the index of the group line, because the list was filled in the order of
    // GroupLines.
    FillPupilList(Edex::GroupCode(m_files.GroupLines.at(row)));
}

void TEdexImportForm::FillPupilList(const QString &code)
{
    // With no pupils at all the caller has already emptied the list and there is nothing to add.
    if (m_files.AllPupilLines.isEmpty())
        return;
    // Painting is off while the items go in, so the list is redrawn once.
    PupilsLB->setUpdatesEnabled(false);
    PupilsLB->clear();
    m_selectedPupilLines = Edex::PupilLinesOf(m_files, code);
    for (const QString &line : std::as_const(m_selectedPupilLines))
        PupilsLB->addItem(Edex::EdexDisplayName(line));
    PupilsLB->setUpdatesEnabled(true);
}

void TEdexImportForm::BitBtn1Click()
{
    lx::desktop::startProgram(XDos::MainDir() + u"/cdbguide.exe"_s, {u"Importerenleerlingenscherm"_s});
}

int TEdexImportForm::GroupCount() const
{
    return PupilMapsLB->count();
}

QString TEdexImportForm::SelectedGroupName() const
{
    const int row = PupilMapsLB->currentRow();
    // The bare name, without the code that GroupChoiceTexts adds to names used twice.
    return row >= 0 && row < m_files.GroupLines.size() ? Edex::GroupName(m_files.GroupLines.at(row)) : QString();
}

} // namespace Zandor
