#pragma once

#include <QObject>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>

class QBoxLayout;
class QSortFilterProxyModel;
class QTableView;
class QWidget;

namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::admin {

class TPupilsWithSettings;

// The groups grid and the pupils grid that several teacher forms share: the groups of the central
// register in list order, the pupils of the chosen group by first name with their full name shown,
// optionally only those that have a settings row in the product database. The grids follow the
// cursors and move them; the form reads the cursors.
class TGroupPupilGrids : public QObject
{
    Q_OBJECT
public:
    // groupOrder: index fields of the groups ("OrderNo" or "PupilMapNo"); pupilOrder likewise.
    TGroupPupilGrids(QWidget *parent, bool onlyWithSettings, const QString &groupOrder = QStringLiteral("OrderNo"),
                     const QString &pupilOrder = QStringLiteral("PupilMapNo;FirstName;PupilNo"));
    ~TGroupPupilGrids() override;

    QTableView *groupGrid() const { return m_groupGrid; }
    QTableView *pupilGrid() const { return m_pupilGrid; }
    lx::db::TTable &groups() const { return *m_groups; }
    lx::db::TTable &pupils() const { return *m_pupils; }

    // The chosen pupil's number; 0 when the group lists none.
    int PupilNo() const;
    int PupilMapNo() const;
    int ListedPupils() const;
    bool LocateGroup(int pupilMapNo);
    bool LocatePupil(int pupilNo);
    // Lists the pupils again, after their settings rows changed.
    void Refresh();

signals:
    // Another pupil is chosen, or the group's list changed.
    void pupilChanged();

private:
    void SelectListedPupil();

    std::unique_ptr<lx::db::TTable> m_groups;
    std::unique_ptr<lx::db::TTable> m_pupils;
    std::unique_ptr<lx::db::TTable> m_settingsProbe;
    lx::db::TTableModel *m_groupModel = nullptr;
    lx::db::TTableModel *m_pupilModel = nullptr;
    QSortFilterProxyModel *m_pupilProxy = nullptr;
    // The proxy itself when only pupils with a settings row are listed.
    TPupilsWithSettings *m_settingsFilter = nullptr;
    // The grids live in the form's layout and may go before this does.
    QPointer<QTableView> m_groupGrid;
    QPointer<QTableView> m_pupilGrid;
    bool m_syncing = false;
};

// The groups grid above the pupils grid, each below its label ("&Groepen:", "&Leerlingen:"), in a
// column of a form.
void AddGroupPupilColumn(QBoxLayout *column, QTableView *groups, int groupStretch, QTableView *pupils,
                         int pupilStretch);

} // namespace lx::admin
