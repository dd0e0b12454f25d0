#pragma once

#include "exercises/support/exerciseform.h"
#include "exercises/support/syllableclick.h"
#include "foundation/language/dice.h"

#include <array>

namespace lx::exercise {

class TClickImage;

// Listening syllable cards: the pupil hears a word and clicks its syllables, in order, among
// twelve cards, each a small label under a picture; a click on the picture counts as one on its
// label. The run starts with a click on the balloon.
class TExercise_10Form : public TExerciseForm
{
    Q_OBJECT
public:
    static constexpr int kCards = 12;

    explicit TExercise_10Form(QWidget *parent = nullptr);

    // A click on a label cell or, through its Tag, on the picture above it.
    void CardClick(lx::cells::TWordBankCell *card);
    void PictureClick(int tag);
    void btHelpExerciseClick();

    QString InstructionText() const override;
    QString CurrentItem() const override;

    int WordToWrite = 0;
    TSyllableClick Word;        // the current word: its split, the clicks, the trace
    QStringList AllSyllables;   // the syllables of every word of the list, duplicates kept
    QStringList CardSyllables;  // the syllables of the current card set
    std::array<lx::cells::TWordBankCell *, kCards> Cards{};  // label cells, CellID "1" … "12"
    std::array<TClickImage *, kCards> Pictures{};            // Tag = the card's number
    QLabel *SelectedWordPanel = nullptr;

protected:
    void PrepareFirstItem() override;
    void StartRun() override;
    void HelpExerciseClick() override { btHelpExerciseClick(); }
    int ResultItemCount() const override { return cDone; }
    QImage RewardPicture(bool coloured) const override;

private:
    QString SplitOf(const QString &word) const;
    void NewCardSet();
    void FillCards();
    void FinishWord();
    void NextWord();

    TDice FDice;
    bool FBusy = false;  // a card flashes or a word is finished: clicks wait
};

} // namespace lx::exercise
