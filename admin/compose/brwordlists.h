#pragma once

#include "admin/widgets/folderitemsform.h"

class QPlainTextEdit;
class QPushButton;

namespace lx::admin {

// "Woordenlijstmap '<name>'": the word lists and headings of one folder, their text edited in
// place.
class TBrWordListsForm : public TFolderItemsForm
{
    Q_OBJECT
public:
    TBrWordListsForm(int wordListMapNo, const QString &mapName, QWidget *parent = nullptr);
    ~TBrWordListsForm() override;

    // Edits the current list in the word-list editor; OK stores it, any other close discards.
    void EditClick();

    QPlainTextEdit *memoLines = nullptr;
    QPushButton *btEditList = nullptr;  // "&Wijzig..."

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void DeleteRow() override;

private:
    void RowChanged();
    void LinesEdited();

    bool m_showingLines = false;
    QString m_shownLines; // the list's text as last shown from the row
    bool m_shown = false;
};

} // namespace lx::admin
