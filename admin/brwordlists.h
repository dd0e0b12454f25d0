#pragma once

#include "admin/contentgrid.h"

class QMenu;
class QPlainTextEdit;

namespace lx::admin {

// "Woordenlijstmap '<name>'": the word lists and headings of one folder, their text edited in
// place.
class TBrWordListsForm : public TContentForm
{
    Q_OBJECT
public:
    TBrWordListsForm(int wordListMapNo, const QString &mapName, QWidget *parent = nullptr);
    ~TBrWordListsForm() override;

    void InsertRow(int kind); // a content::InsertKind

    QPlainTextEdit *memoLines = nullptr;
    QMenu *gridMenu = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void DeleteRow() override;

private:
    void RowChanged();
    void LinesEdited();

    int m_wordListMapNo;
    bool m_showingLines = false;
    bool m_shown = false;
};

} // namespace lx::admin
