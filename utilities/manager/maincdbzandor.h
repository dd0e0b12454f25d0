#pragma once

#include "platform/db/table.h"

#include <QMainWindow>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace lx::cells {
class TWordBankCell;
}

namespace Zandor {

class TDBGrid;
class TDBEdit;
class TDBValueCombo;
class TDBLookupCombo;

// The central register manager's one window: groups with their report settings, pupils with
// their personal data, a pupil's activity log, and the two options of the pupil programs.
class TMainCDBZANDOR : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainCDBZANDOR(QWidget *parent = nullptr);
    ~TMainCDBZANDOR() override;

    // Handlers, as the buttons, tabs and menu call them.
    void TabClick(lx::cells::TWordBankCell *cell);
    void BitBtn1Click();       // "Nieuwe groep"
    void btDeleteClick();      // "Verwijder groep"
    void btUpClick();
    void btDownClick();
    void BitBtn2Click();       // "Importeren"
    void btNewPupilClick();    // "Nieuwe leerling"
    void btDeletePupilClick(); // "Verwijder leerling"
    void dbcbGroupCloseUp();
    void lbDetailsGroupsClick();
    void lbDetailsPupilsClick();
    void btHelpClick();
    void Image1Click();
    void Info1Click();
    // Posts the pending group and pupil edits; when that fails, the teacher is told why and
    // chooses to close without them (true) or to stay (false).
    bool StorePendingEdits();
    void CloseButtonClick();
    void Afsluiten1Click();

    // The tables, for the import and for tests.
    lx::db::TTable *tbPupilMaps = nullptr;
    lx::db::TTable *tbPupilMaps2 = nullptr;
    lx::db::TTable *tbPupils = nullptr;
    lx::db::TTable *tbLog = nullptr;

    int CurrentPage() const;
    bool NewPupilsEntered = false;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void BuildForm();
    QWidget *BuildGroupsPage();
    QVBoxLayout *GroupAndPupilGrids(QWidget *page, const QString &groupsName, const QString &pupilsName, int width);
    QWidget *BuildPupilsPage();
    QWidget *BuildLogPage();
    QWidget *BuildMorePage();
    void OpenTables();
    void ShowPage(int page);
    void NotebookPageChanged(int page);
    void PostPending();
    void MoveGroup(bool down);
    void tbPupilMapsNewRecord(lx::db::TTable &t);
    void tbPupilsNewRecord(lx::db::TTable &t);
    bool ConfirmGroupDelete();
    void tbPupilMapsBeforeDelete(lx::db::TTable &t);
    void tbPupilsBeforeDelete(lx::db::TTable &t);
    void dsPupilMapsDataChange();
    void dsPupilsDataChange();
    void SlidePanel(QFrame *panel, QLabel *link, bool &flag, int waitMs);
    void ShowPanelState(QFrame *panel, QLabel *link, bool open);
    void ReadPupilOptions();
    void WritePupilOptions();

    std::unique_ptr<lx::db::TTable> m_pupilMaps;
    std::unique_ptr<lx::db::TTable> m_pupilMaps2;
    std::unique_ptr<lx::db::TTable> m_pupils;
    std::unique_ptr<lx::db::TTable> m_log;

    lx::cells::TWordBankCell *TabGroups = nullptr;
    lx::cells::TWordBankCell *TabPupils = nullptr;
    lx::cells::TWordBankCell *WordBankCell3 = nullptr;
    lx::cells::TWordBankCell *WordBankCell4 = nullptr;
    lx::cells::TWordBankCell *CurrentTab = nullptr;
    QStackedWidget *Notebook = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *Panel4 = nullptr;
    QLabel *lbDetailsGroups = nullptr;
    QLabel *lbDetailsPupils = nullptr;
    QPushButton *btDelete = nullptr;
    QPushButton *btDeletePupil = nullptr;
    TDBLookupCombo *dbcbGroup = nullptr;
    QLineEdit *edPassword = nullptr;
    QCheckBox *cbCanAbort = nullptr;

    bool m_pupilDeleteAsks = true;
    bool m_optionsRead = false;
    bool m_destroyed = false;
    // The stored teacher password; the edit shows a mask for it until the teacher types.
    QString m_storedPassword;
    bool m_passwordTyped = false;
    bool m_shownCanAbort = false; // as stored when the options were read
};

} // namespace Zandor
