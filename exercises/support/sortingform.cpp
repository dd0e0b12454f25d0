/*
 * Runs the shared flow of the sorting forms: PrepareFirstItem builds the sorting, lets the module
 * show its headings, resets the counters and deals offered words onto the module's cells. A click
 * on a cell picks its word up into SelectedCell; a chest click judges it through TSorting::Place,
 * where a right chest marks the cell placed and may end the run and a wrong one adds a report
 * line. CellWords, FPlaced and the counters are all indexed by Tag - 1. FBusy and ResultsWritten
 * block input while a reward runs or after the results are written.
 */
#include "exercises/support/sortingform.h"

#include "exercises/support/scenepictures.h"
#include "exercises/support/turnrules.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/language/dice.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

constexpr lx::ui::TColor kCellColour = 13761250;
constexpr lx::ui::TColor kChestFrame = 16753994;
constexpr lx::ui::TColor kYellow = 0x0000FFFF;
constexpr lx::ui::TColor kLime = 0x0000FF00;

} // namespace

TSortingForm::TSortingForm(int moduleNo, int cells, int chests, QWidget *parent)
    : TExerciseForm(moduleNo, ClickingModuleTraits(cells), parent)
    , Sorting(chests)
    , FCells(cells)
{
    PutButtonsInBottomRow();
    TransparentBitMap1->setGeometry(860, 300, 160, 260);
    setCursor(Qt::OpenHandCursor);
}

TWordBankCell *TSortingForm::MakeWordCell(const QString &name, int index, const QRect &bounds)
{
    QFont font(u"Arial"_s);
    font.setPixelSize(19);
    auto *cell = new TWordBankCell(this);
    cell->setObjectName(name);
    // The tag is one-based so PickUp can recover the index as Tag - 1.
    cell->SetTag(index + 1);
    cell->setGeometry(bounds);
    cell->SetBackColor(kCellColour);
    cell->SetLineColor(0);
    cell->setFont(font);
    cell->SetTextAlign(lx::cells::taCenterLeft);
    cell->SetCellTextHMarge(25);
    // The speaker picture is what the pupil sees when UseVoice hides the text.
    cell->SetPicture(pictures::Speaker());
    cell->SetImageAlign(lx::cells::iaCenterLeft);
    cell->SetImageHMarge(3);
    cell->setCursor(Qt::OpenHandCursor);
    cell->OnClick = [this](TWordBankCell *sender) { PickUp(sender); };
    // Stays hidden until DealWords puts a word on it.
    cell->hide();
    return cell;
}

TWordBankCell *TSortingForm::MakeChest(const QString &name, const QString &cellId, int chest, const QRect &bounds)
{
    auto *cell = new TWordBankCell(this);
    cell->setObjectName(name);
    cell->SetCellID(cellId);
    cell->SetTag(chest);
    cell->setGeometry(bounds);
    cell->SetTransparentBackColor(true);
    cell->SetLineColor(kChestFrame);
    cell->SetLineWidth(4);
    cell->SetLineStyle(lx::cells::psClear);
    cell->setCursor(Qt::OpenHandCursor);
    return cell;
}

QString TSortingForm::CurrentItem() const
{
    // An index beyond CellWords gives an empty string through value().
    return SelectedCell >= 0 ? CellWords.value(SelectedCell) : QString();
}

int TSortingForm::GetItemCount() const
{
    // Equals the number of cells DealWords shows: with 5 cells and 7 offered words it is 5, with
    // 12 cells it is 7.
    return qMin(FCells, static_cast<int>(Sorting.Offered().size()));
}

void TSortingForm::PrepareFirstItem()
{
    // Build must come first so the module's ShowHeadings can read Sorting.Heading.
    Sorting.Build(WordList);
    ShowHeadings();
    Sorting.ResetCounters(FCells);
    DealWords();
    TextBalloon->SetCellText(OpeningText());
    // With no items HasStarted stays false, so PickUp rejects every click.
    if (GetItemCount() == 0)
        return;  // the first activation tells the pupil
    // No start click: the words can be picked up from the first moment.
    HasStarted = true;
    for (auto *button : {btHelpExercise, btHelp, btRepeat})
        button->setEnabled(true);
}

void TSortingForm::DealWords()
{
    const QStringList offered = Sorting.Offered();
    CellWords.clear();
    FPlaced = QList<bool>(FCells, false);
    TDice dice;
    // The range is set only for a non-empty list; with an empty one no cell is shown, so GetRandom
    // is never called.
    if (!offered.isEmpty())
        dice.SetRange(0, static_cast<int>(offered.size()) - 1);
    for (int i = 0; i < FCells; ++i) {
        TWordBankCell *cell = WordCell(i);
        if (i >= offered.size()) {
            cell->hide();
            continue;
        }
        const QString word = offered.at(dice.GetRandom());
        cell->SetCellText(word);
        // In voice mode the text is hidden behind the speaker; it becomes visible once the word is
        // placed.
        cell->SetTextVisible(!UseVoice);
        cell->SetImageVisible(UseVoice);
        ShowCellState(cell, CellState::Offered);
        cell->show();
        // Grows only for shown cells, so its size equals GetItemCount.
        CellWords.append(word);
    }
}

bool TSortingForm::Placed(int index) const
{
    return index >= 0 && index < FPlaced.size() && FPlaced.at(index);
}

void TSortingForm::PickUp(TWordBankCell *cell)
{
    // The balloon goes on every click, even one that is then rejected.
    TextBalloon->hide();
    const int index = cell->Tag() - 1;
    // Only one word can be held at a time, and a placed cell cannot be picked up again.
    if (!HasStarted || FBusy || ResultsWritten || SelectedCell >= 0 || index < 0 || index >= CellWords.size()
        || Placed(index))
        return;
    SelectedCell = index;
    cell->SetBackColor(kYellow);
    ShowCellState(cell, CellState::PickedUp);
    cell->setCursor(Qt::ClosedHandCursor);
    setCursor(Qt::ClosedHandCursor);
    // The item line is written at pick-up, before any wrong or placed lines for the same word.
    ReportList.append(report::Item(CellWords.at(index)));
    Speak(CellWords.at(index));
}

void TSortingForm::PutInChest(int chest)
{
    if (SelectedCell < 0 || FBusy || ResultsWritten)
        return;
    const QString word = CellWords.at(SelectedCell);
    TWordBankCell *cell = WordCell(SelectedCell);
    // On NoChest nothing changes and the word stays held.
    switch (Sorting.Place(SelectedCell, word, chest)) {
    case TSorting::Placing::NoChest:
        return;
    case TSorting::Placing::Right: {
        // Blocks clicks while the reward runs.
        FBusy = true;
        // Counted as correct only when the word had neither a wrong chest nor a hint.
        if (Sorting.FirstTry(SelectedCell)) {
            ++cCorrect;
            RewardRightItem();
        }
        ReportList.append(sortreport::Placed(word, FirstName, Sorting.HelpCounts.at(SelectedCell)));
        ++cDone;
        cell->SetTextVisible(true);
        ShowCellState(cell, CellState::Placed);
        cell->SetBackColor(kLime);
        cell->setCursor(Qt::OpenHandCursor);
        setCursor(Qt::OpenHandCursor);
        FPlaced[SelectedCell] = true;
        // Releasing the word lets the next cell be picked up.
        SelectedCell = -1;
        FBusy = false;
        // With 5 cells the fifth right placing ends the run; returning here skips the reward-row
        // check.
        if (cDone == GetItemCount()) {
            EndRun(ClosingText());
            return;
        }
        break;
    }
    case TSorting::Placing::Wrong:
        // Place has already counted the miss; the word stays held so the pupil can try another
        // chest.
        ReportList.append(WrongLine(word, chest));
        break;
    }
    if (RewardRowFull())
        ShowRewards();
}

void TSortingForm::btHelpExerciseClick()
{
    if (FBusy || ResultsWritten)
        return;
    // With nothing held there is no chest to point at, so the module may say its own text instead.
    if (SelectedCell < 0) {
        const QString text = PickUpFirstText();
        if (!text.isEmpty())
            TalkBalloon(text, false);
        return;
    }
    // Hint counts the help before the chest is known to be in range.
    const int chest = Sorting.Hint(SelectedCell, CellWords.at(SelectedCell));
    // Keeps Chest() within 1 … Chests().
    if (chest < 1 || chest > Sorting.Chests())
        return;
    BlinkFrame(Chest(chest));
}

} // namespace lx::exercise
