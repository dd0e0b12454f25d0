/*
 * Collects, for several pupils of one group, an exercise folder, the ticked levels of its list and
 * a start level, and leaves the writing to the opener. The constructor opens a read-only pupils
 * table with a computed FullName, and BuildForm lays out the grid, the level list and the buttons.
 * m_levels holds the ticks: every handler changes it and then copies it into lb with ShowChecks.
 * The level-list handlers are queued, so they run after the press that caused them. OK accepts
 * only when FormCloseQuery passes. After that the opener reads MarkedPupilNos, Levels or
 * LevelLines, StartExerciseNo and ExerciseMapNo.
 */
#include "admin/pupils/picklistgroup.h"

#include "admin/compose/pickexercise.h"
#include "admin/pupils/levellistbox.h"
#include "foundation/helpers/xdos.h"
#include "foundation/levels/levellistfile.h"
#include "foundation/levels/unfinished.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

TPickListGroupForm::TPickListGroupForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"PickListGroupForm"_s);
    setWindowTitle(u"Leerlingen"_s);
    {
        // The hourglass lives only in this block and ends once the table is open, before the form
        // is built.
        lx::ui::Hourglass hourglass;
        tbPupils = std::make_unique<TTable>(Aliases::Central, u"pupils"_s);
        tbPupils->SetReadOnly(true);
        tbPupils->AddCalcField(u"FullName"_s, lx::db::TFieldType::String, 60);
        // Example: "Anna", "van", "Dijk" give "Anna van Dijk"; with no InBetween they give "Anna
        // Dijk".
        tbPupils->OnCalcFields = [](TTable &t) {
            const QString inBetween = t.FieldByName(u"InBetween"_s).AsString();
            const QString first = t.FieldByName(u"FirstName"_s).AsString();
            const QString last = t.FieldByName(u"LastName"_s).AsString();
            t.FieldByName(u"FullName"_s)
                .SetAsString(inBetween.isEmpty() ? first + u' ' + last : first + u' ' + inBetween + u' ' + last);
        };
        // Until SetPupilMapNo sets the group, the filter is on PupilMapNo 0.
        tbPupils->SetFilter(u"PupilMapNo = 0"_s);
        tbPupils->SetFiltered(true);
        tbPupils->Open();
    }
    BuildForm();
}

TPickListGroupForm::~TPickListGroupForm()
{
    // Closes the table only when it is open.
    if (tbPupils && tbPupils->Active())
        tbPupils->Close();
}

void TPickListGroupForm::BuildForm()
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    grPupils = new QTableView(this);
    grPupils->setObjectName(u"grPupils"_s);
    grPupils->setSelectionBehavior(QAbstractItemView::SelectRows);
    grPupils->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grPupils->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grPupils->verticalHeader()->hide();
    grPupils->verticalHeader()->setDefaultSectionSize(20);
    grPupils->horizontalHeader()->hide();
    grPupils->horizontalHeader()->setStretchLastSection(true);
    m_pupilModel = new lx::db::TTableModel(tbPupils.get(), this);
    grPupils->setModel(m_pupilModel);
    // Only FullName is visible, but the hidden columns stay in the model; MarkedPupilNos reads
    // PupilNo from them.
    const int column = m_pupilModel->columnOfField(u"FullName"_s);
    for (int c = 0; c < m_pupilModel->columnCount(); ++c)
        grPupils->setColumnHidden(c, c != column);
    connect(grPupils->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TPickListGroupForm::UpdateSelectedCount);
    left->addWidget(grPupils, 1);
    lbCountSelected = new QLabel(this);
    lbCountSelected->setObjectName(u"lbCountSelected"_s);
    left->addWidget(lbCountSelected);
    layout->addLayout(left, 2);

    auto *right = new QVBoxLayout;
    auto *help = new QLabel(u"Selecteer meerdere leerlingen door de Ctrl-toets ingedrukt te houden terwijl u op de "
                            u"leerlingen klikt. Kies daarna de oefening waarmee deze leerlingen gaan werken."_s,
                            this);
    help->setWordWrap(true);
    right->addWidget(help);
    auto *folder = new QHBoxLayout;
    edWordListMap = new QLineEdit(this);
    edWordListMap->setObjectName(u"edWordListMap"_s);
    edWordListMap->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"..."_s);
    SpeedButton1->setToolTip(u"Kies oefening..."_s);
    // Queued: the picker opens once the click is over.
    connect(SpeedButton1, &QToolButton::clicked, this, &TPickListGroupForm::SpeedButton1Click, Qt::QueuedConnection);
    folder->addWidget(edWordListMap, 1);
    folder->addWidget(SpeedButton1);
    right->addLayout(folder);

    lb = new TLevelListBox(this);
    lb->setObjectName(u"lb"_s);
    // Must be set before SetLevels, which reads it. The lines here show names only.
    lb->SetShowPages(false);
    // Queued: a message about the tick is shown after the press, not inside it.
    connect(lb, &TLevelListBox::checkClicked, this, &TPickListGroupForm::lbClickCheck, Qt::QueuedConnection);
    // Also queued, so the start level changes only after the press is handled.
    connect(lb, &TLevelListBox::lineClicked, this, &TPickListGroupForm::lbClick, Qt::QueuedConnection);
    right->addWidget(lb, 1);

    // The call fills lbAllOn and lbAllOff, so it must come before the two connects below. The
    // legend says the arrow marks the start level.
    right->addLayout(AllOnOffLinks(this, u"startniveau"_s, lbAllOn, lbAllOff));
    connect(lbAllOn, &lx::ui::THTMLabel::anchorClicked, this, &TPickListGroupForm::AllOnClick);
    connect(lbAllOff, &lx::ui::THTMLabel::anchorClicked, this, &TPickListGroupForm::AllOffClick);

    auto *buttons = new QHBoxLayout;
    BitBtn2 = new QPushButton(u"Alles"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &TPickListGroupForm::BitBtn2Click);
    btOK = new QPushButton(u"OK"_s, this);
    btOK->setObjectName(u"btOK"_s);
    // Cancel rejects without any check; only OK runs FormCloseQuery.
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (FormCloseQuery())
            accept();
    });
    BitBtn1 = new QPushButton(u"Annuleren"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(BitBtn1);
    right->addLayout(buttons);
    layout->addLayout(right, 3);
    resize(820, 560);
}

void TPickListGroupForm::SetPupilMapNo(int pupilMapNo)
{
    m_pupilMapNo = pupilMapNo;
    tbPupils->SetFilter(u"PupilMapNo = %1"_s.arg(pupilMapNo));
}

void TPickListGroupForm::showEvent(QShowEvent *event)
{
    // A show the program asks for clears the marks of an earlier use; a spontaneous show from the
    // window system keeps them.
    if (!event->spontaneous()) {
        grPupils->clearSelection();
        UpdateSelectedCount();
    }
    QDialog::showEvent(event);
}

QList<int> TPickListGroupForm::MarkedPupilNos() const
{
    // selectedRows follows the order of selection; sorting gives grid order. Example:
    // Ctrl-clicking row 5 and then row 2 gives [2, 5].
    QList<int> rows;
    for (const QModelIndex &index : grPupils->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<int> pupils;
    const int column = m_pupilModel->columnOfField(u"PupilNo"_s);
    for (const int row : rows)
        pupils.append(m_pupilModel->data(m_pupilModel->index(row, column)).toInt());
    return pupils;
}

void TPickListGroupForm::UpdateSelectedCount()
{
    lbCountSelected->setText(
        u"U heeft nu %1 leerlingen geselecteerd."_s.arg(grPupils->selectionModel()->selectedRows().size()));
}

void TPickListGroupForm::BitBtn2Click()
{
    // The count is updated even when there is nothing to select.
    if (m_pupilModel->rowCount() > 0)
        grPupils->selectAll();
    UpdateSelectedCount();
}

void TPickListGroupForm::ShowChecks()
{
    // m_levels and lb have the same lines, because SetLevels built lb from this list.
    for (int i = 0; i < m_levels.Count(); ++i)
        lb->SetChecked(i, m_levels.Selected(i));
    lb->viewport()->update();
}

void TPickListGroupForm::SpeedButton1Click()
{
    lx::ui::runGuarded([this] {
        TPickExerciseForm picker(this);
        if (picker.exec() != QDialog::Accepted)
            return false;
        // The folder, its start level and its list change together: the template comes first.
        const QString text = lx::levels::LevelListTemplateForUse(XDos::MainDir(), picker.ExerciseMapNo());
        // The start level, the folder and the list are set only after the template has been read.
        // lb gets the current exercise before its lines so that the first paint marks the right
        // line.
        StartExerciseNo = picker.ExerciseNo();
        ExerciseMapNo = picker.ExerciseMapNo();
        edWordListMap->setText(picker.ExerciseMapName());
        m_levels.SetText(text);
        // Marks the exercises of this folder that RefuseUnfinishedLevel will turn away.
        m_levels.SetUnfinished(lx::levels::UnfinishedExercises(ExerciseMapNo));
        lb->SetCurrentExerciseNo(StartExerciseNo);
        lb->SetLevels(m_levels);
        SelectStartLevel();
        return true;
    });
}

void TPickListGroupForm::SelectStartLevel()
{
    for (int i = 0; i < m_levels.Count(); ++i) {
        // Every line for the start exercise is handled; the loop does not stop, so the last match
        // becomes the current row.
        if (!m_levels.IsExercise(i, StartExerciseNo))
            continue;
        lb->setCurrentRow(i);
        // An item is ticked; a heading is toggled through ToggleHeading.
        if (m_levels.IsItem(i))
            m_levels.SetItemSelected(i, true, StartExerciseNo);
        else
            m_levels.ToggleHeading(i, StartExerciseNo);
    }
    ShowChecks();
}

void TPickListGroupForm::lbClickCheck(int line)
{
    // A queued line number is checked against the list as it is now.
    if (line < 0 || line >= m_levels.Count())
        return;
    // Only ticking an unfinished line is refused; unticking one is allowed.
    if (!m_levels.Selected(line) && RefuseUnfinishedLevel(m_levels, line, this))
        return;
    if (m_levels.IsItem(line)) {
        const bool nowChecked = !m_levels.Selected(line);
        // A refusal here is reported as the start level, which cannot be unticked.
        if (!m_levels.SetItemSelected(line, nowChecked, StartExerciseNo))
            lx::ui::error(u"U kunt deze oefening niet uitvinken, want u heeft deze geselecteerd als startniveau. "
                          u"Kies dan eerst een ander startniveau."_s,
                          this);
    } else {
        m_levels.ToggleHeading(line, StartExerciseNo);
    }
    ShowChecks();
}

void TPickListGroupForm::lbClick(int line)
{
    // Only a ticked item line can become the start level; clicks on headings and unticked lines do
    // nothing.
    if (line < 0 || line >= m_levels.Count() || !m_levels.IsItem(line) || !m_levels.Selected(line))
        return;
    if (RefuseUnfinishedLevel(m_levels, line, this))
        return;
    StartExerciseNo = m_levels.ExerciseNo(line);
    lb->SetCurrentExerciseNo(StartExerciseNo);
    lb->viewport()->update();
}

void TPickListGroupForm::AllOnClick()
{
    m_levels.SelectAll();
    ShowChecks();
}

void TPickListGroupForm::AllOffClick()
{
    m_levels.SelectNone(StartExerciseNo);
    ShowChecks();
}

bool TPickListGroupForm::CheckLevels()
{
    // An empty list passes here; FormCloseQuery then asks for a folder. A start level that is
    // still ticked passes unchanged.
    if (m_levels.IsEmpty() || m_levels.FindSelectedStartLevel(StartExerciseNo) >= 0)
        return true;
    // A heading is no exercise to begin with: the first ticked exercise becomes the start level.
    const int first = m_levels.FindFirstSelectedItem();
    // Nothing is ticked, so the form stays open.
    if (first < 0) {
        lx::ui::error(u"U heeft geen niveaus geselecteerd. Selecteer één of meer niveaus of verwijder deze "
                      u"instellingen."_s,
                      this);
        return false;
    }
    // Example: if the start level was unticked through its heading, the first ticked item becomes
    // the start level and gets the marker.
    StartExerciseNo = m_levels.ExerciseNo(first);
    lb->SetCurrentExerciseNo(StartExerciseNo);
    return true;
}

bool TPickListGroupForm::FormCloseQuery()
{
    // The level check comes first because it may change StartExerciseNo. Then, in order, come the
    // one-exercise question, the folder and the pupils, and the first failing check keeps the form
    // open.
    if (!CheckLevels())
        return false;
    // A single ticked exercise is allowed only when the teacher answers yes.
    if (m_levels.SelectedCount() == 1
        && !lx::ui::askYesNo(u"U heeft maar 1 oefening voor de leerling geselecteerd. U kunt ook meerdere oefeningen "
                             u"aanvinken. Wilt u toch deze instellingen bewaren?"_s,
                             this))
        return false;
    if (edWordListMap->text().isEmpty()) {
        lx::ui::error(u"Kies een oefeningenmap."_s, this);
        return false;
    }
    if (grPupils->selectionModel()->selectedRows().isEmpty()) {
        lx::ui::error(u"Kies één of meerdere leerlingen."_s, this);
        return false;
    }
    return true;
}

} // namespace lx::admin
