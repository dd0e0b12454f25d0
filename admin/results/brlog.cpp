/*
 * Shows, for the pupil selected in the group and pupil grids, the log rows whose AppName matches
 * the product name, and deletes those rows on request. tbLog follows the pupil cursor through
 * PupilNo. A TTableModel wraps it, and ProductLogRows filters it to this product and formats the
 * Datum column. LogChanged refreshes the filter and the Delete button after a pupil change, a
 * model reset, construction and every deletion. Deletion walks the table inside a TWholeDelete,
 * with controls disabled.
 */
#include "admin/results/brlog.h"

#include "admin/compose/contenttables.h"

#include "admin/widgets/datagrid.h"
#include "admin/widgets/groupgrids.h"
#include "admin/widgets/titlecell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "platform/db/wholedelete.h"
#include "platform/text/numbers.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

const QString kProductName = u"Lexvane"_s;

bool isProductRow(const QString &appName)
{
    // Compared regardless of case, so a differently cased name in the log still counts as this
    // product's row.
    return appName.compare(kProductName, Qt::CaseInsensitive) == 0;
}

// The log rows of this product for the chosen pupil, "Datum" as the platform's date and time.
class ProductLogRows : public QSortFilterProxyModel
{
public:
    ProductLogRows(lx::db::TTableModel *source, TGroupPupilGrids *grids, QObject *parent)
        : QSortFilterProxyModel(parent), m_source(source), m_grids(grids)
    {
        setSourceModel(source);
    }
    // Re-runs filterAcceptsRow over every source row; LogChanged calls it.
    void refresh() { invalidateFilter(); }

    // Only the displayed Datum text is changed; other roles keep the raw value. A value that is no
    // valid date-time is shown as its time alone. A moment on the date compared below also shows
    // its time only. Any other moment shows as short date, space, short time.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QModelIndex source = mapToSource(index);
        if (role == Qt::DisplayRole && source.column() == m_source->columnOfField(u"Datum"_s)) {
            const QVariant value = m_source->data(source, Qt::EditRole);
            if (!value.isValid() || value.isNull())
                return QString();
            const QDateTime moment = value.toDateTime();
            // A time of day alone is shown without the date it does not have.
            if (!moment.isValid())
                return lx::shortTime(value.toTime());
            if (moment.date() == QDate(1899, 12, 30))
                return lx::shortTime(moment.time());
            return lx::shortDate(moment.date()) + u' ' + lx::shortTime(moment.time());
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        // With no pupil chosen, no row passes, even if the table still holds rows.
        if (m_grids->PupilNo() == 0)
            return false;
        const int column = m_source->columnOfField(u"AppName"_s);
        return isProductRow(m_source->data(m_source->index(sourceRow, column), Qt::EditRole).toString());
    }

private:
    lx::db::TTableModel *m_source;
    TGroupPupilGrids *m_grids;
};

} // namespace

// The log table is indexed on PupilNo and tied to the pupils cursor, so it holds the rows of the
// selected pupil.
TBrLogForm::TBrLogForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"BrLogForm"_s);
    setWindowTitle(u"Leerlingen"_s);
    resize(722, 485);
    lx::ui::Hourglass hourglass;
    Grids = new TGroupPupilGrids(this, true);
    DBGrid2 = Grids->groupGrid();
    DBGrid2->setObjectName(u"DBGrid2"_s);
    DBGrid1 = Grids->pupilGrid();
    DBGrid1->setObjectName(u"DBGrid1"_s);

    tbLog = std::make_unique<TTable>(Aliases::Central, u"log.dat"_s);
    tbLog->SetIndexFieldNames(u"PupilNo"_s);
    tbLog->SetMasterSource(&Grids->pupils());
    tbLog->SetMasterFields(u"PupilNo"_s);
    tbLog->Open();
    content::CaptionForMessages(*tbLog);
    tbLog->FieldByName(u"Datum"_s).SetDisplayLabel(u"Datum"_s);
    tbLog->FieldByName(u"Action"_s).SetDisplayLabel(u"Action"_s);

    DBGrid3 = DataGrid(u"DBGrid3"_s, this);
    DBGrid3->horizontalHeader()->show();
    m_logModel = new lx::db::TTableModel(tbLog.get(), this);
    m_logRows = new ProductLogRows(m_logModel, Grids, this);
    DBGrid3->setModel(m_logRows);
    const int datum = m_logModel->columnOfField(u"Datum"_s);
    const int action = m_logModel->columnOfField(u"Action"_s);
    // Every column but Datum and Action is hidden, and Datum is moved to the front.
    for (int c = 0; c < m_logModel->columnCount(); ++c)
        DBGrid3->setColumnHidden(c, c != datum && c != action);
    DBGrid3->horizontalHeader()->moveSection(DBGrid3->horizontalHeader()->visualIndex(datum), 0);
    const int charWidth = DBGrid3->fontMetrics().averageCharWidth();
    // Widths are counted in average character widths (20 and 59), so they grow with the font.
    DBGrid3->setColumnWidth(datum, 20 * charWidth);
    DBGrid3->setColumnWidth(action, 59 * charWidth);

    auto *title = TitleCell(u"Logbestand Lexvane"_s, this);
    title->setObjectName(u"wcTitle"_s);
    btDelete = new QPushButton(u"&Verwijder"_s, this);
    btDelete->setObjectName(u"btDelete"_s);
    btDelete->setEnabled(false);
    BitBtn3 = new QPushButton(u"&Help"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    btExit = new QPushButton(u"Afsluiten"_s, this);
    btExit->setObjectName(u"btExit"_s);
    connect(btDelete, &QPushButton::clicked, this, [this] {
        lx::ui::runGuarded([this] {
            btDeleteClick();
            return true;
        });
    });
    connect(BitBtn3, &QPushButton::clicked, this,
            [] { XDos::StartHelpProgram(); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // Both a pupil change and a reset of the log model run LogChanged.
    connect(Grids, &TGroupPupilGrids::pupilChanged, this, &TBrLogForm::LogChanged);
    connect(m_logModel, &QAbstractItemModel::modelReset, this, &TBrLogForm::LogChanged);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    AddGroupPupilColumn(left, DBGrid2, 1, DBGrid1, 1);
    body->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    auto *log = new QLabel(u"&Log:"_s, this);
    log->setBuddy(DBGrid3);
    right->addWidget(log);
    right->addWidget(DBGrid3, 1);
    body->addLayout(right, 2);
    layout->addLayout(body, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btDelete);
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    buttons->addWidget(btExit);
    layout->addLayout(buttons);
    LogChanged();
}

TBrLogForm::~TBrLogForm()
{
    // The grids are disconnected and the view detached before the proxy and model are deleted, so
    // no signal during teardown reaches them.
    Grids->disconnect(this);
    DBGrid3->setModel(nullptr);
    // The log's model would hear its table close after this form's members are gone.
    delete m_logRows;
    m_logRows = nullptr;
    delete m_logModel;
    m_logModel = nullptr;
}

int TBrLogForm::PupilNo() const
{
    return Grids->PupilNo();
}

void TBrLogForm::SetPupilNo(int pupilNo)
{
    Grids->LocatePupil(pupilNo);
}

int TBrLogForm::ShownRows() const
{
    return m_logRows->rowCount();
}

void TBrLogForm::LogChanged()
{
    static_cast<ProductLogRows *>(m_logRows)->refresh();
    // Delete is enabled only while the filter shows at least one row.
    btDelete->setEnabled(ShownRows() > 0);
}

void TBrLogForm::btDeleteClick()
{
    if (PupilNo() == 0)
        return;
    lx::ui::runGuarded([this] {
        lx::ui::Hourglass hourglass;
        // The Enable guard runs EnableControls when the block ends, even when the lock fails or
        // the deletion throws.
        tbLog->DisableControls();
        struct Enable
        {
            TTable &table;
            ~Enable() { table.EnableControls(); }
        } enable{*tbLog};
        // The pupil's rows of this product go all or none.
        lx::db::TWholeDelete deletion(tbLog->Session().Database(Aliases::Central));
        // A failed lock raises a UserError saying nothing was deleted, so no rows are touched.
        if (!deletion.Lock(*tbLog))
            throw lx::ui::UserError(u"De log van deze leerling is in gebruik bij een andere gebruiker. "_s
                                    + lx::db::TWholeDelete::NothingDeleted());
        deletion.Run([this] {
            tbLog->First();
            // Rows of other products are stepped over with Next. After Delete the loop does not
            // call Next and reads the row the cursor now stands on.
            while (!tbLog->Eof()) {
                if (isProductRow(tbLog->FieldByName(u"AppName"_s).AsString()))
                    tbLog->Delete();
                else
                    tbLog->Next();
            }
        });
        return true;
    });
    // Runs after runGuarded returns, so the view and button are refreshed whether or not the
    // deletion succeeded.
    LogChanged();
}

} // namespace lx::admin
