#pragma once

#include "exercises/support/exerciseform.h"
#include "exercises/support/syllableclick.h"
#include "foundation/language/dice.h"

namespace lx::exercise {

// The form of the syllable-click exercises: the pupil sees or hears a word and clicks its
// syllables in order among cards that also carry syllables of other words of the list. A module
// builds its cards and says what differs: how a card shows its state, how the cards are dealt
// and how the next word comes on.
class TSyllableClickForm : public TExerciseForm
{
    Q_OBJECT
public:
    void btHelpExerciseClick();

    QString InstructionText() const override;
    QString CurrentItem() const override { return Word.Word; }

    int WordToWrite = 0;
    TSyllableClick Word;        // the current word: its split, the clicks, the trace
    QStringList AllSyllables;   // the syllables of every word of the list, duplicates kept
    QStringList CardSyllables;  // the syllables of the current card set
    QLabel *SelectedWordPanel = nullptr;

protected:
    // What differs in how the engine runs.
    struct TCardTraits
    {
        int cards = 10;
        int rewards = 9;
        void (*shuffle)(QStringList &) = nullptr;  // how a card set is shuffled
        int pauseBeforeScoring = 0;                 // ms a completed word stays before it is scored
        // The reward row is shown again after every click; otherwise only after a rewarded word.
        bool rewardsAfterEveryClick = false;
    };
    TSyllableClickForm(int moduleNo, const TCardTraits &cards, QWidget *parent);

    enum class CardLook {
        Plain,
        Right,  // clicked right
        Wrong,  // shown for a moment after a wrong click
    };
    virtual lx::cells::TWordBankCell *Card(int index) const = 0;
    virtual void ShowCard(lx::cells::TWordBankCell *card, CardLook look) = 0;
    // A card clicked right before, which no longer reacts.
    virtual bool ClickedRight(lx::cells::TWordBankCell * /*card*/) const { return false; }
    // "Zeg voor" points at the card.
    virtual void PointAt(lx::cells::TWordBankCell *card) = 0;
    // WordToWrite has moved on: the next word comes on.
    virtual void NextWord() = 0;

    // The white panel that shows the word when it is not heard.
    QLabel *MakeWordPanel(const QRect &bounds);
    QString SplitOf(const QString &word) const;
    // A word with more syllables than there are cards could never be completed: it is not offered.
    void KeepClickableWords();
    void StartFirstWord();
    // The word becomes the current one, with a new card set.
    void TakeWord(const QString &word);
    void ClickCard(lx::cells::TWordBankCell *card);

    void HelpExerciseClick() override { btHelpExerciseClick(); }
    int ResultItemCount() const override { return cDone; }

private:
    void FinishWord();

    TCardTraits FCards;
    TDice FDice;
};

} // namespace lx::exercise
