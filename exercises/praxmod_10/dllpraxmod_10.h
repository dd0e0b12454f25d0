#pragma once

#include "exercises/support/syllableclickform.h"

#include <array>

namespace lx::exercise {

class TClickImage;

// Listening syllable cards: the pupil hears a word and clicks its syllables, in order, among
// twelve cards, each a small label under a picture; a click on the picture counts as one on its
// label. The run starts with a click on the balloon.
class TExercise_10Form : public TSyllableClickForm
{
    Q_OBJECT
public:
    static constexpr int kCards = 12;

    explicit TExercise_10Form(QWidget *parent = nullptr);

    // A click on a label cell or, through its Tag, on the picture above it.
    void CardClick(lx::cells::TWordBankCell *card) { ClickCard(card); }
    void PictureClick(int tag);

    std::array<lx::cells::TWordBankCell *, kCards> Cards{};  // label cells, CellID "1" … "12"
    std::array<TClickImage *, kCards> Pictures{};            // Tag = the card's number

protected:
    lx::cells::TWordBankCell *Card(int index) const override { return Cards[index]; }
    void ShowCard(lx::cells::TWordBankCell *card, CardLook look) override;
    void PointAt(lx::cells::TWordBankCell *card) override;
    void NextWord() override;
    void PrepareFirstItem() override;
    void StartRun() override;
    QImage RewardPicture(bool coloured) const override;

private:
    void FillCards();
};

} // namespace lx::exercise
