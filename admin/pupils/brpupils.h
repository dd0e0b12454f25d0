#pragma once

#include "foundation/levels/levellist.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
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

// "Leerlingen": a pupil's row of PSettings — his exercise folder, his own level list (which
// exercises he does and which one is next) and his permissions.
class TBrPupilsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBrPupilsForm(QWidget *parent = nullptr);
    ~TBrPupilsForm() override;

    // Set by an opener that positions the form on a pupil itself.
    bool PupilGiven = false;
    // The stored ExerciseNo of the selected pupil when he became the selected pupil.
    int OldExerciseNo = 0;

    bool LocateGroup(int pupilMapNo);
    void SetPupilNo(int pupilNo);
    int PupilNo() const;

    void btPickExerciseClick();
    void lbClickCheck(int line);
    void lbClick(int line);
    void btSelectStartLevelClick();
    void AllOnClick();
    void AllOffClick();
    void btDeleteSettingsClick();
    void btCopyClick();
    void bbOefenenClick();
    void btGroupChangeClick();
    // The checks of both "&Afsluiten" buttons; true when the form may close.
    bool CloseChecks();

    bool CheckLevels();
    int GetSelCount() const;
    int FindSelectedStartLevel() const;
    int FindFirstSelectedLevel() const;
    void SelectExerciseInList();
    void MakeGrey();
    bool AllPupilFields() const;
    const lx::levels::LevelList &Levels() const { return m_levels; }

    QTableView *DBGrid1 = nullptr;
    QTableView *DBGrid2 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QLineEdit *ExerciseMapEdit = nullptr;
    QToolButton *btPickExercise = nullptr;
    QToolButton *btGroupChange = nullptr;
    QPushButton *bbOefenen = nullptr;
    TLevelListBox *lb = nullptr;
    lx::ui::THTMLabel *lbAllOn = nullptr;
    lx::ui::THTMLabel *lbAllOff = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *btSelectStartLevel = nullptr;
    QPushButton *btDeleteSettings = nullptr;
    QCheckBox *cbCanPrintpaper = nullptr;
    QCheckBox *cbCanCreateDisk = nullptr;
    QCheckBox *cbCanSeeProgress = nullptr;
    QPushButton *btCopy = nullptr;
    QPushButton *btHelp = nullptr;
    QPushButton *btClose = nullptr;
    QPushButton *btClose2 = nullptr;

    std::unique_ptr<lx::db::TTable> tbPupilMaps;
    std::unique_ptr<lx::db::TTable> tbPupils;
    std::unique_ptr<lx::db::TTable> tbPupilSettings;
    std::unique_ptr<lx::db::TTable> ExerciseMaps;
    std::unique_ptr<lx::db::TTable> tbExercises;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildForm();
    QWidget *BuildGeneralPage();
    QWidget *BuildOwnWorkPage();
    QWidget *BuildPractisePage();
    void OpenTables();
    void PupilChanged();
    void SettingsChanged();
    void ShowFinishedNotice();
    void ShowPermissions();
    void PermissionClicked(QCheckBox *box, const QString &field);
    void TryCloseFrom();
    bool HasSettings() const;
    int ExerciseNo() const;
    void EditRow();
    // EditRow for a new folder: a row another user holds is refused as nothing changed.
    void EditFolderRow();
    // Drops an edit not stored and shows the row as stored.
    void ShowStoredSettings();
    void StoreList();
    void PostPending();
    // Stores the edit with what goes with it (his results too, for another folder), whole or not at all.
    void StoreRow(bool withResults);
    void OnNewSettings(lx::db::TTable &settings);
    void BeforePostSettings(lx::db::TTable &settings);
    // Runs a handler of the level list with the refill switched off (and back to what it was
    // after); errors go to the error box.
    void WithoutRefill(const std::function<void()> &handler);

    lx::levels::LevelList m_levels;
    lx::db::TTableModel *m_mapModel = nullptr;
    lx::db::TTableModel *m_pupilModel = nullptr;
    // While set, a change of the settings row does not refill the level list: the handler
    // that changes it keeps the list on screen itself.
    bool m_refillOff = false;
    // The level list as stored when the form last read or stored it: a change is stored only over it.
    QString m_shownList;
    bool m_closeChecked = false;
};

} // namespace lx::admin
