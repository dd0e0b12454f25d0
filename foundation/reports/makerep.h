#pragma once

#include "foundation/reports/groupreport.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;
class QTextDocument;
class QTextEdit;
class TXStringList;

namespace lx::cells {
class TWordBankCell;
}
namespace lx::db {
class TTable;
class TTableModel;
}
namespace lx::printing {
class TMakeRTF;
}

// "Bladeren tekstverslag": the groups, and the text report of the chosen group, shown, printed
// and saved (the report travels as rich text through "report.tmp" in the program's temporary
// folder). Created without being shown, it mails the groups' due reports (SendDueReports).
class TMakeReportForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMakeReportForm(QWidget *owner = nullptr);
    ~TMakeReportForm() override;

    // Builds the report of the group under the cursor of tbPupilMaps into the report builder,
    // saves it as "report.tmp" and shows it in RichEdit1 (its rich-text source in HTML mode).
    void WriteGroupReport();
    // What WriteGroupReport reads of the tables for the group under the cursor.
    Reports::TGroupReport ReadGroup();
    // Mails the report of every group whose report is due and stamps the groups whose mail went
    // out. The first failure ends the pass and reaches the caller; a mail library that cannot be
    // loaded has shown its message and ends the pass with lx::ui::Abort.
    void SendDueReports();

    void PrintButtonClick();
    void BitBtn1Click();
    void CloseButtonClick();

    // The full path of "report.tmp".
    static QString ReportFileName();

    // Told the number of each group the pass visits (1 for the first), for a progress bar.
    std::function<void(int)> OnGroupVisited;

    bool HtmlMode = false;

    lx::cells::TWordBankCell *wcTitle = nullptr;
    QLabel *HTMLabel1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QTableView *DBGrid1 = nullptr;
    QTextEdit *RichEdit1 = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *CloseButton = nullptr;

    std::unique_ptr<lx::db::TTable> tbPupilMaps;
    std::unique_ptr<lx::db::TTable> tbPupils;
    std::unique_ptr<lx::db::TTable> tbPupilSettings;
    std::unique_ptr<lx::db::TTable> tbResults;
    std::unique_ptr<lx::db::TTable> tbExerciseMaps;
    lx::printing::TMakeRTF *MakeRTF = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void OpenTables();
    void GroupChanged();
    void ShowReport();
    void SelectCurrentGroupInGrid();
    Reports::TPupilReport ReadPupil();
    void StampGroup();

    lx::db::TTableModel *m_groupModel = nullptr;
    QTextDocument *m_shownDocument = nullptr;
    bool m_building = false;  // the pass builds the reports itself
    bool m_shownOnce = false;
};
