#pragma once

#include "admin/widgets/folderpicker.h"

class QPlainTextEdit;

namespace lx::admin {

// "Kiezen woordenlijst": a word-list folder and a list of it. OK on a heading moves on to the
// first list below it; a heading with no list below cannot be confirmed.
class TPickListForm : public TFolderPickerForm
{
    Q_OBJECT
public:
    explicit TPickListForm(QWidget *parent = nullptr);
    ~TPickListForm() override;

    void SetWordListMapNo(int wordListMapNo) { LocateMap(wordListMapNo); }
    int WordListMapNo() const { return MapNo(); }
    void SetWordListNo(int wordListNo) { LocateItem(wordListNo); }
    int WordListNo() const { return ItemNo(); }

    QTableView *grLists = nullptr;
    QPlainTextEdit *memoLines = nullptr;

private:
    void ItemChanged() override;
};

} // namespace lx::admin
