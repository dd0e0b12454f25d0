/*
 * Builds the group-picking dialog over the caller's groups table. A grid shows only the Name
 * column, and each change of the grid's current row moves the table's cursor through the model, so
 * after exec the chosen group is simply the table's current row. OK or a double click accepts and
 * Annuleren rejects; rejecting does not move the cursor back from where browsing left it.
 */
#include "pupil/launcher/pickpupilmap.h"

#include "platform/db/tablemodel.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace lx::pupil {

TPickPupilMapForm::TPickPupilMapForm(lx::db::TTable &pupilMaps, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"PickPupilMapForm"_s);
    setWindowTitle(u"Openen leerlingengroep"_s);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(u"Kies een andere groep."_s, this);
    layout->addWidget(label);

    // The model wraps the caller's table rather than a copy: it is what turns grid selection into
    // cursor moves.
    m_model = new lx::db::TTableModel(&pupilMaps, this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    const int nameColumn = m_model->columnOfField(u"Name"_s);
    for (int c = 0; c < m_model->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, c != nameColumn);
    // The grid opens on the group the table's cursor already stands on.
    DBGrid1->selectRow(m_model->currentRow());
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // A cleared selection gives an invalid index and leaves the cursor where it was.
                if (current.isValid())
                    m_model->setCurrentRow(current.row());
            });
    // The press of a double click has already made its row current, so accepting here returns that
    // group.
    connect(DBGrid1, &QTableView::doubleClicked, this, &QDialog::accept);
    layout->addWidget(DBGrid1);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"btOK"_s);
    ok->setDefault(true);
    auto *cancel = new QPushButton(u"Annuleren"_s, this);
    cancel->setObjectName(u"btCancel"_s);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(320, 360);
}

} // namespace lx::pupil
