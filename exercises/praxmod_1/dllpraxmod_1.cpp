#include "exercises/praxmod_1/dllpraxmod_1.h"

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
constexpr lx::ui::TColor kWhite = 0x00FFFFFF;

const QPoint kCellPlaces[TExercise_1Form::kCells] = {{23, 470}, {163, 470}, {303, 470}, {443, 470}, {55, 566},
                                                     {189, 566}, {323, 566}, {457, 566}, {591, 566}, {717, 566}};

TWordBankCell *makeChest(QWidget *parent, const QString &name, int number, const QRect &bounds)
{
    auto *chest = new TWordBankCell(parent);
    chest->setObjectName(name);
    chest->SetCellID(QString::number(number));
    chest->SetTag(number);
    chest->setGeometry(bounds);
    chest->SetTransparentBackColor(true);
    chest->SetLineColor(kChestFrame);
    chest->SetLineWidth(4);
    chest->SetLineStyle(lx::cells::psClear);
    chest->setCursor(Qt::OpenHandCursor);
    return chest;
}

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
    : TExerciseForm(1,
                    TModuleTraits{.typing = false, .rewardCount = 10, .rewardFirst = {12, 629},
                                  .rewardSize = {78, 65}, .rewardStep = 80},
                    parent)
{
    WordBankCell2->setGeometry(9, 709, 100, 49);
    btHelpExercise->setGeometry(115, 709, 100, 49);
    btHelp->setGeometry(218, 709, 100, 49);
    btRepeat->setGeometry(324, 709, 100, 49);
    TextBalloon->setGeometry(553, 104, 311, 153);
    TransparentBitMap1->setGeometry(860, 300, 160, 260);

    // The word cells come before the chests, which carry the tags 1 and 2 too.
    QFont cellFont(u"Arial"_s);
    cellFont.setPixelSize(19);
    for (int i = 0; i < kCells; ++i) {
        auto *cell = new TWordBankCell(this);
        cell->setObjectName(u"WordCell%1"_s.arg(i + 1));
        cell->SetTag(i + 1);
        cell->setGeometry(QRect(kCellPlaces[i], QSize(112, 31)));
        cell->SetBackColor(kCellColour);
        cell->SetLineColor(0);
        cell->setFont(cellFont);
        cell->SetTextAlign(lx::cells::taCenterLeft);
        cell->SetCellTextHMarge(25);
        cell->SetPicture(pictures::Speaker());
        cell->SetImageAlign(lx::cells::iaCenterLeft);
        cell->SetImageHMarge(3);
        cell->setCursor(Qt::OpenHandCursor);
        cell->OnClick = [this](TWordBankCell *sender) { PanelClick(sender); };
        cell->hide();
        WordCells[i] = cell;
    }
    Kist1 = makeChest(this, u"Kist1"_s, 1, QRect(190, 240, 153, 145));
    Kist2 = makeChest(this, u"Kist2"_s, 2, QRect(402, 99, 151, 166));
    Panel10 = makeCaption(this, u"Panel10"_s, 21, QRect(197, 251, 132, 54));
    Panel11 = makeCaption(this, u"Panel11"_s, 22, QRect(410, 126, 132, 54));
    Kist1->OnClick = Panel10->OnClick = [this](TWordBankCell *) { KistClick(1); };
    Kist2->OnClick = Panel11->OnClick = [this](TWordBankCell *) { KistClick(2); };
    for (auto *caption : {Panel10, Panel11}) {
        caption->OnMouseMove = [this](TWordBankCell *sender, Qt::KeyboardModifiers, int, int) {
            sender->setCursor(SelectedCell >= 0 ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        };
    }
    setCursor(Qt::OpenHandCursor);
    TextBalloon->raise();
}

QString TExercise_1Form::InstructionText() const
{
    return u"Klik op een woord en kies dan de goede eekhoorn."_s;
}

QString TExercise_1Form::CurrentItem() const
{
    return SelectedCell >= 0 ? CellWords.value(SelectedCell) : QString();
}

QImage TExercise_1Form::RewardPicture(bool coloured) const
{
    return pictures::Nut(coloured);
}

int TExercise_1Form::GetItemCount() const
{
    return qMin(kCells, static_cast<int>(Sorting.Offered().size()));
}

void TExercise_1Form::PrepareFirstItem()
{
    Sorting.Build(WordList);
    Panel10->SetCellText(Sorting.Heading(1));
    Panel11->SetCellText(Sorting.Heading(2));
    Sorting.ResetCounters(kCells);
    FillWordCells();
    TextBalloon->SetCellText(u"Dag "_s + FirstName + u".\n"_s + InstructionText());
    if (GetItemCount() == 0)
        return;  // the first activation tells the pupil
    // No start click: the words can be picked up from the first moment.
    HasStarted = true;
    for (auto *button : {btHelpExercise, btHelp, btRepeat})
        button->setEnabled(true);
}

void TExercise_1Form::FirstActivation()
{
    TExerciseForm::FirstActivation();
    if (GetItemCount() == 0)
        NoItemsToPractise();
}

void TExercise_1Form::FillWordCells()
{
    const QStringList offered = Sorting.Offered();
    CellWords.clear();
    FPlaced = QList<bool>(kCells, false);
    TDice dice;
    if (!offered.isEmpty())
        dice.SetRange(0, static_cast<int>(offered.size()) - 1);
    for (int i = 0; i < kCells; ++i) {
        TWordBankCell *cell = WordCells[i];
        if (i >= offered.size()) {
            cell->hide();
            continue;
        }
        const QString word = offered.at(dice.GetRandom());
        cell->SetCellText(word);
        cell->SetTextVisible(!UseVoice);
        cell->SetImageVisible(UseVoice);
        cell->SetBackColor(kCellColour);
        cell->setCursor(Qt::OpenHandCursor);
        cell->show();
        CellWords.append(word);
    }
}

bool TExercise_1Form::Placed(int index) const
{
    return index >= 0 && index < FPlaced.size() && FPlaced.at(index);
}

void TExercise_1Form::PanelClick(TWordBankCell *cell)
{
    TextBalloon->hide();
    const int index = cell->Tag() - 1;
    if (!HasStarted || FBusy || ResultsWritten || SelectedCell >= 0 || index < 0 || index >= CellWords.size()
        || Placed(index))
        return;
    SelectedCell = index;
    cell->SetBackColor(kYellow);
    cell->repaint();
    cell->setCursor(Qt::ClosedHandCursor);
    setCursor(Qt::ClosedHandCursor);
    ReportList.append(report::Item(CellWords.at(index)));
    Speak(CellWords.at(index));
}

void TExercise_1Form::KistClick(int chest)
{
    if (SelectedCell < 0 || FBusy || ResultsWritten)
        return;
    const QString word = CellWords.at(SelectedCell);
    TWordBankCell *cell = WordCells[SelectedCell];
    switch (Sorting.Place(SelectedCell, word, chest)) {
    case TSorting::Placing::NoChest:
        return;
    case TSorting::Placing::Right: {
        FBusy = true;
        if (Sorting.FirstTry(SelectedCell)) {
            ++cCorrect;
            RewardRightItem();
        }
        ReportList.append(sortreport::Placed(word, FirstName, Sorting.HelpCounts.at(SelectedCell)));
        ++cDone;
        cell->SetCellText(word);
        cell->SetTextVisible(true);
        cell->SetBackColor(kLime);
        cell->setCursor(Qt::OpenHandCursor);
        setCursor(Qt::OpenHandCursor);
        FPlaced[SelectedCell] = true;
        SelectedCell = -1;
        FBusy = false;
        if (cDone == GetItemCount()) {
            EndRun(u"Je bent klaar met deze oefening, "_s + FirstName + u"."_s);
            return;
        }
        break;
    }
    case TSorting::Placing::Wrong:
        ReportList.append(report::Wrong(Sorting.Heading(chest)));
        break;
    }
    if (cCorrect % 10 == 0)
        ShowRewards();
}

void TExercise_1Form::btHelpExerciseClick()
{
    if (FBusy || ResultsWritten)
        return;
    if (SelectedCell < 0) {
        TalkBalloon(u"\n\nKlik eerst op een woord."_s, false);
        return;
    }
    const int chest = Sorting.Hint(SelectedCell, CellWords.at(SelectedCell));
    if (chest == 0)
        return;
    TWordBankCell *target = chest == 1 ? Kist1 : Kist2;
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
