/*
 * Builds the syllable-card screen on top of TSyllableClickForm: ten framed cards spread over the
 * scene and a panel that shows the word when voice is off. The base form supplies the syllables in
 * CardSyllables and the word in Word. This form fills the cards, paints them plain, right or
 * wrong, and uses each card's Tag as the mark of a right click. PrepareFirstItem starts the first
 * word without a start click, and NextWord clears and refills the cards for each word after it.
 */
#include "exercises/praxmod_4/dllpraxmod_4.h"

#include "exercises/support/pictures.h"
#include "exercises/support/scenepictures.h"
#include "exercises/support/turnrules.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/misc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

constexpr lx::ui::TColor kCardFrame = 16753994;
constexpr lx::ui::TColor kGreen = 0x00008000;
constexpr lx::ui::TColor kRed = 0x000000FF;
constexpr lx::ui::TColor kBlack = 0x00000000;

// The cards differ in size; card i takes kCardBounds[i].
const QRect kCardBounds[TExercise_4Form::kCards] = {
    {66, 105, 111, 114}, {249, 103, 121, 112}, {424, 95, 133, 117}, {594, 121, 119, 113},
    {90, 266, 137, 117}, {277, 253, 240, 145}, {115, 431, 131, 95}, {573, 266, 132, 130},
    {324, 439, 131, 95}, {560, 434, 131, 95}};

void setCardFont(TWordBankCell *card, int points, bool bold, lx::ui::TColor colour)
{
    QFont font(u"Arial"_s);
    font.setPointSize(points);
    font.setBold(bold);
    card->setFont(font);
    card->SetFontColor(colour);
}

} // namespace

TExercise_4Form::TExercise_4Form(QWidget *parent)
    : TSyllableClickForm(4, TCardTraits{.cards = kCards, .rewards = 9, .shuffle = &Misc::RandomizeList}, parent)
{
    TextBalloon->setGeometry(496, 48, 311, 153);

    for (int i = 0; i < kCards; ++i) {
        auto *card = new TWordBankCell(this);
        card->setObjectName(u"cellSyllable%1"_s.arg(i + 1));
        card->SetCellID(QString::number(i + 1));
        card->setGeometry(kCardBounds[i]);
        card->SetTransparentBackColor(true);
        card->SetLineColor(kCardFrame);
        card->SetTextAlign(lx::cells::taCenterCenter);
        // Every card carries the tick picture from the start; only SetImageVisible decides whether
        // it shows.
        card->SetPicture(pictures::Tick());
        card->SetImageAlign(lx::cells::iaTopRight);
        card->SetImageHMarge(6);
        card->SetImageVMarge(16);
        card->setCursor(Qt::PointingHandCursor);
        card->OnClick = [this](TWordBankCell *sender) { HotspotClick(sender); };
        Cards[i] = card;
    }
    // Cleared once here so the cards start blank, unframed and with Tag 0.
    ClearCards();
    SelectedWordPanel = MakeWordPanel(QRect(175, 565, 576, 48));
    TextBalloon->raise();
}

QImage TExercise_4Form::RewardPicture(bool coloured) const
{
    return pictures::Flag(coloured);
}

void TExercise_4Form::PrepareFirstItem()
{
    KeepClickableWords();
    // No start click: the balloon shows the instruction until it or a card is clicked.
    TextBalloon->SetCellText(InstructionText());
    if (GetItemCount() == 0)
        return;  // the first activation tells the pupil
    HasStarted = true;
    for (auto *button : {btHelpExercise, btHelp, btRepeat})
        button->setEnabled(true);
    // The word panel appears only without voice; with voice the word is spoken instead.
    SelectedWordPanel->setVisible(!UseVoice);
    StartFirstWord();
    ClearCards();
    FillCards();
    if (!UseVoice)
        SelectedWordPanel->setText(Word.Word);
    ReportList.append(report::Item(Word.Word));
}

// Speaking belongs to the first activation only: a return from the continue arrow or another
// popup activates the form again and must not say the word once more.
void TExercise_4Form::FirstActivation()
{
    TSyllableClickForm::FirstActivation();
    repaint();
    Speak(Word.Word);
}

void TExercise_4Form::ClearCards()
{
    for (TWordBankCell *card : Cards) {
        card->SetLineStyle(lx::cells::psClear);
        card->SetTag(0);
        card->SetImageVisible(false);
        card->SetCellText(QString());
        setCardFont(card, 18, false, kBlack);
        card->SetLineWidth(2);
    }
}

void TExercise_4Form::FillCards()
{
    for (int i = 0; i < kCards; ++i) {
        // Cards past the syllable count are hidden; with 6 syllables, cards 1 to 6 show and 7 to
        // 10 are hidden.
        Cards[i]->setVisible(i < CardSyllables.size());
        if (i < CardSyllables.size())
            Cards[i]->SetCellText(CardSyllables.at(i));
    }
}

// A card clicked right keeps its tick and its green letters; its Tag remembers it.
void TExercise_4Form::ShowCard(TWordBankCell *card, CardLook look)
{
    switch (look) {
    // Plain and Wrong change only the font colour; only Right sets Tag 1, shows the tick and
    // switches to 26-point bold.
    case CardLook::Plain:
        card->SetFontColor(kBlack);
        break;
    case CardLook::Right:
        card->SetTag(1);
        card->SetImageVisible(true);
        setCardFont(card, 26, true, kGreen);
        break;
    case CardLook::Wrong:
        card->SetFontColor(kRed);
        break;
    }
}

bool TExercise_4Form::ClickedRight(TWordBankCell *card) const
{
    // ClearCards resets Tag to 0, so a card counts as clicked right only until the cards are
    // cleared for the next word.
    return card->Tag() == 1;
}

void TExercise_4Form::PointAt(TWordBankCell *card)
{
    // The tick is shown on the card as well as its frame being blinked.
    card->SetImageVisible(true);
    BlinkFrame(card);
}

void TExercise_4Form::NextWord()
{
    Pause(700);
    // WordList.at requires WordToWrite to be in range when NextWord is called.
    const QString word = WordList.at(WordToWrite);
    TakeWord(word);
    ClearCards();
    Pause(300);
    // Lets pending repaints run so the cleared cards are drawn before the word is spoken or shown.
    QCoreApplication::processEvents();
    QElapsedTimer shown;
    shown.start();
    if (UseVoice)
        Speak(word);
    else
        SelectedWordPanel->setText(word);
    FillCards();
    // A short word is heard whole before the cards may be clicked.
    if (UseVoice && shown.elapsed() < 1000)
        Pause(static_cast<int>(1000 - shown.elapsed()));
    ReportList.append(report::Item(word));
}

} // namespace lx::exercise
