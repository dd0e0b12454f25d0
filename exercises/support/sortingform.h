#pragma once

#include "exercises/support/exerciseform.h"
#include "exercises/support/sorting.h"

namespace lx::exercise {

// The form of the sorting exercises: word cells along the bottom, one chest (or hole) per section
// of the list. The pupil picks up a word and puts it down in the chest of its section; "Zeg voor"
// blinks the right chest. A module builds its scene and says what differs: the headings, the
// look of a cell, its report line for a wrong chest and its closing text.
class TSortingForm : public TExerciseForm
{
    Q_OBJECT
public:
    int GetItemCount() const override;
    // The click on a word cell (index = Tag - 1): the pupil picks it up.
    void PickUp(lx::cells::TWordBankCell *cell);
    // The click on chest 1 … Chests() while a word is held.
    void PutInChest(int chest);
    void btHelpExerciseClick();
    // The word of the cell (index = Tag - 1) was placed in its chest.
    bool Placed(int index) const;

    QString CurrentItem() const override;

    TSorting Sorting;
    QStringList CellWords;  // the word on each cell, index = Tag - 1
    int SelectedCell = -1;  // the cell picked up (index), or -1

protected:
    // `cells` word cells, as many as there are rewards in the row, and `chests` sections.
    TSortingForm(int moduleNo, int cells, int chests, QWidget *parent);

    enum class CellState {
        Offered,   // on its place, waiting
        PickedUp,
        Placed,
    };
    // The module's scene.
    virtual lx::cells::TWordBankCell *WordCell(int index) const = 0;
    virtual lx::cells::TWordBankCell *Chest(int chest) const = 0;
    // What the module shows beyond the shared look of a cell in this state.
    virtual void ShowCellState(lx::cells::TWordBankCell * /*cell*/, CellState /*state*/) {}
    virtual void ShowHeadings() = 0;
    virtual QString OpeningText() const = 0;
    // The report line of a word put in the wrong chest.
    virtual QString WrongLine(const QString &word, int chest) const = 0;
    virtual QString ClosingText() const = 0;
    // "Zeg voor" before a word is picked up; nothing is said when empty.
    virtual QString PickUpFirstText() const { return {}; }

    // A word cell on its place, hidden until the words are dealt; a click picks it up.
    lx::cells::TWordBankCell *MakeWordCell(const QString &name, int index, const QRect &bounds);
    // A chest: a transparent cell whose frame shows only while a hint points at it.
    lx::cells::TWordBankCell *MakeChest(const QString &name, const QString &cellId, int chest, const QRect &bounds);

    void PrepareFirstItem() override;
    void HelpExerciseClick() override { btHelpExerciseClick(); }

private:
    void DealWords();

    int FCells;
    QList<bool> FPlaced;
};

} // namespace lx::exercise
