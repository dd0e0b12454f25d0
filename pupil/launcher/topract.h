#pragma once

#include <QDialog>
#include <QPoint>

#include <memory>

class QLabel;
class QProgressBar;
class QTableView;

namespace lx::cells {
class TWordBankCell;
}
namespace lx::db {
class TRowsWithKeyIn;
class TTable;
class TTableModel;
}
namespace lx::exercise {
class TClickImage;
}

namespace lx::pupil {

// "Naar oefenen": the pupil picks his group and his name and practises; one click on "Oefenen."
// runs one exercise turn in the module of his current exercise and then advances him or lets
// him repeat.
class TMainFormLXNETPupil : public QDialog
{
    Q_OBJECT
public:
    explicit TMainFormLXNETPupil(QWidget *parent = nullptr);
    ~TMainFormLXNETPupil() override;

    void btOKClick();
    void btOpenGroupClick();
    void btToTeacherAppClick();
    void cellTitleClick();
    void cellProgressClick();
    void cellSheetClick();
    void btMakeHomeworkDiskClick();
    void ShowInfoBalloon(const QString &text);
    void HideInfoBalloon();
    void ShowStartHint();
    void EnableButtons(bool on);
    // The exercise after this one in the pupil's level list as stored now; -1 when none.
    int FindNextLevel(int exerciseNo);
    // Makes the pupil with this number current, when he is listed in the current group.
    bool SelectPupil(int pupilNo);
    int CurrentPupilNo() const;

    lx::cells::TWordBankCell *cellTitle = nullptr;
    QTableView *DBGrid1 = nullptr;
    lx::cells::TWordBankCell *WordBankCell2 = nullptr;  // "Kies een groep."
    lx::cells::TWordBankCell *btOK = nullptr;
    lx::cells::TWordBankCell *cellSheet = nullptr;  // "Druk een werkblad af."
    lx::cells::TWordBankCell *btHomeWorkDisk = nullptr; // "Maak je usb-stick klaar."
    lx::cells::TWordBankCell *cellProgress = nullptr;  // "Hoe ver ben je al?"
    lx::cells::TWordBankCell *cellStop = nullptr;
    lx::cells::TWordBankCell *InfoCell = nullptr;
    lx::exercise::TClickImage *btToTeacherApp = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label4 = nullptr;
    QProgressBar *pb = nullptr;  // shown while the due reports are mailed at close

    std::unique_ptr<lx::db::TTable> tbPupilMaps;
    std::unique_ptr<lx::db::TTable> tbPupils;
    std::unique_ptr<lx::db::TTable> tbPupilSettings;
    std::unique_ptr<lx::db::TTable> tbTempPupilSettings;
    std::unique_ptr<lx::db::TTable> tbExercises;
    std::unique_ptr<lx::db::TTable> tbResults;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Every way out (close, Escape) ends here: the post-office pass runs once, and the teacher
    // program starts only after it.
    void done(int result) override;

private:
    void BuildControls();
    void OpenTables();
    void FormActivate();
    void SetGroupFilter(int pupilMapNo);
    void PupilChanged();
    void ApplyPupilFilter();
    // The newest Results row of the pupil: its ResultNo, or 0 when he has none.
    int NewestResultNo(int pupilNo);
    void JudgeTurn(int pupilNo, int exercisePageNo, int resultNoBefore, int exerciseNo);
    // Puts the pupil's settings row in edit for his advance; false when it stays held elsewhere
    // and the pupil gives up trying.
    bool EditSettingsForAdvance();
    // Stores the pupil's advance to level next (-1: the program is done); false, after telling
    // him, when it could not be stored.
    bool StoreAdvance(int next);
    // False, after telling the pupil, when this account may not store a turn's results.
    bool ResultsCanBeStored();
    // The current exercise has no module yet: the pupil's next level becomes current (stored)
    // and the exercise cursor stands on it. False, after telling the pupil, when none is left.
    bool PassOverUnfinished(int &exerciseNo);

    lx::db::TTableModel *m_pupilModel = nullptr;
    lx::db::TRowsWithKeyIn *m_pupilProxy = nullptr;
    QPoint m_balloonHome;
    bool m_firstActivation = true;
    QString m_teacherPassword;
    int m_lastPupilNo = -1;
    bool m_closing = false;
    bool m_startTeacherProgram = false;
};

// The teacher password of the central register's "options.ini" ([options] "p").
QString TeacherPassword(const QString &mainDir);

} // namespace lx::pupil
