#pragma once

#include "exercises/support/syllableclickform.h"

#include <array>

namespace lx::exercise {

// Syllable clicking: the pupil sees (or hears) a word and clicks its syllables in order among ten
// cards; the other cards carry syllables of other words of the list.
class TExercise_4Form : public TSyllableClickForm
{
    Q_OBJECT
public:
    static constexpr int kCards = 10;

    explicit TExercise_4Form(QWidget *parent = nullptr);

    void HotspotClick(lx::cells::TWordBankCell *card) { ClickCard(card); }

    std::array<lx::cells::TWordBankCell *, kCards> Cards{};

protected:
    lx::cells::TWordBankCell *Card(int index) const override { return Cards[index]; }
    void ShowCard(lx::cells::TWordBankCell *card, CardLook look) override;
    bool ClickedRight(lx::cells::TWordBankCell *card) const override;
    void PointAt(lx::cells::TWordBankCell *card) override;
    void NextWord() override;
    void PrepareFirstItem() override;
    QImage RewardPicture(bool coloured) const override;
    void FirstActivation() override;

private:
    void ClearCards();
    void FillCards();
};

} // namespace lx::exercise
