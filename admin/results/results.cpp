/*
 * Shows one pupil's result rows in a grid with the chosen row's report below it, and prints or
 * deletes those rows. The form opens the central pupils table and the product's Results table as
 * its detail, linked on PupilNo, so locating a pupil narrows the results to his. A TTableModel
 * wraps the results table and two TResultsModel views over it give the column order: one for the
 * grid with pass colouring and a dictation mark, one plain for printing. The grid's selected row
 * and the table's current row follow each other, and each scroll or row change of the table
 * refills the report list from the row's Report field.
 */
#include "admin/results/results.h"

#include "admin/widgets/datagrid.h"
#include "foundation/helpers/xdos.h"
#include "foundation/homework/resultsdelegate.h"
#include "foundation/print/dbprinttable.h"
#include "foundation/reports/resultrules.h"
#include "foundation/settings/counters.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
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
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

// Pairs a grid header with the source field its column shows.
struct Column
{
    const char16_t *label;
    const char16_t *field;
};
// The array's order is the view's column order: column 0 is the exercise, column 5 the date.
constexpr Column Columns[] = {{u"Oefening", u"ExerciseName"}, {u"Opdrachten", u"ItemCount"},
                              {u"Goed", u"CorrectCount"},      {u"Percentage", u"PercCorrect"},
                              {u"Tijd", u"WorkedTime"},        {u"Datum", u"Date"}};
constexpr int ColumnCount = int(std::size(Columns));

// No bounds check; data() only calls it for columns below ColumnCount.
QString fieldOf(int column)
{
    return QString::fromUtf16(Columns[column].field);
}

const QColor PassedColour(0, 128, 0);

} // namespace

// The model

TResultsModel::TResultsModel(lx::db::TTableModel *source, bool forGrid, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
    , m_forGrid(forGrid)
{
    // Rows are read straight from the source with no cache, so a source reset has to reset this
    // model too.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &TResultsModel::beginResetModel);
    connect(source, &QAbstractItemModel::modelReset, this, &TResultsModel::endResetModel);
    // Source columns are not this model's columns, so a change anywhere in a source row refreshes
    // all six columns of that row.
    connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        emit dataChanged(index(from.row(), 0), index(to.row(), ColumnCount - 1));
    });
}

int TResultsModel::rowCount(const QModelIndex &parent) const
{
    // m_source is a QPointer, so once the source model is gone this model reports no rows.
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

int TResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TResultsModel::FieldValue(int row, const QString &field) const
{
    if (!m_source)
        return {};
    // The column is looked up by name on each call; a field the table lacks yields an invalid
    // QVariant, which data() shows as empty text.
    const int column = m_source->columnOfField(field);
    return column < 0 ? QVariant() : m_source->data(m_source->index(row, column), Qt::EditRole);
}

bool TResultsModel::Passed(int row) const
{
    // Five fields of the row are gathered into the turn's facts and the reports rules decide
    // whether it counts as passed.
    return Reports::MarkedPassed(Reports::TurnFacts(
        FieldValue(row, u"ExerciseName"_s).toString(), FieldValue(row, u"ItemCount"_s).toInt(),
        FieldValue(row, u"CorrectCount"_s).toInt(), FieldValue(row, u"ResultsOK"_s).toBool(),
        FieldValue(row, u"Report"_s).toString()));
}

QVariant TResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= ColumnCount)
        return {};
    // Only the grid model colours; the print model returns no foreground, so printed rows stay
    // plain. A row that did not pass gets no colour, and the delegate falls back to black.
    if (role == Qt::ForegroundRole && m_forGrid)
        return Passed(index.row()) ? QVariant(PassedColour) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const QString field = fieldOf(index.column());
    const QVariant value = FieldValue(index.row(), field);
    // A null field shows as empty text rather than as a default such as 0.
    if (!value.isValid() || value.isNull())
        return QString();
    if (field == u"Date"_s)
        return lx::shortDate(value.toDate());
    if (field == u"WorkedTime"_s)
        return lx::shortTime(value.toTime());
    // " (tot.)" is added only in the grid and only when the exercise is a dictation, so printed
    // percentages stay bare.
    if (field == u"PercCorrect"_s && m_forGrid
        && Reports::IsDictation(FieldValue(index.row(), u"ExerciseName"_s).toString()))
        return value.toString() + u" (tot.)"_s;
    return value.toString();
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the six horizontal headers come from Columns; anything else goes to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf16(Columns[section].label);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TResultCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // Saved and restored so the clip, pen and font set here do not leak into the next cell.
    painter->save();
    // The background is filled here, not by the style, so every cell looks the same under any
    // style.
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    const QVariant foreground = index.data(Qt::ForegroundRole);
    QColor colour = selected ? option.palette.highlightedText().color() : QColor(Qt::black);
    // A valid foreground colour overrides the selection's text colour, so a passed row stays green
    // when selected.
    if (foreground.canConvert<QColor>() && foreground.value<QColor>().isValid())
        colour = foreground.value<QColor>();
    painter->setPen(colour);
    QFont font = option.font;
    font.setBold(false);
    painter->setFont(font);
    // Inset 2 pixels on the left and 1 on the right; the text is not wrapped and is cut off at the
    // clip.
    const QRect clip = option.rect.adjusted(2, 0, -1, 0);
    painter->setClipRect(clip);
    painter->drawText(clip, Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

// The form

TResultsForm::TResultsForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"ResultsForm"_s);
    setWindowTitle(u"Werkoverzicht"_s);
    {
        // Scoped so the busy cursor ends once the tables are open, before the widgets are built.
        lx::ui::Hourglass hourglass;
        OpenTables();
    }
    BuildForm();
    // Called after BuildForm because ResultChanged does nothing while ListBox1 does not exist yet.
    ResultChanged();
}

TResultsForm::~TResultsForm()
{
    // Signals from both tables are cut first, so closing them cannot call ResultChanged on a form
    // that is being destroyed.
    for (TTable *table : {tbResults.get(), tbPupils.get()}) {
        if (table)
            table->disconnect(this);
    }
    for (TTable *table : {tbResults.get(), Exercises.get(), tbPupils.get()}) {
        if (table && table->Active())
            table->Close();
    }
}

void TResultsForm::OpenTables()
{
    tbPupils = ReadOnlyTable(Aliases::Central, u"pupils"_s, u"PupilNo"_s);
    tbPupils->Open();

    // Indexed on PupilNo and linked to the pupils table as master, so it holds only the rows of
    // the pupil the pupils table stands on.
    tbResults = std::make_unique<TTable>(Aliases::Product, u"Results"_s);
    tbResults->SetIndexFieldNames(u"PupilNo"_s);
    tbResults->SetMasterSource(tbPupils.get());
    tbResults->SetMasterFields(u"PupilNo"_s);
    tbResults->Open();

    Exercises = ReadOnlyTable(Aliases::Product, u"Exer"_s, u"ExerciseNo"_s);
    Exercises->Open();

    // Both a move to another row and a change of the rows refill the report list.
    connect(tbResults.get(), &TTable::scrolled, this, &TResultsForm::ResultChanged);
    connect(tbResults.get(), &TTable::rowsChanged, this, &TResultsForm::ResultChanged);
}

void TResultsForm::BuildForm()
{
    auto *layout = new QVBoxLayout(this);
    Label3 = new QLabel(u"&Werkoverzicht en beurtenverslag:"_s, this);
    Label3->setObjectName(u"Label3"_s);
    layout->addWidget(Label3);

    DBGrid3 = new QTableView(this);
    DBGrid3->setObjectName(u"DBGrid3"_s);
    DBGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid3->verticalHeader()->hide();
    DBGrid3->verticalHeader()->setDefaultSectionSize(18);
    DBGrid3->horizontalHeader()->setStretchLastSection(true);
    Label3->setBuddy(DBGrid3);
    // One source model shared by two views, so the grid and the printout always show the same
    // rows.
    m_source = new lx::db::TTableModel(tbResults.get(), this);
    m_gridModel = new TResultsModel(m_source, true, this);
    m_printModel = new TResultsModel(m_source, false, this);
    DBGrid3->setModel(m_gridModel);
    DBGrid3->setItemDelegate(new TResultCellDelegate(DBGrid3));
    // The exercise column gets 260 pixels and the next four 80 each; the date column stretches.
    DBGrid3->setColumnWidth(0, 260);
    for (int c = 1; c < 5; ++c)
        DBGrid3->setColumnWidth(c, 80);
    connect(DBGrid3->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Grid to table; skipped when the table is already on that row, which stops the
                // two connections from feeding each other.
                if (current.isValid() && m_source->currentRow() != current.row())
                    m_source->setCurrentRow(current.row());
            });
    // Table to grid, with the selection model's signals blocked so this selection does not travel
    // back through the connection above.
    const auto follow = [this] {
        const int row = m_source->currentRow();
        if (row >= 0 && DBGrid3->currentIndex().row() != row) {
            QSignalBlocker block(DBGrid3->selectionModel());
            DBGrid3->selectRow(row);
        }
    };
    connect(m_source, &lx::db::TTableModel::currentRowChanged, DBGrid3, follow);
    // A reset clears the view's selection, so the table's current row is selected again.
    connect(m_gridModel, &QAbstractItemModel::modelReset, DBGrid3, follow);
    layout->addWidget(DBGrid3, 3);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(u"ListBox1"_s);
    ListBox1->setItemDelegate(new TResultsLineDelegate(ListBox1));
    ListBox1->setUniformItemSizes(true);
    layout->addWidget(ListBox1, 2);

    auto *buttons = new QHBoxLayout;
    PrintButton = new QPushButton(u"Af&drukken"_s, this);
    PrintButton->setObjectName(u"PrintButton"_s);
    connect(PrintButton, &QPushButton::clicked, this, &TResultsForm::PrintButtonClick);
    DeleteButton = new QPushButton(u"&Verwijder"_s, this);
    DeleteButton->setObjectName(u"DeleteButton"_s);
    connect(DeleteButton, &QPushButton::clicked, this, &TResultsForm::DeleteButtonClick);
    BitBtn1 = new QPushButton(u"Help"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    connect(BitBtn1, &QPushButton::clicked, this, [] { XDos::StartHelpProgram(); });
    CloseButton = new QPushButton(u"&Afsluiten"_s, this);
    CloseButton->setObjectName(u"CloseButton"_s);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // Not auto-default, so Enter in the grid presses none of these buttons.
    for (QPushButton *b : {PrintButton, DeleteButton, BitBtn1, CloseButton})
        b->setAutoDefault(false);
    buttons->addWidget(PrintButton);
    buttons->addWidget(DeleteButton);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    resize(713, 511);
}

bool TResultsForm::SetPupil(int pupilNo, int resultNo)
{
    if (!tbPupils->Locate(u"PupilNo"_s, pupilNo))
        return false;
    // Moving the pupils table has already narrowed the results to his; his first row is taken when
    // resultNo is 0 or not one of his.
    if (resultNo == 0 || !tbResults->Locate(u"ResultNo"_s, resultNo))
        tbResults->First();
    setWindowTitle(u"Werkoverzicht "_s + FirstName());
    ResultChanged();
    return true;
}

void TResultsForm::ShowForPupil(QWidget *parent, int pupilNo, int resultNo)
{
    lx::ui::runGuarded([&] {
        TResultsForm form(parent);
        // The form is built on the stack, so it is destroyed and its tables closed once exec
        // returns or the pupil is missing.
        if (!form.SetPupil(pupilNo, resultNo)) {
            lx::ui::error(u"Deze leerling staat niet (meer) in de centrale leerlingendatabase."_s, parent);
            return false;
        }
        form.exec();
        return true;
    });
}

QString TResultsForm::FirstName() const
{
    // Empty when the pupils table has no current row, as after a failed Locate.
    return tbPupils->IsEmpty() ? QString() : tbPupils->FieldByName(u"FirstName"_s).AsString();
}

int TResultsForm::CurrentResultNo() const
{
    return tbResults->IsEmpty() ? 0 : tbResults->FieldByName(u"ResultNo"_s).AsInteger();
}

int TResultsForm::ResultCount() const
{
    return tbResults->RecordCount();
}

void TResultsForm::ResultChanged()
{
    if (!ListBox1)
        return;
    ListBox1->clear();
    // While controls are disabled during a delete, the list stays empty rather than showing a row
    // that may be going.
    if (tbResults->IsEmpty() || tbResults->ControlsDisabled())
        return;
    const QString report = tbResults->FieldByName(u"Report"_s).AsString();
    // CRLF is tried before LF and CR, so a Windows line end gives one break and not an extra empty
    // line.
    for (const QString &line : report.split(QRegularExpression(u"\r\n|\n|\r"_s))) {
        auto *item = new QListWidgetItem(line, ListBox1);
        // Every line is 16 pixels high, which the uniform item sizes set in BuildForm expect.
        item->setSizeHint(QSize(ListBox1->viewport()->width(), 16));
    }
}

void TResultsForm::PrintButtonClick()
{
    lx::ui::runGuarded([this] {
        // Nothing is printed for an empty table or when the printer choice is cancelled.
        if (tbResults->IsEmpty())
            return true;
        auto &printers = lx::print::printers();
        if (!printers.choosePrinter(this))
            return true;
        lx::ui::Hourglass hourglass;
        // Portrait is restored when this scope ends, also when printing throws.
        struct Portrait
        {
            lx::print::Printers &printers;
            ~Portrait() { printers.setOrientation(QPageLayout::Portrait); }
        } portrait{printers};
        printers.setOrientation(QPageLayout::Landscape);
        // The plain model is printed, titled with the pupil's first name and today's date.
        lx::printing::PrintDataSet(*m_printModel, u"Overzicht resultaten '"_s + FirstName() + u"'"_s + u", "_s
                                                      + lx::shortDate(lx::Clock::today()));
        return true;
    });
}

void TResultsForm::DeleteButtonClick()
{
    lx::ui::runGuarded([this] {
        if (tbPupils->IsEmpty())
            return true;
        // The pupil's lock is checked before the results are looked at or the teacher is asked.
        Misc::CheckPupilNotLocked(*tbPupils);
        if (tbResults->IsEmpty())
            return true;
        if (!lx::ui::askYesNo(u"De resultaten van %1 verwijderen?"_s.arg(FirstName()), this))
            return true;
        lx::ui::Hourglass hourglass;
        // While the rows go, the table's controls and the grid stay disabled; both come back on
        // any way out of this scope.
        struct Controls
        {
            TTable &table;
            QWidget *grid;
            Controls(TTable &t, QWidget *g) : table(t), grid(g)
            {
                table.DisableControls();
                grid->setEnabled(false);
            }
            ~Controls()
            {
                table.EnableControls();
                grid->setEnabled(true);
            }
        } controls(*tbResults, DBGrid3);
        // His results go all or none.
        if (!lx::db::DeleteAllRows(*tbResults))
            throw lx::ui::UserError(u"Een resultaat van %1 wordt door een andere gebruiker bewerkt. "_s.arg(FirstName())
                                    + lx::db::TWholeDelete::NothingDeleted());
        return true;
    });
    // Runs after the guard has enabled the controls again, so the list shows the report of the row
    // now current.
    ResultChanged();
}

} // namespace lx::admin
