/*
 * Keeps a read-only groups table and its detail pupils table in step with two grids. The pupils
 * grid sees its model through a proxy, either a plain QSortFilterProxyModel or a
 * TPupilsWithSettings filter over a settings probe. The grid's current-row signal moves the
 * table's cursor, and a scrolled table or a reset model runs SelectListedPupil, which moves the
 * grid and emits pupilChanged. m_syncing stops each side from echoing the other.
 */
#include "admin/widgets/groupgrids.h"

#include "admin/widgets/datagrid.h"
#include "foundation/central/centralregister.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

TGroupPupilGrids::TGroupPupilGrids(QWidget *parent, bool onlyWithSettings, const QString &groupOrder,
                                   const QString &pupilOrder)
    : QObject(parent)
{
    m_groups = ReadOnlyTable(Aliases::Central, u"pmaps"_s, groupOrder);
    m_groups->Open();

    m_pupils = ReadOnlyTable(Aliases::Central, u"pupils"_s, pupilOrder);
    m_pupils->SetMasterSource(m_groups.get());
    m_pupils->SetMasterFields(u"PupilMapNo"_s);
    Zandor::AddFullNameField(*m_pupils);
    m_pupils->OnCalcFields = Zandor::tbPupilsCalcFields;
    m_pupils->Open();

    if (onlyWithSettings) {
        m_settingsProbe = ReadOnlyTable(Aliases::Product, u"PSettings"_s, u"PupilNo"_s);
        m_settingsProbe->Open();
    }

    m_groupModel = new lx::db::TTableModel(m_groups.get(), this);
    m_groupGrid = FieldGrid(u"GroupGrid"_s, m_groupModel, u"Name"_s, parent);

    m_pupilGrid = DataGrid(u"PupilGrid"_s, parent);
    m_pupilModel = new lx::db::TTableModel(m_pupils.get(), this);
    if (m_settingsProbe) {
        m_settingsFilter = new TPupilsWithSettings(m_pupilModel, *m_settingsProbe, this);
        m_pupilProxy = m_settingsFilter;
    } else {
        m_pupilProxy = new QSortFilterProxyModel(this);
        m_pupilProxy->setSourceModel(m_pupilModel);
    }
    m_pupilGrid->setModel(m_pupilProxy);
    ShowOnlyField(m_pupilGrid, m_pupilModel, u"FullName"_s);
    connect(m_pupilGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Skipped while SelectListedPupil moves the grid, so its own selectRow does not
                // move the cursor back, and for an invalid index when the grid loses its current
                // row.
                if (m_syncing || !current.isValid())
                    return;
                // Proxy rows are mapped to source rows: if source rows 2 to 6 are hidden, proxy
                // row 2 is source row 7.
                const int source = m_pupilProxy->mapToSource(current).row();
                if (source != m_pupilModel->currentRow())
                    m_pupilModel->setCurrentRow(source);
            });
    connect(m_pupils.get(), &TTable::scrolled, this, &TGroupPupilGrids::SelectListedPupil);
    connect(m_pupilModel, &QAbstractItemModel::modelReset, this, &TGroupPupilGrids::Refresh);
    // The pupilChanged emitted here reaches no one, as nothing outside has connected yet.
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
    if (m_settingsFilter)
        m_settingsFilter->Refresh();
    SelectListedPupil();
}

void TGroupPupilGrids::SelectListedPupil()
{
    // Setting the table's current row below can fire scrolled and re-enter here; the flag turns
    // that call away.
    if (m_syncing)
        return;
    m_syncing = true;
    if (m_pupilProxy->rowCount() > 0) {
        // Keep the cursor on a listed pupil: the current one when he is listed, else the first.
        QModelIndex current = m_pupilProxy->mapFromSource(m_pupilModel->index(m_pupilModel->currentRow(), 0));
        // Invalid when the current pupil is filtered out; the first listed pupil then becomes
        // current.
        if (!current.isValid()) {
            current = m_pupilProxy->index(0, 0);
            m_pupilModel->setCurrentRow(m_pupilProxy->mapToSource(current).row());
        }
        if (m_pupilGrid->currentIndex().row() != current.row())
            m_pupilGrid->selectRow(current.row());
    }
    m_syncing = false;
    // Emitted after every call that passes the guard, even when nothing moved or no pupil is
    // listed.
    emit pupilChanged();
}

int TGroupPupilGrids::PupilNo() const
{
    // Counts listed pupils, so a group whose pupils are all filtered out gives 0 although the
    // table has rows.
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
    // Searches only listed rows, in proxy order; a filtered-out pupil gives false and leaves the
    // cursor where it was.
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

void AddGroupPupilColumn(QBoxLayout *column, QTableView *groups, int groupStretch, QTableView *pupils,
                         int pupilStretch)
{
    QWidget *form = groups->parentWidget();
    auto *groupsLabel = new QLabel(u"&Groepen:"_s, form);
    groupsLabel->setBuddy(groups);
    column->addWidget(groupsLabel);
    column->addWidget(groups, groupStretch);
    auto *pupilsLabel = new QLabel(u"&Leerlingen:"_s, form);
    pupilsLabel->setBuddy(pupils);
    column->addWidget(pupilsLabel);
    column->addWidget(pupils, pupilStretch);
}

} // namespace lx::admin
