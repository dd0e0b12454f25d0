#pragma once

#include <QDialog>

#include <memory>

class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::admin {

class TGroupPupilGrids;

// "Leerlingen" with the title "Logbestand Lexvane": the rows this product wrote into the central
// register's activity log, per pupil, which the teacher can delete. Rows of the maker's other
// products are neither shown nor deleted.
class TBrLogForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBrLogForm(QWidget *parent = nullptr);
    ~TBrLogForm() override;

    int PupilNo() const;
    void SetPupilNo(int pupilNo);
    // The pupil's rows shown now.
    int ShownRows() const;
    void btDeleteClick();

    TGroupPupilGrids *Grids = nullptr;
    QTableView *DBGrid2 = nullptr; // groups
    QTableView *DBGrid1 = nullptr; // pupils with a settings row
    QTableView *DBGrid3 = nullptr; // log rows
    QPushButton *btDelete = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *btExit = nullptr;

    std::unique_ptr<lx::db::TTable> tbLog;

private:
    void LogChanged();

    lx::db::TTableModel *m_logModel = nullptr;
    QSortFilterProxyModel *m_logRows = nullptr;
};

} // namespace lx::admin
