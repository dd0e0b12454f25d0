#pragma once

#include "exercises/support/exerciseform.h"
#include "foundation/language/dice.h"

#include <QLabel>

#include <array>
#include <functional>

class QTableWidget;

namespace lx::exercise {

// A word on the school board; a click makes it the current word.
class TBoardLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TBoardLabel(QWidget *parent = nullptr) : QLabel(parent) {}
    int Tag = 0;
    std::function<void(TBoardLabel *)> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The phoneme grid: up to 14 words stand on the board; for the current word a grid shows its
// letter units with one of them replaced by "." and the pupil types the missing unit, round
// after round, each round hiding another unit.
class TExercise_5Form : public TExerciseForm
{
    Q_OBJECT
public:
    explicit TExercise_5Form(QWidget *parent = nullptr);

    void LabelClick(TBoardLabel *label);
    void btHelpExerciseClick();
    // The form's key handler: one typed character (8 = backspace).
    void FormKeyPress(QChar key);

    int WordToWrite = -1;
    int CurrentRow = 0;
    int cMistakes = 0;
    std::array<int, 14> cTries{};
    TDice FonemDice;

    std::array<TBoardLabel *, 14> Labels{};
    std::array<lx::cells::TWordBankCell *, 14> MarkCells{};
    std::array<QLabel *, 14> Pencils{};
    QTableWidget *StringGrid1 = nullptr;

    QString InstructionText() const override;
    QString CurrentItem() const override;

protected:
    void PrepareFirstItem() override;
    void StartRun() override;
    void HelpExerciseClick() override { btHelpExerciseClick(); }
    void TypedKey(QChar key) override { FormKeyPress(key); }

private:
    void PrepareLabels();
    void SetSchoolBoardText();
    void SetUpGrid();
    void FillGrid(int round);
    int GetNextWord() const;
    void SetUpNextWord();
    QString CurrentUnit() const;
    QString CellText() const;
    void SetCellText(const QString &text);
    void JudgeCell();
    void FinishWord();
    void WrongAnswer();
    void ShowMark(int index, bool right);
    int RowCount() const;
    QStringList Units() const;
    // The columns the grid may hide: the letter units, or every unit of a word without one.
    QList<int> HideableColumns() const;
};

} // namespace lx::exercise
