/*
 * Lets a teacher browse the dictation typing lists by group and pupil. In OpenTables the groups
 * table drives pupils, and pupils drive both their settings row and their typing list, through
 * master links. Three table signals run PupilChanged, which counts the rows RowMastered accepts
 * and writes the share into the summary label. The word-column delegate calls back into
 * RowMastered for each row it paints, so the grid and the summary use the same check. On first
 * show the last group and pupil are restored from CFG. CloseClick, reached by the close button or
 * by Escape, stores them again.
 */
#include "admin/results/brtypelists.h"

#include "admin/compose/contenttables.h"
#include "admin/widgets/datagrid.h"
#include "admin/widgets/groupgrids.h"

#include "foundation/helpers/xdos.h"
#include "foundation/print/dbprinttable.h"
#include "foundation/settings/counters.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "foundation/typelist/typelist.h"
#include "platform/base/clock.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/db/wholedelete.h"
#include "platform/desktop/launch.h"
#include "platform/print/printers.h"
#include "platform/text/numbers.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

// A norm for pupils without a settings row: typed right more than once.
constexpr int NormWithoutSettings = 2;

// The check mark of a mastered word: green on white, white drawn transparent.
void drawCheck(QPainter &painter, QPoint corner)
{
    // The delegate sets its text pen before calling this, so save and restore hand that pen back
    // for the word drawn next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 150, 0), 2));
    // The points are offsets from the corner, so the tick stays inside the indent the delegate
    // leaves before the text.
    painter.drawPolyline(QPolygon({corner + QPoint(1, 7), corner + QPoint(4, 10), corner + QPoint(10, 2)}));
    painter.restore();
}

} // namespace

// The callback gets a plain row number, not a model index. An empty function is allowed and means
// no row is ever ticked.
TTypeWordDelegate::TTypeWordDelegate(std::function<bool(int)> mastered, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_mastered(std::move(mastered))
{
}

// Paints the whole cell itself instead of calling the base class. It fills the background, picks
// the text colour from the selection state, then draws the tick and the word.
void TTypeWordDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    if (m_mastered && m_mastered(index.row()))
        drawCheck(*painter, option.rect.topLeft() + QPoint(2, 2));
    // The 15-pixel indent applies to every row, so ticked and unticked words line up.
    painter->drawText(option.rect.adjusted(15, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    painter->restore();
}

TBrTypeListsForm::TBrTypeListsForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"BrTypeListsForm"_s);
    setWindowTitle(u"Bladeren typlijsten"_s);
    {
        // The hourglass lives only for this scope, so it is gone before the widgets are built.
        lx::ui::Hourglass hourglass;
        OpenTables();
    }
    // BuildForm needs the open tables, because its models wrap them. PupilChanged comes last so
    // the summary label already exists when it is filled.
    BuildForm();
    PupilChanged();
}

TBrTypeListsForm::~TBrTypeListsForm()
{
    // The form is disconnected from the tables first, so no signal sent while the tables close
    // reaches PupilChanged during destruction.
    for (TTable *table : {tbPupils.get(), tbTypeList.get()}) {
        if (table)
            table->disconnect(this);
    }
    // Detail tables close before their masters: the list and settings before pupils, and pupils
    // before groups.
    for (TTable *table : {tbTypeList.get(), tbPupilSettings.get(), tbPupils.get(), tbPupilMaps.get()}) {
        if (table && table->Active())
            table->Close();
    }
}

void TBrTypeListsForm::OpenTables()
{
    // Groups are opened first because pupils take them as their master source.
    tbPupilMaps = ReadOnlyTable(Aliases::Central, u"pmaps"_s, u"PupilMapNo"_s);
    tbPupilMaps->Open();

    // The leading index field matches the master field PupilMapNo, so each group's pupils come out
    // sorted by first name.
    tbPupils = ReadOnlyTable(Aliases::Central, u"pupils"_s, u"PupilMapNo;FirstName;PupilNo"_s);
    tbPupils->SetMasterSource(tbPupilMaps.get());
    tbPupils->SetMasterFields(u"PupilMapNo"_s);
    tbPupils->AddCalcField(u"FullName"_s, lx::db::TFieldType::String, 50);
    tbPupils->OnCalcFields = [](TTable &t) {
        const QString inBetween = t.FieldByName(u"InBetween"_s).AsString();
        const QString first = t.FieldByName(u"FirstName"_s).AsString();
        const QString last = t.FieldByName(u"LastName"_s).AsString();
        // InBetween is optional. "Jan", "de", "Vries" gives "Jan de Vries", and an empty InBetween
        // gives "Jan Vries". The result is cut to the 50-character size of the calculated field.
        const QString full = inBetween.isEmpty() ? first + u' ' + last : first + u' ' + inBetween + u' ' + last;
        t.FieldByName(u"FullName"_s).SetAsString(full.left(50));
    };
    tbPupils->Open();

    // With no settings row for the pupil, this table is empty and TypeCorrectNorm falls back to
    // NormWithoutSettings.
    tbPupilSettings = ReadOnlyTable(Aliases::Product, u"PSettings"_s, u"PupilNo"_s);
    tbPupilSettings->SetMasterSource(tbPupils.get());
    tbPupilSettings->SetMasterFields(u"PupilNo"_s);
    tbPupilSettings->Open();

    // Unlike the other three tables, this one is not made read-only, because DeleteClick removes
    // its rows.
    tbTypeList = std::make_unique<TTable>(Aliases::Product, TypeList::TableName);
    tbTypeList->SetIndexFieldNames(TypeList::IndexFields);
    tbTypeList->SetMasterSource(tbPupils.get());
    tbTypeList->SetMasterFields(u"PupilNo"_s);
    tbTypeList->Open();
    // Hidden because the master link gives every visible row the same pupil.
    tbTypeList->FieldByName(u"PupilNo"_s).SetVisible(false);
    content::CaptionForMessages(*tbTypeList);

    // Moving to another pupil, or a change in the pupil or list rows, recomputes the summary and
    // repaints the ticks.
    connect(tbPupils.get(), &TTable::scrolled, this, &TBrTypeListsForm::PupilChanged);
    connect(tbPupils.get(), &TTable::rowsChanged, this, &TBrTypeListsForm::PupilChanged);
    connect(tbTypeList.get(), &TTable::rowsChanged, this, &TBrTypeListsForm::PupilChanged);
}

void TBrTypeListsForm::BuildForm()
{
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;

    m_mapModel = new lx::db::TTableModel(tbPupilMaps.get(), this);
    DBGrid1 = FieldGrid(u"DBGrid1"_s, m_mapModel, u"Name"_s, this);
    m_pupilModel = new lx::db::TTableModel(tbPupils.get(), this);
    DBGrid2 = FieldGrid(u"DBGrid2"_s, m_pupilModel, u"FullName"_s, this);
    AddGroupPupilColumn(left, DBGrid1, 1, DBGrid2, 2);
    body->addLayout(left, 2);

    auto *right = new QVBoxLayout;
    auto *listLabel = new QLabel(u"&Typlijst:"_s, this);
    DBGrid3 = ContentGrid(u"DBGrid3"_s, this);
    m_listModel = new lx::db::TTableModel(tbTypeList.get(), this);
    DBGrid3->setModel(m_listModel);
    // Only the WordStr column gets the tick delegate. Its callback captures this, and the delegate
    // is parented to the grid.
    DBGrid3->setItemDelegateForColumn(m_listModel->columnOfField(u"WordStr"_s),
                                      new TTypeWordDelegate([this](int row) { return RowMastered(row); }, DBGrid3));
    DBGrid3->setColumnWidth(0, 180);
    DBGrid3->setColumnWidth(1, 180);
    listLabel->setBuddy(DBGrid3);
    right->addWidget(listLabel);
    right->addWidget(DBGrid3, 1);
    lbSummary = new QLabel(this);
    lbSummary->setObjectName(u"lbSummary"_s);
    right->addWidget(lbSummary);
    body->addLayout(right, 3);
    layout->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    btPrint = new QPushButton(u"Af&drukken"_s, this);
    btPrint->setObjectName(u"btPrint"_s);
    connect(btPrint, &QPushButton::clicked, this, &TBrTypeListsForm::PrintClick);
    btDelete = new QPushButton(u"&Verwijder"_s, this);
    btDelete->setObjectName(u"btDelete"_s);
    connect(btDelete, &QPushButton::clicked, this, &TBrTypeListsForm::DeleteClick);
    btHelp = new QPushButton(u"Help"_s, this);
    btHelp->setObjectName(u"btHelp"_s);
    connect(btHelp, &QPushButton::clicked, this, [] { XDos::StartHelpProgram(); });
    btClose = new QPushButton(u"&Afsluiten"_s, this);
    btClose->setObjectName(u"btClose"_s);
    btClose->setDefault(true);
    connect(btClose, &QPushButton::clicked, this, &TBrTypeListsForm::CloseClick);
    // With auto-default off on the other buttons, Enter always reaches the default close button,
    // whichever button has focus.
    for (QPushButton *b : {btPrint, btDelete, btHelp})
        b->setAutoDefault(false);
    buttons->addWidget(btPrint);
    buttons->addWidget(btDelete);
    buttons->addStretch();
    buttons->addWidget(btHelp);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
    resize(820, 520);
}

void TBrTypeListsForm::showEvent(QShowEvent *event)
{
    // Runs once, and only for a show the application caused, not one from the window system. The
    // group is located before the pupil because the pupil search only covers the current group. A
    // stored 0 means nothing to restore.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        lx::ui::runGuarded([this] {
            if (CFG.LastPupilMap > 0)
                LocateGroup(CFG.LastPupilMap);
            if (CFG.LastPupil > 0)
                LocatePupil(CFG.LastPupil);
            return true;
        });
    }
    QDialog::showEvent(event);
}

// Escape is "&Afsluiten" (the cancel button); only the close box closes without remembering.
void TBrTypeListsForm::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape is taken over. With modifiers it goes to QDialog's own handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TBrTypeListsForm::LocateGroup(int pupilMapNo)
{
    // Returns whether the group was found. The pupils follow through the master link without
    // further calls.
    return tbPupilMaps->Locate(u"PupilMapNo"_s, pupilMapNo);
}

bool TBrTypeListsForm::LocatePupil(int pupilNo)
{
    // Because of the master filter, this only finds pupils of the group that is current now.
    return tbPupils->Locate(u"PupilNo"_s, pupilNo);
}

int TBrTypeListsForm::PupilNo() const
{
    // 0 stands for no pupil. CloseClick stores it as such, and showEvent skips it.
    return tbPupils->IsEmpty() ? 0 : tbPupils->FieldByName(u"PupilNo"_s).AsInteger();
}

QString TBrTypeListsForm::FullName() const
{
    return tbPupils->IsEmpty() ? QString() : tbPupils->FieldByName(u"FullName"_s).AsString();
}

int TBrTypeListsForm::TypeCorrectNorm() const
{
    if (tbPupilSettings->IsEmpty())
        return NormWithoutSettings;
    return tbPupilSettings->FieldByName(u"Ex8TypeCorrectNorm"_s).AsInteger();
}

bool TBrTypeListsForm::RowMastered(int row) const
{
    const int column = m_listModel->columnOfField(u"CTypedCorrect"_s);
    // EditRole is used to get the stored count rather than display text. The column is looked up
    // by field name on every call.
    const int streak = m_listModel->data(m_listModel->index(row, column), Qt::EditRole).toInt();
    // The norm is read again for each row, from the settings row of the current pupil.
    return TypeList::Mastered(streak, TypeCorrectNorm());
}

void TBrTypeListsForm::PupilChanged()
{
    // The connections made in OpenTables can fire before BuildForm has created the label and the
    // list model.
    if (!lbSummary)
        return;
    const int rows = m_listModel->rowCount();
    int mastered = 0;
    for (int row = 0; row < rows; ++row)
        mastered += RowMastered(row) ? 1 : 0;
    // The mastered count and the row count, for example 3 of 12, go to MasteredShare, and
    // dutchNumber formats the result with one decimal.
    lbSummary->setText(u"Nu is %1 correct nagetypt."_s.arg(lx::dutchNumber(TypeList::MasteredShare(mastered, rows), 1)));
    // Forces the delegate to repaint, so the ticks follow a new pupil's norm even when the model
    // reports no change.
    DBGrid3->viewport()->update();
}

void TBrTypeListsForm::PrintClick()
{
    lx::ui::runGuarded([this] {
        // An empty list, or a cancelled printer choice, ends here without a message.
        if (tbTypeList->IsEmpty())
            return true;
        if (!lx::print::printers().choosePrinter(this))
            return true;
        lx::ui::Hourglass hourglass;
        // The heading is "Typlijst '<full name>', " followed by today's short date.
        lx::printing::PrintDataSet(*m_listModel, u"Typlijst '"_s + FullName() + u"'"_s + u", "_s
                                                     + lx::shortDate(lx::Clock::today()));
        return true;
    });
}

void TBrTypeListsForm::DeleteClick()
{
    lx::ui::runGuarded([this] {
        if (tbPupils->IsEmpty())
            return true;
        // The lock check comes before the empty-list test and before the question.
        Misc::CheckPupilNotLocked(*tbPupils);
        if (tbTypeList->IsEmpty())
            return true;
        if (!lx::ui::askYesNo(u"De typlijst van %1 verwijderen?"_s.arg(FullName()), this))
            return true;
        lx::ui::Hourglass hourglass;
        // Views stop updating during the deletion. Enable's destructor turns them back on at every
        // exit, including the throw.
        tbTypeList->DisableControls();
        struct Enable
        {
            TTable &table;
            ~Enable() { table.EnableControls(); }
        } enable{*tbTypeList};
        // The list goes all or none.
        if (!lx::db::DeleteAllRows(*tbTypeList))
            throw lx::ui::UserError(u"De typlijst van %1 is in gebruik bij een andere gebruiker (oefent %1 nu?). "_s.arg(FullName())
                                    + lx::db::TWholeDelete::NothingDeleted());
        return true;
    });
    // Runs whatever the guarded block did, so the summary matches the list after a deletion, a
    // refusal or an error.
    PupilChanged();
}

void TBrTypeListsForm::CloseClick()
{
    // An empty groups table stores 0, which showEvent treats as nothing to restore.
    CFG.LastPupilMap = tbPupilMaps->IsEmpty() ? 0 : tbPupilMaps->FieldByName(u"PupilMapNo"_s).AsInteger();
    CFG.LastPupil = PupilNo();
    lx::ui::runGuarded([] {
        Misc::WriteRegistry();
        return true;
    });
    // accept runs even when writing the settings failed inside the guarded call.
    accept();
}

} // namespace lx::admin
