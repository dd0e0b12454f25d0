#pragma once

#include <QDialog>

class QTableView;

namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::pupil {

// "Openen leerlingengroep": the pupil picks another group; the cursor of the groups table follows
// his choice.
class TPickPupilMapForm : public QDialog
{
    Q_OBJECT
public:
    TPickPupilMapForm(lx::db::TTable &pupilMaps, QWidget *parent = nullptr);

    QTableView *DBGrid1 = nullptr;

private:
    lx::db::TTableModel *m_model = nullptr;
};

} // namespace lx::pupil
