#pragma once

#include "foundation/levels/levellist.h"

#include <QDialog>
#include <QList>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace lx::db {
class TTable;
class TTableModel;
}
namespace lx::ui {
class THTMLabel;
}

namespace lx::admin {

class TLevelListBox;

// "Leerlingen" for several pupils at once: the marked pupils of one group, an exercise folder, its
// level list with ticks and a start level. Only collects the choice; the opener writes it.
class TPickListGroupForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPickListGroupForm(QWidget *parent = nullptr);
    ~TPickListGroupForm() override;

    // The group whose pupils are shown; set by the opener before showing.
    void SetPupilMapNo(int pupilMapNo);

    // The marked pupils' numbers, in the grid's row order.
    QList<int> MarkedPupilNos() const;
    const lx::levels::LevelList &Levels() const { return m_levels; }
    QStringList LevelLines() const { return m_levels.Lines(); }

    void UpdateSelectedCount();
    void BitBtn2Click();
    void SpeedButton1Click();
    void lbClickCheck(int line);
    void lbClick(int line);
    void AllOnClick();
    void AllOffClick();
    // The checks of OK; true when the form may close.
    bool FormCloseQuery();

    int StartExerciseNo = 0;
    int ExerciseMapNo = 0;

    QTableView *grPupils = nullptr;
    QLabel *lbCountSelected = nullptr;
    QLineEdit *edWordListMap = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    TLevelListBox *lb = nullptr;
    lx::ui::THTMLabel *lbAllOn = nullptr;
    lx::ui::THTMLabel *lbAllOff = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

    std::unique_ptr<lx::db::TTable> tbPupils;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildForm();
    void SelectStartLevel();
    bool CheckLevels();
    void ShowChecks();

    lx::levels::LevelList m_levels;
    lx::db::TTableModel *m_pupilModel = nullptr;
    int m_pupilMapNo = 0;
};

} // namespace lx::admin
