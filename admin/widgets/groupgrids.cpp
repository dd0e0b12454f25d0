#include "admin/widgets/groupgrids.h"

#include "foundation/central/centralregister.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

// The pupils of the group, or only those with a settings row.
class PupilFilter : public QSortFilterProxyModel
{
public:
    PupilFilter(lx::db::TTableModel *source, TTable *settings, QObject *parent)
        : QSortFilterProxyModel(parent), m_source(source), m_settings(settings)
    {
        setSourceModel(source);
    }
    void refresh() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        if (!m_settings)
            return true;
        const int column = m_source->columnOfField(u"PupilNo"_s);
        const QVariant pupilNo = m_source->data(m_source->index(sourceRow, column), Qt::EditRole);
        return m_settings->Active() && m_settings->FindKey({pupilNo.toInt()});
    }

private:
    lx::db::TTableModel *m_source;
    TTable *m_settings;
};

void showOnly(QTableView *view, QAbstractItemModel *model, int column)
{
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnHidden(c, c != column);
}

} // namespace

QTableView *MakeListGrid(const QString &name, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

TGroupPupilGrids::TGroupPupilGrids(QWidget *parent, bool onlyWithSettings, const QString &groupOrder,
                                   const QString &pupilOrder)
    : QObject(parent)
{
    m_groups = std::make_unique<TTable>(Aliases::Central, u"pmaps"_s);
    m_groups->SetReadOnly(true);
    m_groups->SetIndexFieldNames(groupOrder);
    m_groups->Open();

    m_pupils = std::make_unique<TTable>(Aliases::Central, u"pupils"_s);
    m_pupils->SetReadOnly(true);
    m_pupils->SetIndexFieldNames(pupilOrder);
    m_pupils->SetMasterSource(m_groups.get());
    m_pupils->SetMasterFields(u"PupilMapNo"_s);
    Zandor::AddFullNameField(*m_pupils);
    m_pupils->OnCalcFields = Zandor::tbPupilsCalcFields;
    m_pupils->Open();

    if (onlyWithSettings) {
        m_settingsProbe = std::make_unique<TTable>(Aliases::Product, u"PSettings"_s);
        m_settingsProbe->SetReadOnly(true);
        m_settingsProbe->SetIndexFieldNames(u"PupilNo"_s);
        m_settingsProbe->Open();
    }

    m_groupGrid = MakeListGrid(u"GroupGrid"_s, parent);
    m_groupModel = new lx::db::TTableModel(m_groups.get(), this);
    m_groupGrid->setModel(m_groupModel);
    showOnly(m_groupGrid, m_groupModel, m_groupModel->columnOfField(u"Name"_s));
    connect(m_groupGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_syncing && current.isValid() && current.row() != m_groupModel->currentRow())
                    m_groupModel->setCurrentRow(current.row());
            });
    const auto syncGroup = [this] {
        const int row = m_groupModel->currentRow();
        if (row >= 0 && m_groupGrid->currentIndex().row() != row) {
            QSignalBlocker block(m_groupGrid->selectionModel());
            m_groupGrid->selectRow(row);
        }
    };
    connect(m_groupModel, &lx::db::TTableModel::currentRowChanged, this, syncGroup);
    connect(m_groupModel, &QAbstractItemModel::modelReset, this, syncGroup);

    m_pupilGrid = MakeListGrid(u"PupilGrid"_s, parent);
    m_pupilModel = new lx::db::TTableModel(m_pupils.get(), this);
    m_pupilProxy = new PupilFilter(m_pupilModel, m_settingsProbe.get(), this);
    m_pupilGrid->setModel(m_pupilProxy);
    showOnly(m_pupilGrid, m_pupilProxy, m_pupilModel->columnOfField(u"FullName"_s));
    connect(m_pupilGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncing || !current.isValid())
                    return;
                const int source = m_pupilProxy->mapToSource(current).row();
                if (source != m_pupilModel->currentRow())
                    m_pupilModel->setCurrentRow(source);
            });
    connect(m_pupils.get(), &TTable::scrolled, this, &TGroupPupilGrids::SelectListedPupil);
    connect(m_pupilModel, &QAbstractItemModel::modelReset, this, &TGroupPupilGrids::Refresh);
    Refresh();
}

TGroupPupilGrids::~TGroupPupilGrids()
{
    // This goes with the form's children, when the form itself is half gone: nothing may reach the
    // form any more, not even the tables closing below.
    blockSignals(true);
    m_pupils->disconnect(this);
    m_groups->disconnect(this);
    if (m_groupGrid)
        m_groupGrid->setModel(nullptr);
    if (m_pupilGrid)
        m_pupilGrid->setModel(nullptr);
    // The models watch the tables: they go first, so a closing table resets no model.
    delete m_pupilProxy;
    delete m_pupilModel;
    delete m_groupModel;
}

void TGroupPupilGrids::Refresh()
{
    static_cast<PupilFilter *>(m_pupilProxy)->refresh();
    SelectListedPupil();
}

void TGroupPupilGrids::SelectListedPupil()
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (m_pupilProxy->rowCount() > 0) {
        // Keep the cursor on a listed pupil: the current one when he is listed, else the first.
        QModelIndex current = m_pupilProxy->mapFromSource(m_pupilModel->index(m_pupilModel->currentRow(), 0));
        if (!current.isValid()) {
            current = m_pupilProxy->index(0, 0);
            m_pupilModel->setCurrentRow(m_pupilProxy->mapToSource(current).row());
        }
        if (m_pupilGrid->currentIndex().row() != current.row())
            m_pupilGrid->selectRow(current.row());
    }
    m_syncing = false;
    emit pupilChanged();
}

int TGroupPupilGrids::PupilNo() const
{
    if (ListedPupils() == 0)
        return 0;
    return m_pupils->FieldByName(u"PupilNo"_s).AsInteger();
}

int TGroupPupilGrids::PupilMapNo() const
{
    return m_groups->IsEmpty() ? 0 : m_groups->FieldByName(u"PupilMapNo"_s).AsInteger();
}

int TGroupPupilGrids::ListedPupils() const
{
    return m_pupilProxy->rowCount();
}

bool TGroupPupilGrids::LocateGroup(int pupilMapNo)
{
    return m_groups->Locate(u"PupilMapNo"_s, pupilMapNo);
}

bool TGroupPupilGrids::LocatePupil(int pupilNo)
{
    for (int row = 0; row < m_pupilProxy->rowCount(); ++row) {
        const int source = m_pupilProxy->mapToSource(m_pupilProxy->index(row, 0)).row();
        const int column = m_pupilModel->columnOfField(u"PupilNo"_s);
        if (m_pupilModel->data(m_pupilModel->index(source, column), Qt::EditRole).toInt() == pupilNo) {
            m_pupilModel->setCurrentRow(source);
            return true;
        }
    }
    return false;
}

} // namespace lx::admin
