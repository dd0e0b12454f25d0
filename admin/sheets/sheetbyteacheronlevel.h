#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace lx::cells {
class TWordBankCell;
}
namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::admin {

// "Afdrukken werkblad" by exercise: a worksheet of the word list of any exercise of any exercise
// folder.
class TSheetByTeacherOnLevelForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSheetByTeacherOnLevelForm(QWidget *parent = nullptr);
    ~TSheetByTeacherOnLevelForm() override;

    void btWerkbladClick();

    lx::cells::TWordBankCell *wcTitle = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QTableView *GroupsGrid = nullptr;  // exercise folders
    QTableView *DBGrid2 = nullptr;     // the folder's exercises
    QPushButton *btWerkblad = nullptr;
    QPushButton *CloseButton = nullptr;

    std::unique_ptr<lx::db::TTable> tbExerciseMaps;
    std::unique_ptr<lx::db::TTable> tbExercises;
    std::unique_ptr<lx::db::TTable> tbLists;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ExerciseChanged();

    lx::db::TTableModel *m_mapModel = nullptr;
    lx::db::TTableModel *m_exerciseModel = nullptr;
    bool m_shown = false;
};

} // namespace lx::admin
