#pragma once

#include "exercises/support/sortingform.h"

#include <array>

namespace lx::exercise {

// Two-chest sorting: the word list is divided into two sections by bracketed headings; the pupil
// clicks a word, then the squirrel (chest) whose heading it belongs to.
class TExercise_1Form : public TSortingForm
{
    Q_OBJECT
public:
    static constexpr int kCells = 10;

    explicit TExercise_1Form(QWidget *parent = nullptr);

    void PanelClick(lx::cells::TWordBankCell *cell) { PickUp(cell); }
    // chest 1 or 2: a click on a squirrel or on its caption
    void KistClick(int chest) { PutInChest(chest); }

    QString InstructionText() const override;

    std::array<lx::cells::TWordBankCell *, kCells> WordCells{};
    lx::cells::TWordBankCell *Kist1 = nullptr;
    lx::cells::TWordBankCell *Kist2 = nullptr;
    lx::cells::TWordBankCell *Panel10 = nullptr;
    lx::cells::TWordBankCell *Panel11 = nullptr;

protected:
    lx::cells::TWordBankCell *WordCell(int index) const override { return WordCells[index]; }
    lx::cells::TWordBankCell *Chest(int chest) const override { return chest == 1 ? Kist1 : Kist2; }
    void ShowCellState(lx::cells::TWordBankCell *cell, CellState state) override;
    void ShowHeadings() override;
    QString OpeningText() const override;
    QString WrongLine(const QString &word, int chest) const override;
    QString ClosingText() const override;
    QString PickUpFirstText() const override;
    QImage RewardPicture(bool coloured) const override;
};

} // namespace lx::exercise
