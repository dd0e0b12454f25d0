#pragma once

#include "utilities/care/caresection.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QPushButton;
class QTableView;
class QTextEdit;

namespace lx::db {
class TSession;
class TTable;
class TTableModel;
}

// "Halvet", the care overview: one pupil of the central register across the products installed
// beside it, a section each. It only reads; it remembers the last group and pupil shown.
class THalvetForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit THalvetForm(QWidget *parent = nullptr);
    ~THalvetForm() override;

    QTableView *DBGrid3 = nullptr; // groups
    QTableView *DBGrid4 = nullptr; // pupils
    QTextEdit *RichEdit1 = nullptr;
    QPushButton *btCopy = nullptr;
    QPushButton *CancelButton = nullptr;
    QAction *Sluiten1 = nullptr;
    QAction *Tormina31 = nullptr;
    QAction *Pelmo31 = nullptr;
    QAction *Lexvane31 = nullptr;
    QAction *Varnix31 = nullptr;

    lx::db::TTable &tbPupilMaps() { return *m_pupilMaps; }
    lx::db::TTable &tbPupils() { return *m_pupils; }

    // Builds the report for the group and pupil shown.
    void dsPupilsDataChange();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void WriteReportHeader();
    void WriteVarnixSection();
    void RichEdit1MouseUp();
    void btCopyClick();
    void StartProduct(const QString &program, const QStringList &arguments = {});
    void LoadLastPupil();
    void SaveLastPupil();
    QString ProgramPath(const QString &relative) const;

    std::unique_ptr<lx::db::TTable> m_pupilMaps;
    std::unique_ptr<lx::db::TTable> m_pupils;
    lx::db::TTableModel *m_groupsModel = nullptr;
    lx::db::TTableModel *m_pupilsModel = nullptr;
    std::unique_ptr<Care::TCareSection> m_tormina;
    std::unique_ptr<Care::TCareSection> m_pelmo;
    std::unique_ptr<Care::TCareSection> m_lexvane;
    int StoredPupilNo = 0;
    int StoredPupilMapNo = 0;
    bool m_shown = false;
    bool m_building = false;
};

// The five databases of the care overview, local or on the server.
void SetUpCareDatabases(const QString &mainDir, lx::db::TSession &session);
