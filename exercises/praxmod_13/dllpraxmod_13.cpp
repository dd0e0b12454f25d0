/*
 * Builds the mouse-hole sorting screen on top of TSortingForm: twelve word boxes along the bottom
 * and three labelled holes. It also supplies the texts, reward picture and cell looks the base
 * form asks for. A box click goes to PickUp, and a hole click hands that hole's Tag to PutInChest;
 * the sorting itself is left to TSortingForm.
 */
#include "exercises/praxmod_13/dllpraxmod_13.h"

#include "exercises/support/rewardpictures.h"
#include "exercises/support/turnrules.h"
#include "foundation/cells/wordbankcell.h"

#include <QEvent>
#include <QLabel>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

constexpr lx::ui::TColor kWhite = 0x00FFFFFF;

// Box i sits at kBoxPlaces[i], and the order is not left to right: WordBox1 is at the left of the
// lower row and WordBox7 at the left of the upper row.
const QPoint kBoxPlaces[TExercise_13Form::kBoxes] = {{22, 540},  {154, 500}, {286, 500}, {418, 500},
                                                     {550, 540}, {550, 500}, {22, 500},  {154, 540},
                                                     {286, 540}, {418, 540}, {682, 499}, {682, 539}};

} // namespace

TExercise_13Form::TExercise_13Form(QWidget *parent)
    : TSortingForm(13, kBoxes, kHoles, parent)
{
    TextBalloon->setGeometry(537, 83, 311, 153);
    TransparentBitMap1->installEventFilter(this);

    for (int i = 0; i < kBoxes; ++i) {
        auto *box = MakeWordCell(u"WordBox%1"_s.arg(i + 1), i, QRect(kBoxPlaces[i], QSize(115, 33)));
        box->SetCellID(QString::number(i + 1));
        // Boxes 11 and 12 (indices 10 and 11), the column at x 682, get a white background.
        if (i >= 10)
            box->SetBackColor(kWhite);
        Boxes[i] = box;
    }
    QFont font(u"Arial"_s);
    font.setPixelSize(19);
    const QList<QRect> holes = pictures::MouseHoles();
    for (int i = 0; i < kHoles; ++i) {
        // Each hole's Tag is its 1-based number, which MouseClick passes to PutInChest and Chest()
        // maps back to Holes[chest - 1]; holes.value(i) gives an empty rect if MouseHoles returns
        // fewer than three.
        auto *hole = MakeChest(u"Mouse%1"_s.arg(i + 1), u"mouse%1"_s.arg(i + 1), i + 1, holes.value(i));
        hole->setFont(font);
        hole->SetFontColor(kWhite);  // light on the dark hole
        hole->SetTextAlign(lx::cells::taCenterCenter);
        hole->OnClick = [this](TWordBankCell *sender) { MouseClick(sender); };
        Holes[i] = hole;
    }
    // Raised last so the balloon stays above the boxes and holes created after it.
    TextBalloon->raise();
}

QString TExercise_13Form::InstructionText() const
{
    return u"Klik op vakje onderaan. Klik dan het goede gat."_s;
}

QString TExercise_13Form::WrongLine(const QString &word, int /*chest*/) const
{
    return report::Wrong(word);
}

QString TExercise_13Form::ClosingText() const
{
    return u"Je bent klaar met deze oefening."_s;
}

QImage TExercise_13Form::RewardPicture(bool coloured) const
{
    return pictures::Cup(coloured);
}

void TExercise_13Form::MouseClick(TWordBankCell *hole)
{
    PutInChest(hole->Tag());
}

void TExercise_13Form::ShowHeadings()
{
    // A fourth heading restarts the third section rather than naming a hole the scene lacks.
    for (int i = 0; i < kHoles; ++i) {
        const QString heading = Sorting.Heading(i + 1);
        // An empty heading leaves the hole's earlier text in place.
        if (!heading.isEmpty())
            Holes[i]->SetCellText(heading);
    }
}

void TExercise_13Form::ShowCellState(TWordBankCell *cell, CellState state)
{
    // A word put down right is read, no longer heard.
    if (state == CellState::Placed)
        cell->SetImageVisible(false);
}

bool TExercise_13Form::eventFilter(QObject *watched, QEvent *event)
{
    // A click released on the transparent bitmap closes the balloon, and the event still goes on
    // to the base filter.
    if (watched == TransparentBitMap1 && event->type() == QEvent::MouseButtonRelease)
        TextBalloon->hide();
    return TSortingForm::eventFilter(watched, event);
}

} // namespace lx::exercise
