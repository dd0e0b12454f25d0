#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lx::db {
class TTableHold;
}
namespace Assistant {
struct TLostRows;
}

// "Lexvane Assistent": trims the results, then repairs and compacts the product database. It
// holds the lock table "gp" while it runs, so no teacher program takes it meanwhile, and refuses
// to work while one runs, whether that one came before or after the window opened. It reads no
// table before the work has repaired it: "gp" is held by its lock alone, and the syllables are
// read once the tables are repaired. With the
// argument "stil" it works at once and ends by itself.
class TLXAssistemForm : public QDialog
{
    Q_OBJECT
public:
    // `arguments` are the program's arguments after its own name.
    explicit TLXAssistemForm(const QStringList &arguments, QWidget *parent = nullptr);
    ~TLXAssistemForm() override;

    // 0 when the work ran (or was not asked for), also when a damaged table was repaired with
    // every row proved saved; 1 when it was refused or failed under "stil"; 2 when it ran under
    // "stil" but a damaged table lost rows, or may have, or could not be repaired at all, in this
    // run or in an earlier one that was cut off before it told so.
    int ExitCode() const { return m_exitCode; }

    QCheckBox *cbResizeResults = nullptr;
    QLineEdit *edMaxResults = nullptr;
    QPushButton *btStart = nullptr;
    QPushButton *btStop = nullptr;
    QLabel *lbStatus = nullptr;
    QProgressBar *ProgressGauge = nullptr;

public slots:
    void btStartClick();
    void btStopClick();
    void cbResizeResultsClick();
    void WMRunSilent();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void FormCreate();
    void FormDestroy();
    bool Silent() const;
    void SetStatus(const QString &text);
    // Tells which tables were found damaged, by this run or by an earlier one cut off before it
    // told them, what rows they lost and where their damaged files are kept; once told in full,
    // later runs no longer name them.
    void ReportLostRows(const QList<Assistant::TLostRows> &lost);
    // Shows why the work cannot run or stopped; under "stil" the program ends instead.
    void Refuse(std::exception_ptr error);
    // The hold on "gp" for the work, without reading its file (which the work repairs);
    // ErrorCodes::TableInUse while a teacher program is open.
    std::unique_ptr<lx::db::TTableHold> TakeWorkHold();

    QStringList m_arguments;
    std::unique_ptr<lx::db::TTableHold> tbGP; // "gp" held shared while the window is open
    bool m_working = false;
    int m_exitCode = 0;
};
