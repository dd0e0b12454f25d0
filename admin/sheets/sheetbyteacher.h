#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace lx::cells {
class TWordBankCell;
}
namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::admin {

// "Afdrukken werkblad" by pupil: a worksheet of the word list of the exercise the chosen pupil
// has reached. Only pupils with a level setting are listed.
class TSheetByTeacherForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSheetByTeacherForm(QWidget *parent = nullptr);
    ~TSheetByTeacherForm() override;

    void btSheetClick();
    void btExitClick();

    lx::cells::TWordBankCell *wcTitle = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QTableView *DBGrid2 = nullptr;  // groups
    QTableView *DBGrid1 = nullptr;  // pupils of the group
    QPushButton *btSheet = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *btExit = nullptr;

    std::unique_ptr<lx::db::TTable> tbPupilMaps;
    std::unique_ptr<lx::db::TTable> tbPupils;
    std::unique_ptr<lx::db::TTable> tbPupilSettings;
    std::unique_ptr<lx::db::TTable> tbTempPupilSettings;
    std::unique_ptr<lx::db::TTable> tbExercises;
    std::unique_ptr<lx::db::TTable> tbLists;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OpenTables();
    void BuildControls();
    void PupilsListed();
    void RememberChoice();

    lx::db::TTableModel *m_mapModel = nullptr;
    lx::db::TTableModel *m_pupilModel = nullptr;
    QSortFilterProxyModel *m_pupilProxy = nullptr;
    bool m_shown = false;
};

} // namespace lx::admin
