/*
 * Lists a selected pupil's difficult words, read from the PersonalWords text of their PSettings
 * row, and clears that text on request. Choosing a pupil in the grids emits pupilChanged, which
 * runs FillGrid. FillGrid opens the pupil's row afresh, lets DifficultWords drop entries that are
 * too old and order the rest, and fills the table widget. The first show moves the grids to the
 * last group and pupil from CFG. Closing stores the group, or the pupil, back into CFG.
 */
#include "admin/results/brplists.h"

#include "admin/compose/contenttables.h"
#include "admin/widgets/groupgrids.h"
#include "admin/widgets/titlecell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/plist.h"
#include "foundation/settings/counters.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/base/clock.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

// Opens a new PSettings cursor on each call and returns it standing on the pupil's row, or nullptr
// when the pupil has no row.
std::unique_ptr<TTable> settingsRow(int pupilNo)
{
    auto settings = std::make_unique<TTable>(Aliases::Product, u"PSettings"_s);
    settings->SetIndexFieldNames(u"PupilNo"_s);
    settings->Open();
    content::CaptionForMessages(*settings);
    return settings->FindKey({pupilNo}) ? std::move(settings) : nullptr;
}

} // namespace

// Removal runs from the last record back, so removeAt never shifts a record not yet visited. After
// sorting on ErrorCount the records are read from the last one back, reversing the sorted order.
// Entries with zero errors are left out.
QList<TDifficultWord> DifficultWords(const QString &personalWords, const QDate &today)
{
    TPList list;
    list.SetText(personalWords);
    for (int i = list.RecordCount() - 1; i >= 0; --i) {
        list.RP = i;
        if (TPList::IsTooOld(TPList::ParseDate(list.GetValueAsString(u"Date"_s)), today))
            list.removeAt(i);
    }
    list.SortList(u"ErrorCount"_s);
    QList<TDifficultWord> rows;
    for (int i = list.RecordCount() - 1; i >= 0; --i) {
        list.RP = i;
        const int count = list.GetValueAsInteger(u"ErrorCount"_s);
        if (count > 0)
            rows << TDifficultWord{list.GetValueAsString(u"WordStr"_s), count, list.GetValueAsString(u"AnswerStr"_s)};
    }
    return rows;
}

TBrPersonalListForm::TBrPersonalListForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"BrPersonalListForm"_s);
    setWindowTitle(u"Bladeren moeilijke woorden"_s);
    resize(618, 595);
    {
        lx::ui::Hourglass hourglass;
        Grids = new TGroupPupilGrids(this, false, u"OrderNo"_s, u"PupilMapNo;LastName"_s);
    }
    DBGrid1 = Grids->groupGrid();
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid2 = Grids->pupilGrid();
    DBGrid2->setObjectName(u"DBGrid2"_s);

    auto *title = TitleCell(u"Overzicht moeilijke woorden"_s, this);
    title->setObjectName(u"wcTitle"_s);
    auto *explanation = new lx::ui::THTMLabel(this);
    explanation->setObjectName(u"HTMLabel1"_s);
    explanation->setHtml(u"Hieronder ziet u de woorden die de leerling fout heeft gespeld. De kolom <b>Aantal fout</b> "
                         u"geeft aan hoe vaak, de kolom <b>Antwoorden</b> welke woorden hij heeft getypt, gescheiden "
                         u"door komma's.<br>Fouten die ouder zijn dan 4 weken worden verwijderd."_s);
    // Starts with one empty row until FillGrid sets the real count.
    sg = new QTableWidget(1, 3, this);
    sg->setObjectName(u"sg"_s);
    sg->setHorizontalHeaderLabels({u"Woord"_s, u"Aantal fout"_s, u"Antwoorden"_s});
    sg->setColumnWidth(0, 106);
    sg->setColumnWidth(1, 76);
    sg->setColumnWidth(2, 228);
    sg->horizontalHeader()->setStretchLastSection(true);
    sg->verticalHeader()->hide();
    sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DeleteButton = new QPushButton(u"&Verwijder"_s, this);
    DeleteButton->setObjectName(u"DeleteButton"_s);
    BitBtn1 = new QPushButton(u"Help"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    CloseButton = new QPushButton(u"&Afsluiten"_s, this);
    CloseButton->setObjectName(u"CloseButton"_s);
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        lx::ui::runGuarded([this] {
            DeleteButtonClick();
            return true;
        });
    });
    connect(BitBtn1, &QPushButton::clicked, this,
            [] { XDos::StartHelpProgram(); });
    connect(CloseButton, &QPushButton::clicked, this, &TBrPersonalListForm::CloseButtonClick);
    connect(Grids, &TGroupPupilGrids::pupilChanged, this, &TBrPersonalListForm::FillGrid);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(explanation);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    AddGroupPupilColumn(left, DBGrid1, 1, DBGrid2, 1);
    body->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    auto *words = new QLabel(u"&Moeilijke-woordenlijst:"_s, this);
    words->setBuddy(sg);
    right->addWidget(words);
    right->addWidget(sg, 1);
    body->addLayout(right, 2);
    layout->addLayout(body, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DeleteButton);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    FillGrid();
}

TBrPersonalListForm::~TBrPersonalListForm()
{
    Grids->disconnect(this);
}

// Only the first show moves the grids to the last group and pupil. FillGrid runs again so the
// table matches the pupil found.
void TBrPersonalListForm::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        Grids->LocateGroup(CFG.LastPupilMap);
        Grids->LocatePupil(CFG.LastPupil);
        FillGrid();
    }
    QDialog::showEvent(event);
}

void TBrPersonalListForm::ClearRows(int rows)
{
    sg->clearContents();
    sg->setRowCount(rows);
}

// With no pupil, no settings row or empty PersonalWords, the table shows no rows and Delete is
// disabled. With text present, Delete stays enabled even when every entry is too old or has zero
// errors.
void TBrPersonalListForm::FillGrid()
{
    const int pupilNo = Grids->PupilNo();
    const auto settings = pupilNo ? settingsRow(pupilNo) : nullptr;
    const QString text = settings ? settings->FieldByName(u"PersonalWords"_s).AsString() : QString();
    if (text.isEmpty()) {
        ClearRows(0);
        DeleteButton->setEnabled(false);
        return;
    }
    DeleteButton->setEnabled(true);
    const QList<TDifficultWord> rows = DifficultWords(text, lx::Clock::today());
    ClearRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        sg->setItem(r, 0, new QTableWidgetItem(rows[r].Word));
        sg->setItem(r, 1, new QTableWidgetItem(QString::number(rows[r].ErrorCount)));
        sg->setItem(r, 2, new QTableWidgetItem(rows[r].Answers));
    }
}

// CheckPupilNotLocked runs first. The row is then read again, so an already empty list asks
// nothing. After a yes, PersonalWords is stored as an empty string and the table is emptied.
void TBrPersonalListForm::DeleteButtonClick()
{
    const int pupilNo = Grids->PupilNo();
    if (pupilNo == 0)
        return;
    Misc::CheckPupilNotLocked(Grids->pupils());
    auto settings = settingsRow(pupilNo);
    if (!settings || settings->FieldByName(u"PersonalWords"_s).AsString().isEmpty())
        return;
    const QString name = Grids->pupils().FieldByName(u"FullName"_s).AsString();
    if (!lx::ui::askYesNo(u"Wilt u de moeilijke-woorden lijst van %1 verwijderen?"_s.arg(name), this))
        return;
    lx::ui::Hourglass hourglass;
    settings->Edit();
    settings->FieldByName(u"PersonalWords"_s).SetAsString(QString());
    settings->Post();
    ClearRows(0);
}

void TBrPersonalListForm::CloseButtonClick()
{
    // Only the Close button stores the group. The pupil is stored in done, whichever way the form
    // closes.
    CFG.LastPupilMap = Grids->PupilMapNo();
    accept();
}

void TBrPersonalListForm::done(int result)
{
    CFG.LastPupilResults = Grids->PupilNo();
    QDialog::done(result);
}

} // namespace lx::admin
