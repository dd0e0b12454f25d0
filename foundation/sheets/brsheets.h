#pragma once

#include "foundation/sheets/worksheet.h"

#include <QDialog>
#include <QList>
#include <QString>

class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace lx::cells {
class TWordBankCell;
}
namespace lx::printing {
class TPrintPage;
}
namespace lx::ui {
class TStringGrid;
}

// "Werkbladen": a word list turned into a paper worksheet of one of five kinds, shown as a page
// and printed with the panel printer. The caller writes the list's text to "sheet.txt" in the
// program's temporary folder before creating the form, and removes it afterwards.
class TBrSheetsForm : public QDialog
{
    Q_OBJECT
public:
    // Reads the words of "sheet.txt"; throws lx::ui::UserError when it cannot be read.
    explicit TBrSheetsForm(QWidget *owner = nullptr);
    ~TBrSheetsForm() override;

    // The full path of "sheet.txt" in the program's temporary folder.
    static QString SheetFileName();
    // Where the footer's school name comes from: lx.ini [school] name of the program folder.
    static QString SchoolName();

    // Set before showing: the pupil's full name, or empty.
    QString SheetTitle;
    // True once a sheet went to the printer.
    bool Printed = false;

    // Builds the sheet of the kind (0 to 4) anew, with a new random order.
    void MakeSheet(int kind);
    void PrintButtonClick();
    const lx::sheets::TWorksheet &Sheet() const { return m_sheet; }
    lx::ui::TStringGrid *GridNamed(const QString &name) const;

    lx::cells::TWordBankCell *WordBankCell1 = nullptr;
    lx::cells::TWordBankCell *WordBankCell2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QListWidget *lbSheets = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *lbToelichting = nullptr;
    QStackedWidget *NotebookSheets = nullptr;
    QList<QFrame *> pnSheet;       // pnSheet1 .. pnSheet5
    QList<QLabel *> HeaderLabels;  // one a sheet, filled when printing
    QList<QLabel *> FooterLabels;  // one a sheet: title and school
    QPushButton *PrintButton = nullptr;
    QPushButton *CloseButton = nullptr;
    lx::printing::TPrintPage *PrintPage = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void BuildSheetPanel(int kind);
    void KindChosen(int kind);
    void ShowSheet(int kind);

    lx::sheets::TWorksheet m_sheet;
    bool m_opened = false;
};
