/*
 * Runs the syllable-click exercise on top of TExerciseForm. KeepClickableWords drops words that
 * cannot fit on the cards and gathers the pool of syllables. StartFirstWord sets the dice over
 * that pool and takes the first word, and TakeWord deals a new card set for each word. ClickCard
 * passes each click to TSyllableClick::Judge, shows the result through the module's ShowCard, and
 * calls FinishWord once the word is complete. FinishWord scores and reports the word, then either
 * asks the module for NextWord or ends the run. FBusy blocks clicks and hints while a wrong card
 * flashes or a word is being scored.
 */
#include "exercises/support/syllableclickform.h"

#include "exercises/support/turnrules.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/language/syllables.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

TSyllableClickForm::TSyllableClickForm(int moduleNo, const TCardTraits &cards, QWidget *parent)
    : TExerciseForm(moduleNo, ClickingModuleTraits(cards.rewards), parent)
    , FCards(cards)
{
    PutButtonsInBottomRow();
    TransparentBitMap1->setGeometry(840, 440, 160, 260);
}

QString TSyllableClickForm::InstructionText() const
{
    return u"Wijs de lettergrepen van het woord aan."_s;
}

QLabel *TSyllableClickForm::MakeWordPanel(const QRect &bounds)
{
    auto *panel = new QLabel(this);
    panel->setObjectName(u"SelectedWordPanel"_s);
    panel->setGeometry(bounds);
    panel->setAlignment(Qt::AlignCenter);
    panel->setStyleSheet(u"background: white; color: black; border: 1px solid #808080;"_s);
    QFont font(u"Arial"_s);
    font.setPixelSize(29);
    panel->setFont(font);
    return panel;
}

QString TSyllableClickForm::SplitOf(const QString &word) const
{
    return Syllables().Split(word);
}

void TSyllableClickForm::KeepClickableWords()
{
    WordList.removeIf([this](const QString &word) {
        // Syllables are counted with the same splitter TakeWord uses, so each kept word fits
        // within FCards.cards cards; blank words go too.
        return word.trimmed().isEmpty() || SyllablesOf(word, SplitOf(word)).size() > FCards.cards;
    });
    AllSyllables.clear();
    for (const QString &word : std::as_const(WordList))
        AllSyllables.append(SyllablesOf(word, SplitOf(word)));
}

void TSyllableClickForm::StartFirstWord()
{
    // The draw lambda in TakeWord ignores its n and relies on this range, so it must be set after
    // KeepClickableWords has filled AllSyllables. WordList must not be empty here, because at(0)
    // follows.
    FDice.SetRange(0, static_cast<int>(AllSyllables.size()) - 1);
    WordToWrite = 0;
    TakeWord(WordList.at(0));
}

void TSyllableClickForm::TakeWord(const QString &word)
{
    Word.SetWord(word, SplitOf(word));
    // SetWord has rebuilt SplitWord from the syllables, so splitting it again yields exactly the
    // word's syllables.
    CardSyllables = BuildCardSet(
        SyllablesOf(Word.Word, Word.SplitWord), AllSyllables, FCards.cards,
        [this](int) { return static_cast<int>(FDice.GetRandom()); }, FCards.shuffle);
}

void TSyllableClickForm::ClickCard(TWordBankCell *card)
{
    TextBalloon->hide();
    // Cards with no text cannot be judged and are passed over.
    if (!HasStarted || FBusy || ResultsWritten || card->CellText().isEmpty())
        return;
    // ClickedRight is false unless a module overrides it; when it is overridden, a second click on
    // a right card comes back as Ignored.
    switch (Word.Judge(card->CellText(), ClickedRight(card))) {
    case TSyllableClick::Click::Ignored:
        return;
    case TSyllableClick::Click::Right:
        ShowCard(card, CardLook::Right);
        break;
    case TSyllableClick::Click::Wrong:
        // FBusy stays set across the pause, so ClickCard and btHelpExerciseClick return early if
        // they run before the card is shown plain again.
        FBusy = true;
        ShowCard(card, CardLook::Wrong);
        // repaint draws the wrong look at once, before the pause starts.
        card->repaint();
        Pause(300);
        ShowCard(card, CardLook::Plain);
        FBusy = false;
        break;
    }
    if (Word.Complete())
        FinishWord();
    // ResultsWritten is checked again because FinishWord may have ended the run during this click.
    if (FCards.rewardsAfterEveryClick && !ResultsWritten && RewardRowFull())
        ShowRewards();
}

void TSyllableClickForm::FinishWord()
{
    FBusy = true;
    if (FCards.pauseBeforeScoring > 0)
        Pause(FCards.pauseBeforeScoring);
    if (Word.CountsAsRight()) {
        ++cCorrect;
        RewardRightItem();
        if (!FCards.rewardsAfterEveryClick && RewardRowFull())
            ShowRewards();
    }
    ReportList.append(Word.FinishedReport(FirstName));
    ++cDone;
    // The index wraps, so a run with more items than words repeats the list. Example: with 3 words
    // and 5 items, the words come at indexes 0, 1, 2, 0, 1.
    WordToWrite = (WordToWrite + 1) % static_cast<int>(WordList.size());
    if (cDone < GetItemCount())
        NextWord();
    else
        EndRun(u"Je bent klaar met deze oefening."_s);
    FBusy = false;
}

void TSyllableClickForm::btHelpExerciseClick()
{
    if (FBusy || ResultsWritten)
        return;
    QStringList texts;
    QList<bool> clicked;
    // Every card position is listed. A hidden card gets empty text, which Continues rejects, so a
    // hint never points at a hidden card.
    for (int i = 0; i < FCards.cards; ++i) {
        TWordBankCell *card = Card(i);
        texts.append(card->isHidden() ? QString() : card->CellText());
        clicked.append(ClickedRight(card));
    }
    const int hint = HintCard(Word, texts, clicked);
    // When no card continues the word, no hint is given and cHelp is not raised.
    if (hint < 0)
        return;
    ++Word.cHelp;
    PointAt(Card(hint));
}

} // namespace lx::exercise
