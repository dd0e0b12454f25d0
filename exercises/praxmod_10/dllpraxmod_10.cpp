/*
 * Builds the listening syllable-card screen: twelve label cells, each with a picture above it. A
 * picture click is turned into a click on the label with the same number. TSyllableClickForm
 * judges the clicks and keeps the rewards. This class fills the cards with CardSyllables, paints
 * them for the looks the base class asks for, and supplies each word. PrepareFirstItem sets up the
 * first word and StartRun speaks it on the balloon click. Each later word comes from NextWord,
 * which reads WordList at WordToWrite, refills the cards, shows the word in the panel and speaks
 * it.
 */
#include "exercises/praxmod_10/dllpraxmod_10.h"

#include "exercises/support/clickimage.h"
#include "exercises/support/rewardpictures.h"
#include "exercises/support/turnrules.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/language/textparser.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

constexpr lx::ui::TColor kCardColour = 13631228;
constexpr lx::ui::TColor kWhite = 0x00FFFFFF;
constexpr lx::ui::TColor kGreen = 0x0000C100;
constexpr lx::ui::TColor kRed = 0x000000FF;

// One card's layout: the object name and rectangle of its label cell, and the same two for its
// picture.
struct CardPlace
{
    const char *labelName;
    QRect label;
    const char *pictureName;
    QRect picture;
};

// Card n: its label cell (CellID n) and the picture above it (Tag n).
const CardPlace kPlaces[TExercise_10Form::kCards] = {
    {"WordBankCell3", {121, 124, 75, 33}, "Image2", {102, 77, 114, 113}},
    {"WordBankCell4", {318, 132, 75, 33}, "Image3", {311, 85, 93, 103}},
    {"WordBankCell14", {505, 132, 75, 33}, "Image4", {497, 75, 95, 119}},
    {"WordBankCell13", {689, 132, 75, 33}, "Image5", {684, 87, 89, 103}},
    {"WordBankCell8", {127, 284, 75, 33}, "Image8", {122, 244, 88, 99}},
    {"WordBankCell7", {302, 284, 75, 33}, "Image10", {297, 245, 88, 99}},
    {"WordBankCell6", {486, 284, 75, 33}, "Image7", {468, 231, 114, 113}},
    {"WordBankCell5", {659, 284, 75, 33}, "Image9", {652, 242, 92, 103}},
    {"WordBankCell9", {144, 476, 75, 33}, "Image6", {137, 434, 95, 103}},
    {"WordBankCell10", {306, 476, 75, 33}, "Image13", {302, 434, 87, 103}},
    {"WordBankCell11", {475, 476, 75, 33}, "Image12", {467, 427, 95, 103}},
    {"WordBankCell12", {650, 476, 75, 33}, "Image11", {632, 423, 114, 113}},
};

} // namespace

// The traits passed to the base class: 12 cards, 9 rewards, the parser's list shuffle for the
// syllables, a pause value of 400 before scoring, and rewards given after every click rather than
// only at a word's end.
TExercise_10Form::TExercise_10Form(QWidget *parent)
    : TSyllableClickForm(10,
                         TCardTraits{.cards = kCards, .rewards = 9, .shuffle = &Parser::ShuffleList,
                                     .pauseBeforeScoring = 400, .rewardsAfterEveryClick = true},
                         parent)
{
    TextBalloon->setGeometry(544, 91, 311, 153);

    QFont cardFont(u"Arial"_s);
    cardFont.setPixelSize(19);
    for (int i = 0; i < kCards; ++i) {
        const CardPlace &place = kPlaces[i];
        auto *picture = new TClickImage(this);
        picture->setObjectName(QString::fromLatin1(place.pictureName));
        // The picture's Tag and its click handler both use the card number i + 1. A click on the
        // picture at index 4 therefore reaches Cards[4], whose CellID is "5".
        picture->setProperty("Tag", i + 1);
        picture->SetImage(pictures::CardPicture(i + 1));
        picture->setGeometry(place.picture);
        picture->setAlignment(Qt::AlignCenter);
        picture->OnClick = [this, i] { PictureClick(i + 1); };
        Pictures[i] = picture;

        auto *card = new TWordBankCell(this);
        card->setObjectName(QString::fromLatin1(place.labelName));
        card->SetCellID(QString::number(i + 1));
        card->setGeometry(place.label);
        // The card's line colour is set to 0 here. The background colour is reset to white on
        // every FillCards.
        card->SetLineColor(0);
        card->SetBackColor(kCardColour);
        card->setFont(cardFont);
        card->SetTextAlign(lx::cells::taCenterCenter);
        card->setCursor(Qt::PointingHandCursor);
        card->OnClick = [this](TWordBankCell *sender) { CardClick(sender); };
        Cards[i] = card;
    }
    // The panel under the cards shows the current word. PrepareFirstItem hides it when UseVoice is
    // set.
    SelectedWordPanel = MakeWordPanel(QRect(264, 552, 377, 57));
    TextBalloon->raise();
}

QImage TExercise_10Form::RewardPicture(bool coloured) const
{
    return pictures::Pot(coloured);
}

void TExercise_10Form::PrepareFirstItem()
{
    KeepClickableWords();
    TextBalloon->SetCellText(u"Luister goed naar het woord. Klik dan op de lettergrepen.\n\nKlik hier om te beginnen."_s);
    SelectedWordPanel->setVisible(!UseVoice);
    // With an empty word list no word is started and the cards stay empty; the start click tells
    // the pupil instead.
    if (GetItemCount() == 0)
        return;  // the start click tells the pupil
    StartFirstWord();
    FillCards();
    SelectedWordPanel->setText(Word.Word);
    ReportList.append(report::Item(Word.Word));
}

// The run starts on the balloon click with speech and without it alike: a run without speech
// shows its word in the panel and would otherwise leave the pupil with cards that never react.
void TExercise_10Form::StartRun()
{
    Speak(Word.Word);
}

void TExercise_10Form::FillCards()
{
    for (int i = 0; i < kCards; ++i) {
        // QList::value returns an empty string past the end, so a word with fewer than twelve
        // syllables leaves the remaining cards blank. Every card also goes back to white.
        Cards[i]->SetCellText(CardSyllables.value(i));
        Cards[i]->SetBackColor(kWhite);
    }
}

void TExercise_10Form::PictureClick(int tag)
{
    // Only tags 1 to 12 are accepted. Tag n clicks Cards[n - 1]; for example, tag 3 clicks the
    // card with CellID "3".
    if (tag >= 1 && tag <= kCards)
        CardClick(Cards[tag - 1]);
}

// A green card is judged like any other: unless its syllable is due again it is a wrong click.
void TExercise_10Form::ShowCard(TWordBankCell *card, CardLook look)
{
    switch (look) {
    case CardLook::Plain:
        card->SetBackColor(kWhite);
        break;
    case CardLook::Right:
        card->SetBackColor(kGreen);
        break;
    case CardLook::Wrong:
        card->SetBackColor(kRed);
        break;
    }
}

void TExercise_10Form::PointAt(TWordBankCell *card)
{
    // Blink's callback switches the card between the Right look (green) and the Plain look
    // (white). The values 400 and 300 are passed to Blink unchanged.
    Blink(card, [this, card](bool lit) { ShowCard(card, lit ? CardLook::Right : CardLook::Plain); }, 400, 300);
}

void TExercise_10Form::NextWord()
{
    // WordList.at needs WordToWrite to be a valid index. The base class is expected to call this
    // only while words remain.
    const QString word = WordList.at(WordToWrite);
    TakeWord(word);
    FillCards();
    SelectedWordPanel->setText(word);  // hidden when the word is heard
    Speak(word);
    // Each word gets its own item line in the report, like the first word does in
    // PrepareFirstItem.
    ReportList.append(report::Item(word));
}

} // namespace lx::exercise
