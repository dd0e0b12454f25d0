#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QToolButton;

namespace lx::db {
class TTable;
}

namespace lx::admin {

// "Oefeningen": the exercise screen of an exercise, chosen by its kind and then screen by screen.
class TPickPageForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPickPageForm(QWidget *parent = nullptr);
    ~TPickPageForm() override;

    // Goes to the screen with this number and selects its kind.
    void SetExercisePageNo(int exercisePageNo);
    // The current screen's number; 0 when the chosen kind has no screens.
    int ExercisePageNo() const;
    // Shows the screens of kind 0 to 3; the first becomes current.
    void SelectKind(int kind);

    QComboBox *cbType = nullptr;
    QLabel *lbName = nullptr;
    QLabel *imgPage = nullptr;
    QLabel *lbRemark = nullptr;
    QToolButton *btPrior = nullptr;
    QToolButton *btNext = nullptr;

    void accept() override;

private:
    void ShowPage();

    std::unique_ptr<lx::db::TTable> tbPages;
};

} // namespace lx::admin
