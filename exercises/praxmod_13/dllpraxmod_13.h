#pragma once

#include "exercises/support/exerciseform.h"
#include "exercises/support/sorting.h"

#include <array>

namespace lx::exercise {

// Mouse-hole sorting: the word list is divided into three sections by bracketed headings; the
// pupil clicks a word box at the bottom, then the mouse hole labelled with the word's heading.
class TExercise_13Form : public TExerciseForm
{
    Q_OBJECT
public:
    static constexpr int kBoxes = 12;
    static constexpr int kHoles = 3;

    explicit TExercise_13Form(QWidget *parent = nullptr);

    int GetItemCount() const override;
    void HotSpotClick(lx::cells::TWordBankCell *box);
    void MouseClick(lx::cells::TWordBankCell *hole);
    void btHelpExerciseClick();
    // The word of the box (index = Tag - 1) was placed in its hole.
    bool Placed(int index) const;

    QString InstructionText() const override;
    QString CurrentItem() const override;

    TSorting Sorting{kHoles};
    QStringList CellWords;  // the word on each box, index = Tag - 1
    int SelectedCell = -1;  // the box picked up (index), or -1
    std::array<lx::cells::TWordBankCell *, kBoxes> Boxes{};
    std::array<lx::cells::TWordBankCell *, kHoles> Holes{};  // CellID "mouse1" … "mouse3"

protected:
    void PrepareFirstItem() override;
    void HelpExerciseClick() override { btHelpExerciseClick(); }
    QImage RewardPicture(bool coloured) const override;
    void FirstActivation() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillBoxes();

    QList<bool> FPlaced;
    bool FBusy = false;  // a reward or a hint runs: clicks wait
};

} // namespace lx::exercise
