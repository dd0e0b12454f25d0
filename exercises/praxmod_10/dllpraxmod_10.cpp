#include "exercises/praxmod_10/dllpraxmod_10.h"

#include "exercises/support/clickimage.h"
#include "exercises/support/rewardpictures.h"
#include "exercises/support/turnrules.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/language/syllables.h"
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

TExercise_10Form::TExercise_10Form(QWidget *parent)
    : TExerciseForm(10,
                    TModuleTraits{.typing = false, .rewardCount = 9, .rewardFirst = {12, 629},
                                  .rewardSize = {78, 65}, .rewardStep = 80},
                    parent)
{
    WordBankCell2->setGeometry(9, 709, 100, 49);
    btHelpExercise->setGeometry(114, 709, 100, 49);
    btHelp->setGeometry(219, 709, 100, 49);
    btRepeat->setGeometry(324, 709, 100, 49);
    TextBalloon->setGeometry(544, 91, 311, 153);
    TransparentBitMap1->setGeometry(840, 440, 160, 260);

    QFont cardFont(u"Arial"_s);
    cardFont.setPixelSize(19);
    for (int i = 0; i < kCards; ++i) {
        const CardPlace &place = kPlaces[i];
        auto *picture = new TClickImage(this);
        picture->setObjectName(QString::fromLatin1(place.pictureName));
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
        card->SetLineColor(0);
        card->SetBackColor(kCardColour);
        card->setFont(cardFont);
        card->SetTextAlign(lx::cells::taCenterCenter);
        card->setCursor(Qt::PointingHandCursor);
        card->OnClick = [this](TWordBankCell *sender) { CardClick(sender); };
        Cards[i] = card;
    }

    SelectedWordPanel = new QLabel(this);
    SelectedWordPanel->setObjectName(u"SelectedWordPanel"_s);
    SelectedWordPanel->setGeometry(264, 552, 377, 57);
    SelectedWordPanel->setAlignment(Qt::AlignCenter);
    SelectedWordPanel->setStyleSheet(u"background: white; color: black; border: 1px solid #808080;"_s);
    QFont panelFont(u"Arial"_s);
    panelFont.setPixelSize(29);
    SelectedWordPanel->setFont(panelFont);

    TextBalloon->raise();
}

QString TExercise_10Form::InstructionText() const
{
    return u"Wijs de lettergrepen van het woord aan."_s;
}

QString TExercise_10Form::CurrentItem() const
{
    return Word.Word;
}

QImage TExercise_10Form::RewardPicture(bool coloured) const
{
    return pictures::Pot(coloured);
}

QString TExercise_10Form::SplitOf(const QString &word) const
{
    return Syllables().Split(word);
}

void TExercise_10Form::PrepareFirstItem()
{
    // A word with more syllables than there are cards could never be completed: it is not offered.
    WordList.removeIf([this](const QString &word) {
        return word.trimmed().isEmpty() || SyllablesOf(word, SplitOf(word)).size() > kCards;
    });
    AllSyllables.clear();
    for (const QString &word : std::as_const(WordList))
        AllSyllables.append(SyllablesOf(word, SplitOf(word)));
    TextBalloon->SetCellText(u"Luister goed naar het woord. Klik dan op de lettergrepen.\n\nKlik hier om te beginnen."_s);
    SelectedWordPanel->setVisible(!UseVoice);
    if (GetItemCount() == 0)
        return;  // the start click tells the pupil
    FDice.SetRange(0, static_cast<int>(AllSyllables.size()) - 1);
    WordToWrite = 0;
    Word.SetWord(WordList.at(0), SplitOf(WordList.at(0)));
    NewCardSet();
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

void TExercise_10Form::NewCardSet()
{
    CardSyllables = BuildCardSet(
        SyllablesOf(Word.Word, Word.SplitWord), AllSyllables, kCards,
        [this](int) { return static_cast<int>(FDice.GetRandom()); }, &Parser::ShuffleList);
}

void TExercise_10Form::FillCards()
{
    for (int i = 0; i < kCards; ++i) {
        Cards[i]->SetCellText(CardSyllables.value(i));
        Cards[i]->SetBackColor(kWhite);
    }
}

void TExercise_10Form::PictureClick(int tag)
{
    if (tag >= 1 && tag <= kCards)
        CardClick(Cards[tag - 1]);
}

void TExercise_10Form::CardClick(TWordBankCell *card)
{
    TextBalloon->hide();
    if (!HasStarted || FBusy || ResultsWritten || card->CellText().isEmpty())
        return;
    // A green card is judged like any other: unless its syllable is due again it is a wrong click.
    if (Word.Judge(card->CellText()) == TSyllableClick::Click::Right) {
        card->SetBackColor(kGreen);
    } else {
        FBusy = true;
        card->SetBackColor(kRed);
        card->repaint();
        Pause(300);
        card->SetBackColor(kWhite);
        FBusy = false;
    }
    if (Word.Complete())
        FinishWord();
    if (!ResultsWritten && cCorrect % 9 == 0)
        ShowRewards();
}

void TExercise_10Form::FinishWord()
{
    FBusy = true;
    Pause(400);
    if (Word.CountsAsRight()) {
        ++cCorrect;
        RewardRightItem();
    }
    ReportList.append(Word.FinishedReport(FirstName));
    ++cDone;
    WordToWrite = (WordToWrite + 1) % static_cast<int>(WordList.size());
    if (cDone < GetItemCount()) {
        NextWord();
        FBusy = false;
        return;
    }
    FBusy = false;
    EndRun(u"Je bent klaar met deze oefening."_s);
}

void TExercise_10Form::NextWord()
{
    const QString word = WordList.at(WordToWrite);
    Word.SetWord(word, SplitOf(word));
    NewCardSet();
    FillCards();
    SelectedWordPanel->setText(word);  // hidden when the word is heard
    Speak(word);
    ReportList.append(report::Item(word));
}

void TExercise_10Form::btHelpExerciseClick()
{
    if (FBusy || ResultsWritten)
        return;
    QStringList texts;
    for (TWordBankCell *card : Cards)
        texts.append(card->CellText());
    const int hint = HintCard(Word, texts, {});
    if (hint < 0)
        return;
    ++Word.cHelp;
    TWordBankCell *card = Cards[hint];
    FBusy = true;
    for (int i = 0; i < 3; ++i) {
        card->SetBackColor(kGreen);
        card->repaint();
        Pause(400);
        card->SetBackColor(kWhite);
        card->repaint();
        Pause(300);
    }
    FBusy = false;
}

} // namespace lx::exercise
