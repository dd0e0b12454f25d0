#pragma once

#include <QDialog>

#include <memory>

class QPlainTextEdit;
class QTableView;

namespace lx::db {
class TTable;
class TTableModel;
}

namespace lx::admin {

// "Kiezen woordenlijst": a word-list folder and a list of it. OK on a heading moves on to the
// first list below it; a heading with no list below cannot be confirmed.
class TPickListForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPickListForm(QWidget *parent = nullptr);
    ~TPickListForm() override;

    void SetWordListMapNo(int wordListMapNo);
    int WordListMapNo() const;
    void SetWordListNo(int wordListNo);
    int WordListNo() const;

    QTableView *grMaps = nullptr;
    QTableView *grLists = nullptr;
    QPlainTextEdit *memoLines = nullptr;

    void done(int result) override;

private:
    void ListChanged();
    bool MoveToItem();

    std::unique_ptr<lx::db::TTable> tbMaps;
    std::unique_ptr<lx::db::TTable> tbLists;
};

} // namespace lx::admin
