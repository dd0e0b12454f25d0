/*
 * Shows a dialog whose HTML text offers two import routes as links, and runs the chosen one when a
 * link is clicked. The EDEX route lets the user pick one group from files, parses its pupil lines
 * and writes the group through Zandor::ImportEdexGroup. The take-over route finds an old version's
 * folder and calls Zandor::TakeOverOldVersion while a progress bar is shown. Both first post any
 * pending edit in the manager's group and pupil tables, and both end in ShowImported, which
 * refreshes those tables and swaps the Cancel button for OK.
 */
#include "utilities/manager/selectimport.h"

#include "utilities/manager/edeximport.h"
#include "utilities/manager/maincdbzandor.h"
#include "utilities/manager/pupilimport.h"
#include "utilities/manager/takeover.h"

#include "foundation/central/zandorcfg.h"
#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "platform/base/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Zandor {

// Builds the whole layout in code. btOk and the progress bar start hidden: btOk appears only after
// an import, and pb only during a take-over.
TSelectImportForm::TSelectImportForm(TMainCDBZANDOR &manager, QWidget *parent)
    : QDialog(parent)
    , m_manager(manager)
{
    setObjectName(u"SelectImportForm"_s);
    setWindowTitle(u"Importeren leerlingen"_s);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(u"Importeren leerlingen"_s, this);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 6);
    title->setFont(font);
    title->setStyleSheet(u"color: teal;"_s);
    layout->addWidget(title);
    htmResults = new lx::ui::THTMLabel(this);
    htmResults->setObjectName(u"htmResults"_s);
    htmResults->setHtml(
        u"U kunt op twee manieren leerlingen importeren. Als u nog geen leerlingen heeft ingevoerd en u heeft ook "
        u"versie 1.2.x van Tormina, dan kunt u de <br><a href=\"OvernemenVanOudeVersie\">groepen en leerlingen van "
        u"Tormina 1.2.x overnemen</a>. Tormina neemt dan ook de niveauinstellingen van Tormina over. <br><br>"
        u"De leerlinggegevens kunnen niet van Pelmo 1.x of Pelmo 2.x worden overgenomen.<br><br>"
        u"De leerlingen kunnen ook via zogenaamde <a href=\"ImporteerViaEdex\">edex-bestanden</a> worden "
        u"geïmporteerd. Dan worden alleen de namen van de groepen en de leerlingen geïmporteerd. De meeste "
        u"schooladministratiepakketten kunnen edex-bestanden aanmaken. De latere versies van Tormina, Pelmo, Wendrix "
        u"en Lexvane kunnen ook edex-bestanden aanmaken (zie Instellingen &gt; Groepen)."_s);
    // Each link click is passed to htmResultsAnchorClick inside lx::ui::runGuarded, and the lambda
    // returns true as its result.
    connect(htmResults, &lx::ui::THTMLabel::anchorClicked, this, [this](const QString &anchor) {
        lx::ui::runGuarded([&] {
            htmResultsAnchorClick(anchor);
            return true;
        });
    });
    layout->addWidget(htmResults, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btCancel = new QPushButton(u"Annuleren"_s, this);
    btCancel->setObjectName(u"btCancel"_s);
    btOk = new QPushButton(u"Annuleren"_s, this);
    btOk->setObjectName(u"btOk"_s);
    btOk->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    // Stays hidden until ShowImported swaps it in for btCancel, so after an import the dialog
    // closes through accept instead of reject.
    btOk->hide();
    buttons->addWidget(btCancel);
    buttons->addWidget(btOk);
    layout->addLayout(buttons);
    pb = new QProgressBar(this);
    pb->setObjectName(u"pb"_s);
    pb->hide();
    layout->addWidget(pb);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    // SavedHeight is read after the fixed size is set, so it is 301; TakeOverOldVersion grows the
    // dialog to 354 and returns to this value.
    setFixedSize(481, 301);
    SavedHeight = height();
}

void TSelectImportForm::htmResultsAnchorClick(const QString &anchor)
{
    // Only the EDEX anchor is compared case-insensitively; the other must match exactly, and any
    // other anchor does nothing.
    if (anchor.compare(u"ImporteerViaEdex"_s, Qt::CaseInsensitive) == 0)
        ImportEdexGroup();
    else if (anchor == u"OvernemenVanOudeVersie"_s)
        TakeOverOldVersion();
}

// Makes rows written through the session visible in the manager's window. A nonzero pupilMapNo
// moves the group table onto the new group; with 0 the group table keeps the position Refresh
// gives it. The pupil table is then put on its first row.
void TSelectImportForm::ShowImported(int pupilMapNo)
{
    lx::db::TTable &groups = *m_manager.tbPupilMaps;
    groups.Refresh();
    if (pupilMapNo != 0)
        groups.Locate(u"PupilMapNo"_s, pupilMapNo);
    m_manager.tbPupils->Refresh();
    m_manager.tbPupilMaps2->Refresh();
    m_manager.tbPupils->First();
    btCancel->hide();
    btOk->show();
}

namespace {

// Before the first import the dialog opens where the register keeps school-administration
// files, not in whatever folder the program was started from.
QString EdexStartFolder()
{
    // A folder saved by an earlier import wins; otherwise the "edex" subfolder of the main folder
    // is used if it exists, else the main folder itself.
    if (!ZandorCFG.EdexPath.isEmpty())
        return ZandorCFG.EdexPath;
    const QString edex = QDir(XDos::MainDir()).filePath(u"edex"_s);
    return QFileInfo(edex).isDir() ? edex : XDos::MainDir();
}

} // namespace

void TSelectImportForm::ImportEdexGroup()
{
    TEdexImportForm dialog(EdexStartFolder(), this);
    // Cancelling, or files that hold no group, end here without asking anything.
    if (dialog.exec() != QDialog::Accepted || dialog.GroupCount() == 0)
        return;
    const QString group = dialog.SelectedGroupName();
    const QStringList lines = dialog.SelectedPupilLines();
    // The count in the question is the number of selected lines, e.g. 28 lines gives "28
    // leerlingen".
    if (!lx::ui::askYesNo(u"U wilt %1 leerlingen importeren in de groep \"%2\"?"_s.arg(lines.size()).arg(group), this))
        return;
    // Every line is checked before anything is written.
    QString error;
    // Parsing is given today's date. When it fails, error holds the message and nothing has been
    // written yet.
    const auto pupils = Edex::ParsePupilLines(lines, lx::Clock::now().date(), &error);
    if (!pupils) {
        lx::ui::error(error, this);
        return;
    }
    // The folder keeps its case: file names are case-sensitive here.
    ZandorCFG.EdexPath = QDir::cleanPath(dialog.Folder()) + u'/';
    TImportResult result;
    {
        // Pending edits in the manager's group and pupil tables are posted before the import
        // writes to the same register. The hourglass ends with this block, before the window is
        // refreshed.
        const lx::ui::Hourglass hourglass;
        if (m_manager.tbPupilMaps->State() != lx::db::TDataSetState::Browse)
            m_manager.tbPupilMaps->Post();
        if (m_manager.tbPupils->State() != lx::db::TDataSetState::Browse)
            m_manager.tbPupils->Post();
        // The session of the manager's group table is used, and the new group's PupilMapNo is
        // returned so ShowImported can locate it.
        result = Zandor::ImportEdexGroup(m_manager.tbPupilMaps->Session(), group, *pupils);
    }
    ShowImported(result.PupilMapNo);
}

void TSelectImportForm::TakeOverOldVersion()
{
    // An empty result means the folder choice was cancelled.
    const QString chosen = lx::ui::fileDialogs().chooseFolder(this, u"Selecteer de map van Tormina"_s, QString());
    if (chosen.isEmpty())
        return;
    // Choosing the old "data" folder or its parent gives the same folder. Without both pupils.dat
    // and pmaps.dat the method returns without a message.
    const QString old = OldVersionFolder(chosen);
    if (!OldVersionFound(old))
        return;
    if (!lx::ui::askYesNo(u"Ik heb de groepen en de leerlingen gevonden. Ik voeg de groepen en leerlingen toe aan de "
                          u"centrale database en ik probeer de leerlingen op een nieuwe niveau in Tormina 3 te zetten. "
                          u"Wilt u doorgaan?"_s,
                          this))
        return;
    const lx::ui::Hourglass hourglass;
    // The extra height makes room for the progress bar. RestoreHeight's destructor hides the bar
    // and restores SavedHeight both on a normal return and when the take-over throws.
    setFixedHeight(354);
    pb->show();
    struct RestoreHeight
    {
        TSelectImportForm *form;
        ~RestoreHeight()
        {
            form->pb->hide();
            form->setFixedHeight(form->SavedHeight);
        }
    } restore{this};
    if (m_manager.tbPupilMaps->State() != lx::db::TDataSetState::Browse)
        m_manager.tbPupilMaps->Post();
    if (m_manager.tbPupils->State() != lx::db::TDataSetState::Browse)
        m_manager.tbPupils->Post();
    // The current version's data folder is taken relative to the main folder; if psettings.dat is
    // missing there, no levels are carried.
    const QString tormina = QDir::cleanPath(XDos::MainDir() + u"/../tmnet3/data"_s);
    // The maximum is set on each call because groups and pupils are reported with separate totals.
    Zandor::TakeOverOldVersion(m_manager.tbPupilMaps->Session(), old, tormina, [this](int done, int total) {
        pb->setMaximum(total);
        pb->setValue(done);
    });
    // No single group is located, since a take-over adds many.
    ShowImported(0);
}

} // namespace Zandor
