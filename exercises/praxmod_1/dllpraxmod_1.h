#pragma once

#include "exercises/support/exerciseform.h"
#include "exercises/support/sorting.h"

#include <array>

namespace lx::exercise {

// Two-chest sorting: the word list is divided into two sections by bracketed headings; the pupil
// clicks a word, then the squirrel (chest) whose heading it belongs to.
class TExercise_1Form : public TExerciseForm
{
    Q_OBJECT
public:
    static constexpr int kCells = 10;

    explicit TExercise_1Form(QWidget *parent = nullptr);

    int GetItemCount() const override;
    void PanelClick(lx::cells::TWordBankCell *cell);
    // chest 1 or 2: a click on a squirrel or on its caption
    void KistClick(int chest);
    void btHelpExerciseClick();
    // The word of the cell (index = Tag - 1) was placed in its chest.
    bool Placed(int index) const;

    QString InstructionText() const override;
    QString CurrentItem() const override;

    TSorting Sorting{2};
    QStringList CellWords;      // the word on each cell, index = Tag - 1
    int SelectedCell = -1;      // the cell picked up (index), or -1
    std::array<lx::cells::TWordBankCell *, kCells> WordCells{};
    lx::cells::TWordBankCell *Kist1 = nullptr;
    lx::cells::TWordBankCell *Kist2 = nullptr;
    lx::cells::TWordBankCell *Panel10 = nullptr;
    lx::cells::TWordBankCell *Panel11 = nullptr;

protected:
    void PrepareFirstItem() override;
    void HelpExerciseClick() override { btHelpExerciseClick(); }
    QImage RewardPicture(bool coloured) const override;
    void FirstActivation() override;

private:
    void FillWordCells();

    QList<bool> FPlaced;
    bool FBusy = false;  // a reward or a hint runs: clicks wait
};

} // namespace lx::exercise
