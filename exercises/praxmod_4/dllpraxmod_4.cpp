#include "exercises/praxmod_4/dllpraxmod_4.h"

#include "exercises/support/pictures.h"
#include "exercises/support/scenepictures.h"
#include "exercises/support/turnrules.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/misc.h"
#include "foundation/language/syllables.h"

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
    : TExerciseForm(4,
                    TModuleTraits{.typing = false, .rewardCount = 9, .rewardFirst = {12, 629},
                                  .rewardSize = {78, 65}, .rewardStep = 80},
                    parent)
{
    WordBankCell2->setGeometry(9, 709, 100, 49);
    btHelpExercise->setGeometry(114, 709, 100, 49);
    btHelp->setGeometry(219, 709, 100, 49);
    btRepeat->setGeometry(324, 709, 100, 49);
    TextBalloon->setGeometry(496, 48, 311, 153);
    TransparentBitMap1->setGeometry(840, 440, 160, 260);

    for (int i = 0; i < kCards; ++i) {
        auto *card = new TWordBankCell(this);
        card->setObjectName(u"cellSyllable%1"_s.arg(i + 1));
        card->SetCellID(QString::number(i + 1));
        card->setGeometry(kCardBounds[i]);
        card->SetTransparentBackColor(true);
        card->SetLineColor(kCardFrame);
        card->SetTextAlign(lx::cells::taCenterCenter);
        card->SetPicture(pictures::Tick());
        card->SetImageAlign(lx::cells::iaTopRight);
        card->SetImageHMarge(6);
        card->SetImageVMarge(16);
        card->setCursor(Qt::PointingHandCursor);
        card->OnClick = [this](TWordBankCell *sender) { HotspotClick(sender); };
        Cards[i] = card;
    }
    ClearCards();

    SelectedWordPanel = new QLabel(this);
    SelectedWordPanel->setObjectName(u"SelectedWordPanel"_s);
    SelectedWordPanel->setGeometry(175, 565, 576, 48);
    SelectedWordPanel->setAlignment(Qt::AlignCenter);
    SelectedWordPanel->setStyleSheet(u"background: white; color: black; border: 1px solid #808080;"_s);
    QFont panelFont(u"Arial"_s);
    panelFont.setPixelSize(29);
    SelectedWordPanel->setFont(panelFont);

    TextBalloon->raise();
}

QString TExercise_4Form::InstructionText() const
{
    return u"Wijs de lettergrepen van het woord aan."_s;
}

QString TExercise_4Form::CurrentItem() const
{
    return Word.Word;
}

QImage TExercise_4Form::RewardPicture(bool coloured) const
{
    return pictures::Flag(coloured);
}

QString TExercise_4Form::SplitOf(const QString &word) const
{
    return Syllables().Split(word);
}

void TExercise_4Form::PrepareFirstItem()
{
    // A word with more syllables than there are cards could never be completed: it is not offered.
    WordList.removeIf([this](const QString &word) {
        return word.trimmed().isEmpty() || SyllablesOf(word, SplitOf(word)).size() > kCards;
    });
    AllSyllables.clear();
    for (const QString &word : std::as_const(WordList))
        AllSyllables.append(SyllablesOf(word, SplitOf(word)));
    // No start click: the balloon shows the instruction until it or a card is clicked.
    TextBalloon->SetCellText(InstructionText());
    if (GetItemCount() == 0)
        return;  // the first activation tells the pupil
    FDice.SetRange(0, static_cast<int>(AllSyllables.size()) - 1);
    HasStarted = true;
    for (auto *button : {btHelpExercise, btHelp, btRepeat})
        button->setEnabled(true);
    SelectedWordPanel->setVisible(!UseVoice);
    WordToWrite = 0;
    Word.SetWord(WordList.at(0), SplitOf(WordList.at(0)));
    NewCardSet();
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
    TExerciseForm::FirstActivation();
    if (GetItemCount() == 0) {
        NoItemsToPractise();
        return;
    }
    repaint();
    Speak(Word.Word);
}

void TExercise_4Form::NewCardSet()
{
    CardSyllables = BuildCardSet(
        SyllablesOf(Word.Word, Word.SplitWord), AllSyllables, kCards,
        [this](int) { return static_cast<int>(FDice.GetRandom()); }, &Misc::RandomizeList);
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
        Cards[i]->setVisible(i < CardSyllables.size());
        if (i < CardSyllables.size())
            Cards[i]->SetCellText(CardSyllables.at(i));
    }
}

void TExercise_4Form::HotspotClick(TWordBankCell *card)
{
    TextBalloon->hide();
    if (!HasStarted || FBusy || ResultsWritten || card->CellText().isEmpty())
        return;
    switch (Word.Judge(card->CellText(), card->Tag() == 1)) {
    case TSyllableClick::Click::Ignored:
        return;
    case TSyllableClick::Click::Right:
        card->SetTag(1);
        card->SetImageVisible(true);
        setCardFont(card, 26, true, kGreen);
        break;
    case TSyllableClick::Click::Wrong:
        FBusy = true;
        card->SetFontColor(kRed);
        card->repaint();
        Pause(300);
        card->SetFontColor(kBlack);
        FBusy = false;
        break;
    }
    if (Word.Complete())
        FinishWord();
}

void TExercise_4Form::FinishWord()
{
    FBusy = true;
    if (Word.CountsAsRight()) {
        ++cCorrect;
        RewardRightItem();
        if (cCorrect % 9 == 0)
            ShowRewards();
    }
    ReportList.append(Word.FinishedReport(FirstName));
    ++cDone;
    WordToWrite = (WordToWrite + 1) % static_cast<int>(WordList.size());
    if (cDone < GetItemCount())
        NextWord();
    else
        EndRun(u"Je bent klaar met deze oefening."_s);
    FBusy = false;
}

void TExercise_4Form::NextWord()
{
    Pause(700);
    const QString word = WordList.at(WordToWrite);
    Word.SetWord(word, SplitOf(word));
    NewCardSet();
    ClearCards();
    Pause(300);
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

void TExercise_4Form::btHelpExerciseClick()
{
    if (FBusy || ResultsWritten)
        return;
    QStringList texts;
    QList<bool> clicked;
    for (TWordBankCell *card : Cards) {
        texts.append(card->isHidden() ? QString() : card->CellText());
        clicked.append(card->Tag() == 1);
    }
    const int hint = HintCard(Word, texts, clicked);
    if (hint < 0)
        return;
    ++Word.cHelp;
    TWordBankCell *card = Cards[hint];
    card->SetImageVisible(true);
    FBusy = true;
    for (int i = 0; i < 3; ++i) {
        card->SetLineStyle(lx::cells::psSolid);
        card->repaint();
        Pause(350);
        card->SetLineStyle(lx::cells::psClear);
        card->repaint();
        Pause(300);
    }
    FBusy = false;
}

} // namespace lx::exercise
