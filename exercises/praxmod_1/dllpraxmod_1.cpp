/*
 * Builds the two-chest sorting screen: ten word cells in two rows, two chests, and a caption laid
 * over each chest that shows one of the two headings. A click on a chest or on its caption goes to
 * KistClick, which passes the chest number to the base class's PutInChest. TSortingForm runs the
 * turns and calls the overrides here for the balloon texts, the headings, the cell looks and the
 * reward picture.
 */
#include "exercises/praxmod_1/dllpraxmod_1.h"

#include "exercises/support/scenepictures.h"
#include "exercises/support/turnrules.h"
#include "foundation/cells/wordbankcell.h"

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

constexpr lx::ui::TColor kCellColour = 13761250;
constexpr lx::ui::TColor kWhite = 0x00FFFFFF;

// Ten cell positions: four on the row at y 470 and six on the row at y 566. The constructor gives
// each cell a size of 112 by 31.
const QPoint kCellPlaces[TExercise_1Form::kCells] = {{23, 470}, {163, 470}, {303, 470}, {443, 470}, {55, 566},
                                                     {189, 566}, {323, 566}, {457, 566}, {591, 566}, {717, 566}};

// Makes a white caption with centred 29-pixel Arial text and an open-hand cursor. The tag passed
// in is what sets one caption apart from the other.
TWordBankCell *makeCaption(QWidget *parent, const QString &name, int tag, const QRect &bounds)
{
    auto *caption = new TWordBankCell(parent);
    caption->setObjectName(name);
    caption->SetTag(tag);
    caption->setGeometry(bounds);
    caption->SetBackColor(kWhite);
    caption->SetTextAlign(lx::cells::taCenterCenter);
    QFont font(u"Arial"_s);
    font.setPixelSize(29);
    caption->setFont(font);
    caption->setCursor(Qt::OpenHandCursor);
    return caption;
}

} // namespace

TExercise_1Form::TExercise_1Form(QWidget *parent)
    : TSortingForm(1, kCells, 2, parent)
{
    TextBalloon->setGeometry(553, 104, 311, 153);

    // The word cells come before the chests, which carry the tags 1 and 2 too.
    for (int i = 0; i < kCells; ++i)
        WordCells[i] = MakeWordCell(u"WordCell%1"_s.arg(i + 1), i, QRect(kCellPlaces[i], QSize(112, 31)));
    Kist1 = MakeChest(u"Kist1"_s, u"1"_s, 1, QRect(190, 240, 153, 145));
    Kist2 = MakeChest(u"Kist2"_s, u"2"_s, 2, QRect(402, 99, 151, 166));
    // The captions carry tags 21 and 22 and sit inside their chests' rectangles. For example,
    // Panel10 at (197, 251) lies within Kist1's 190..343 by 240..385, so each caption covers its
    // chest.
    Panel10 = makeCaption(this, u"Panel10"_s, 21, QRect(197, 251, 132, 54));
    Panel11 = makeCaption(this, u"Panel11"_s, 22, QRect(410, 126, 132, 54));
    // The chest and its caption share one handler, so a click on either counts as a choice of the
    // same chest.
    Kist1->OnClick = Panel10->OnClick = [this](TWordBankCell *) { KistClick(1); };
    Kist2->OnClick = Panel11->OnClick = [this](TWordBankCell *) { KistClick(2); };
    for (auto *caption : {Panel10, Panel11}) {
        // The cursor over a caption shows a closed hand while a word is picked up (SelectedCell of
        // 0 or more) and an open hand otherwise.
        caption->OnMouseMove = [this](TWordBankCell *sender, Qt::KeyboardModifiers, int, int) {
            sender->setCursor(SelectedCell >= 0 ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        };
    }
    // The captions are created after the balloon, so the balloon is raised again to stay on top of
    // them.
    TextBalloon->raise();
}

QString TExercise_1Form::InstructionText() const
{
    return u"Klik op een woord en kies dan de goede eekhoorn."_s;
}

QString TExercise_1Form::OpeningText() const
{
    return u"Dag "_s + FirstName + u".\n"_s + InstructionText();
}

// Only the chosen chest matters: the report line names that chest's heading, whichever word was
// dropped.
QString TExercise_1Form::WrongLine(const QString & /*word*/, int chest) const
{
    return report::Wrong(Sorting.Heading(chest));
}

QString TExercise_1Form::ClosingText() const
{
    return u"Je bent klaar met deze oefening, "_s + FirstName + u"."_s;
}

QString TExercise_1Form::PickUpFirstText() const
{
    return u"\n\nKlik eerst op een woord."_s;
}

QImage TExercise_1Form::RewardPicture(bool coloured) const
{
    return pictures::Nut(coloured);
}

void TExercise_1Form::ShowHeadings()
{
    Panel10->SetCellText(Sorting.Heading(1));
    Panel11->SetCellText(Sorting.Heading(2));
}

// Offered restores the cell's colour and cursor, PickedUp only repaints, and Placed leaves the
// cell as it is.
void TExercise_1Form::ShowCellState(TWordBankCell *cell, CellState state)
{
    switch (state) {
    case CellState::Offered:
        cell->SetBackColor(kCellColour);
        cell->setCursor(Qt::OpenHandCursor);
        break;
    case CellState::PickedUp:
        cell->repaint();
        break;
    case CellState::Placed:
        break;
    }
}

} // namespace lx::exercise
