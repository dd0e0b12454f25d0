#pragma once

#include "admin/widgets/folderitemsform.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace lx::admin {

// "Oefeningenmap '<name>'": the exercises and headings of one folder. Each exercise joins a word
// list and an exercise screen; closing numbers the items and writes the folder's level-list
// template.
class TBrExercisesForm : public TFolderItemsForm
{
    Q_OBJECT
public:
    TBrExercisesForm(int exerciseMapNo, const QString &mapName, QWidget *parent = nullptr);
    ~TBrExercisesForm() override;

    void ChooseWordList();
    void ChoosePage();
    void NameAfterListAndPage();
    // "Zoek oefenpagina...": goes to the first item with this page number; false when none.
    bool FindPage(int page);

    QPushButton *btName = nullptr;
    QPlainTextEdit *memoWordList = nullptr;
    QToolButton *btWordList = nullptr;
    QLabel *imgPage = nullptr;
    QToolButton *btPage = nullptr;
    QCheckBox *cbUseVoice = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void DeleteRow() override;

private:
    void BuildForm();
    void RowChanged();
    void BeforePost(lx::db::TTable &exer);
    bool CanChoose();
    void AskPage();

    std::unique_ptr<lx::db::TTable> tbLists;
    std::unique_ptr<lx::db::TTable> tbPages;
    bool m_shown = false;
    bool m_renumbering = false;
};

// Exercise screens whose module can speak the items.
bool OffersVoice(int exercisePageNo);

} // namespace lx::admin
