#pragma once

#include "exercises/support/sortingform.h"

#include <array>

namespace lx::exercise {

// Mouse-hole sorting: the word list is divided into three sections by bracketed headings; the
// pupil clicks a word box at the bottom, then the mouse hole labelled with the word's heading.
class TExercise_13Form : public TSortingForm
{
    Q_OBJECT
public:
    static constexpr int kBoxes = 12;
    static constexpr int kHoles = 3;

    explicit TExercise_13Form(QWidget *parent = nullptr);

    void HotSpotClick(lx::cells::TWordBankCell *box) { PickUp(box); }
    void MouseClick(lx::cells::TWordBankCell *hole);

    QString InstructionText() const override;

    std::array<lx::cells::TWordBankCell *, kBoxes> Boxes{};
    std::array<lx::cells::TWordBankCell *, kHoles> Holes{};  // CellID "mouse1" … "mouse3"

protected:
    lx::cells::TWordBankCell *WordCell(int index) const override { return Boxes[index]; }
    lx::cells::TWordBankCell *Chest(int chest) const override { return Holes[chest - 1]; }
    void ShowCellState(lx::cells::TWordBankCell *cell, CellState state) override;
    void ShowHeadings() override;
    QString OpeningText() const override { return InstructionText(); }
    QString WrongLine(const QString &word, int chest) const override;
    QString ClosingText() const override;
    QImage RewardPicture(bool coloured) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace lx::exercise
