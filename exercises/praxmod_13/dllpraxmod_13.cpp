#include "exercises/praxmod_13/dllpraxmod_13.h"

#include "exercises/support/rewardpictures.h"
#include "exercises/support/scenepictures.h"
#include "exercises/support/turnrules.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/language/dice.h"

#include <QEvent>
#include <QLabel>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

constexpr lx::ui::TColor kBoxColour = 13761250;
constexpr lx::ui::TColor kHoleFrame = 16753994;
constexpr lx::ui::TColor kYellow = 0x0000FFFF;
constexpr lx::ui::TColor kLime = 0x0000FF00;
constexpr lx::ui::TColor kWhite = 0x00FFFFFF;

const QPoint kBoxPlaces[TExercise_13Form::kBoxes] = {{22, 540},  {154, 500}, {286, 500}, {418, 500},
                                                     {550, 540}, {550, 500}, {22, 500},  {154, 540},
                                                     {286, 540}, {418, 540}, {682, 499}, {682, 539}};
const QRect kHoleBounds[TExercise_13Form::kHoles] = {{525, 143, 129, 113}, {219, 99, 127, 122}, {300, 196, 127, 113}};

} // namespace

TExercise_13Form::TExercise_13Form(QWidget *parent)
    : TExerciseForm(13,
                    TModuleTraits{.typing = false, .rewardCount = 12, .rewardFirst = {12, 629},
                                  .rewardSize = {78, 65}, .rewardStep = 80},
                    parent)
{
    WordBankCell2->setGeometry(9, 709, 100, 49);
    btHelpExercise->setGeometry(114, 709, 100, 49);
    btHelp->setGeometry(219, 709, 100, 49);
    btRepeat->setGeometry(324, 709, 100, 49);
    TextBalloon->setGeometry(537, 83, 311, 153);
    TransparentBitMap1->setGeometry(860, 300, 160, 260);
    TransparentBitMap1->installEventFilter(this);

    QFont font(u"Arial"_s);
    font.setPixelSize(19);
    for (int i = 0; i < kBoxes; ++i) {
        auto *box = new TWordBankCell(this);
        box->setObjectName(u"WordBox%1"_s.arg(i + 1));
        box->SetCellID(QString::number(i + 1));
        box->SetTag(i + 1);
        box->setGeometry(QRect(kBoxPlaces[i], QSize(115, 33)));
        box->SetBackColor(i >= 10 ? kWhite : kBoxColour);
        box->SetLineColor(0);
        box->setFont(font);
        box->SetTextAlign(lx::cells::taCenterLeft);
        box->SetCellTextHMarge(25);
        box->SetPicture(pictures::Speaker());
        box->SetImageAlign(lx::cells::iaCenterLeft);
        box->SetImageHMarge(3);
        box->setCursor(Qt::OpenHandCursor);
        box->OnClick = [this](TWordBankCell *sender) { HotSpotClick(sender); };
        box->hide();
        Boxes[i] = box;
    }
    for (int i = 0; i < kHoles; ++i) {
        auto *hole = new TWordBankCell(this);
        hole->setObjectName(u"Mouse%1"_s.arg(i + 1));
        hole->SetCellID(u"mouse%1"_s.arg(i + 1));
        hole->SetTag(i + 1);
        hole->setGeometry(kHoleBounds[i]);
        hole->SetTransparentBackColor(true);
        hole->SetLineColor(kHoleFrame);
        hole->SetLineWidth(4);
        hole->SetLineStyle(lx::cells::psClear);
        hole->setFont(font);
        hole->SetTextAlign(lx::cells::taCenterCenter);
        hole->setCursor(Qt::OpenHandCursor);
        hole->OnClick = [this](TWordBankCell *sender) { MouseClick(sender); };
        Holes[i] = hole;
    }
    setCursor(Qt::OpenHandCursor);
    TextBalloon->raise();
}

QString TExercise_13Form::InstructionText() const
{
    return u"Klik op vakje onderaan. Klik dan het goede gat."_s;
}

QString TExercise_13Form::CurrentItem() const
{
    return SelectedCell >= 0 ? CellWords.value(SelectedCell) : QString();
}

QImage TExercise_13Form::RewardPicture(bool coloured) const
{
    return pictures::Cup(coloured);
}

int TExercise_13Form::GetItemCount() const
{
    return qMin(kBoxes, static_cast<int>(Sorting.Offered().size()));
}

void TExercise_13Form::PrepareFirstItem()
{
    // A fourth heading restarts the third section rather than naming a hole the scene lacks.
    Sorting.Build(WordList);
    for (int i = 0; i < kHoles; ++i) {
        const QString heading = Sorting.Heading(i + 1);
        if (!heading.isEmpty())
            Holes[i]->SetCellText(heading);
    }
    Sorting.ResetCounters(kBoxes);
    FillBoxes();
    TextBalloon->SetCellText(InstructionText());
    if (GetItemCount() == 0)
        return;  // the first activation tells the pupil
    // No start click: the boxes can be picked up from the first moment.
    HasStarted = true;
    for (auto *button : {btHelpExercise, btHelp, btRepeat})
        button->setEnabled(true);
}

void TExercise_13Form::FirstActivation()
{
    TExerciseForm::FirstActivation();
    if (GetItemCount() == 0)
        NoItemsToPractise();
}

bool TExercise_13Form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TransparentBitMap1 && event->type() == QEvent::MouseButtonRelease)
        TextBalloon->hide();
    return TExerciseForm::eventFilter(watched, event);
}

void TExercise_13Form::FillBoxes()
{
    const QStringList offered = Sorting.Offered();
    CellWords.clear();
    FPlaced = QList<bool>(kBoxes, false);
    TDice dice;
    if (!offered.isEmpty())
        dice.SetRange(0, static_cast<int>(offered.size()) - 1);
    for (int i = 0; i < kBoxes; ++i) {
        TWordBankCell *box = Boxes[i];
        if (i >= offered.size()) {
            box->hide();
            continue;
        }
        const QString word = offered.at(dice.GetRandom());
        box->SetCellText(word);
        box->SetTextVisible(!UseVoice);
        box->SetImageVisible(UseVoice);
        box->show();
        CellWords.append(word);
    }
}

bool TExercise_13Form::Placed(int index) const
{
    return index >= 0 && index < FPlaced.size() && FPlaced.at(index);
}

void TExercise_13Form::HotSpotClick(TWordBankCell *box)
{
    TextBalloon->hide();
    const int index = box->Tag() - 1;
    if (!HasStarted || FBusy || ResultsWritten || SelectedCell >= 0 || index < 0 || index >= CellWords.size()
        || Placed(index))
        return;
    SelectedCell = index;
    box->SetBackColor(kYellow);
    box->setCursor(Qt::ClosedHandCursor);
    setCursor(Qt::ClosedHandCursor);
    ReportList.append(report::Item(CellWords.at(index)));
    Speak(CellWords.at(index));
}

void TExercise_13Form::MouseClick(TWordBankCell *hole)
{
    if (SelectedCell < 0 || FBusy || ResultsWritten)
        return;
    const QString word = CellWords.at(SelectedCell);
    TWordBankCell *box = Boxes[SelectedCell];
    switch (Sorting.Place(SelectedCell, word, hole->Tag())) {
    case TSorting::Placing::NoChest:
        return;
    case TSorting::Placing::Right: {
        FBusy = true;
        if (Sorting.FirstTry(SelectedCell)) {
            ++cCorrect;
            RewardRightItem();
        }
        // The line of a word placed right names the word, as the two-chest sorting writes it.
        ReportList.append(sortreport::Placed(word, FirstName, Sorting.HelpCounts.at(SelectedCell)));
        ++cDone;
        box->SetTextVisible(true);
        box->SetImageVisible(false);
        box->SetBackColor(kLime);
        box->setCursor(Qt::OpenHandCursor);
        setCursor(Qt::OpenHandCursor);
        FPlaced[SelectedCell] = true;
        SelectedCell = -1;
        FBusy = false;
        if (cDone == GetItemCount()) {
            EndRun(u"Je bent klaar met deze oefening."_s);
            return;
        }
        break;
    }
    case TSorting::Placing::Wrong:
        ReportList.append(report::Wrong(word));
        break;
    }
    if (cCorrect % 12 == 0)
        ShowRewards();
}

void TExercise_13Form::btHelpExerciseClick()
{
    if (FBusy || ResultsWritten || SelectedCell < 0)
        return;
    const int hole = Sorting.Hint(SelectedCell, CellWords.at(SelectedCell));
    if (hole < 1 || hole > kHoles)
        return;
    TWordBankCell *target = Holes[hole - 1];
    FBusy = true;
    for (int i = 0; i < 3; ++i) {
        target->SetLineStyle(lx::cells::psSolid);
        target->repaint();
        Pause(350);
        target->SetLineStyle(lx::cells::psClear);
        target->repaint();
        Pause(300);
    }
    FBusy = false;
}

} // namespace lx::exercise
