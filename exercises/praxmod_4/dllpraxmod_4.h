#pragma once

#include "exercises/support/exerciseform.h"
#include "exercises/support/syllableclick.h"
#include "foundation/language/dice.h"

#include <array>

namespace lx::exercise {

// Syllable clicking: the pupil sees (or hears) a word and clicks its syllables in order among ten
// cards; the other cards carry syllables of other words of the list.
class TExercise_4Form : public TExerciseForm
{
    Q_OBJECT
public:
    static constexpr int kCards = 10;

    explicit TExercise_4Form(QWidget *parent = nullptr);

    void HotspotClick(lx::cells::TWordBankCell *card);
    void btHelpExerciseClick();

    QString InstructionText() const override;
    QString CurrentItem() const override;

    int WordToWrite = 0;
    TSyllableClick Word;          // the current word: its split, the clicks, the trace
    QStringList AllSyllables;     // the syllables of every word of the list, duplicates kept
    QStringList CardSyllables;    // the syllables of the current card set
    std::array<lx::cells::TWordBankCell *, kCards> Cards{};
    QLabel *SelectedWordPanel = nullptr;

protected:
    void PrepareFirstItem() override;
    void HelpExerciseClick() override { btHelpExerciseClick(); }
    int ResultItemCount() const override { return cDone; }
    QImage RewardPicture(bool coloured) const override;
    void FirstActivation() override;

private:
    QString SplitOf(const QString &word) const;
    void NewCardSet();
    void ClearCards();
    void FillCards();
    void FinishWord();
    void NextWord();

    TDice FDice;
    bool FBusy = false;  // a word is being finished or a hint blinks: clicks wait
};

} // namespace lx::exercise
