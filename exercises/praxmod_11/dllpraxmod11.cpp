/*
 * Runs a look-and-erase spelling exercise. The word appears on a black board label, the pupil
 * wipes it with the eraser button (or Enter or space), then types the word into a label with a
 * blinking cursor. Enter sends the answer to CheckAnswer. A wrong answer adds a try and the word
 * to PList, and shows the word again with its syllable split. After SkipWordCount misses the word
 * is skipped. A right answer removes the word from PList and is rewarded if at most one letter was
 * prompted. cDone counts both finished and skipped words, and NextWord ends the run when it
 * reaches the item count. Wiped, HasStarted, FBusy and ResultsWritten gate every handler.
 */
#include "exercises/praxmod_11/dllpraxmod11.h"

#include "exercises/praxmod_11/lookerase.h"
#include "exercises/support/rewardpictures.h"
#include "exercises/support/scenepictures.h"
#include "exercises/support/turnrules.h"
#include "exercises/support/vserror.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/plist.h"
#include "foundation/language/syllables.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

constexpr lx::ui::TColor kEraserLine = 0x00006500;
constexpr lx::ui::TColor kEraserHover = 0x00FFFFFF;

// The board and the typed text share this 37-pixel Arial font, so what the pupil types looks like
// the word that was shown.
QFont boardFont()
{
    QFont font(u"Arial"_s);
    font.setPixelSize(37);
    return font;
}

} // namespace

TExercise_11Form::TExercise_11Form(QWidget *parent)
    : TExerciseForm(11, TModuleTraits{.rewardCount = 8}, parent)
{
    btHelp->setObjectName(u"WordBankCell1"_s);
    btDia->setObjectName(u"WordBankCell4"_s);

    lbFlash = new QLabel(this);
    lbFlash->setObjectName(u"lbFlash"_s);
    lbFlash->setGeometry(280, 72, 361, 53);
    lbFlash->setAlignment(Qt::AlignCenter);
    lbFlash->setFont(boardFont());
    lbFlash->setStyleSheet(u"background: black; color: white;"_s);

    UserStrLabel = new QLabel(this);
    UserStrLabel->setObjectName(u"UserStrLabel"_s);
    UserStrLabel->setFont(boardFont());
    UserStrLabel->setStyleSheet(u"background: transparent; color: white;"_s);
    // Only the height is fixed here; ShowUserStr sets the x position from the text width each time
    // the text changes.
    UserStrLabel->move(0, 72);

    TextCursor = new QLabel(this);
    TextCursor->setObjectName(u"TextCursor"_s);
    TextCursor->setStyleSheet(u"background: white;"_s);
    TextCursor->resize(3, 40);
    TextCursor->hide();
    TextCursorTimer = new QTimer(this);
    TextCursorTimer->setObjectName(u"TextCursorTimer"_s);
    TextCursorTimer->setInterval(400);
    connect(TextCursorTimer, &QTimer::timeout, this, &TExercise_11Form::CursorTick);

    imFlag = new QLabel(this);
    imFlag->setObjectName(u"imFlag"_s);
    imFlag->setPixmap(QPixmap::fromImage(pictures::Flag(true)));
    imFlag->setGeometry(210, 70, 60, 60);
    imFlag->hide();

    btTypeOver = new TWordBankCell(this);
    btTypeOver->setObjectName(u"btTypeOver"_s);
    btTypeOver->setGeometry(400, 150, 124, 64);
    const QString eraser = XDos::MainDir() + u"/images/wisser.bmp"_s;
    // An eraser picture in the main directory's images folder is used when the file exists;
    // otherwise the built-in picture is used.
    btTypeOver->SetPicture(QFile::exists(eraser) ? QImage(eraser) : pictures::Eraser());
    btTypeOver->SetImageAlign(lx::cells::iaCenterCenter);
    btTypeOver->SetLineColor(kEraserLine);
    btTypeOver->SetLineWidth(3);
    btTypeOver->setCursor(Qt::PointingHandCursor);
    btTypeOver->setToolTip(u"Veeg het woord uit"_s);
    btTypeOver->OnClick = [this](TWordBankCell *) { btTypeOverClick(); };
    btTypeOver->OnMouseEnter = [this](TWordBankCell *) { btTypeOver->SetLineColor(kEraserHover); };
    btTypeOver->OnMouseLeave = [this](TWordBankCell *) { btTypeOver->SetLineColor(kEraserLine); };
    // The eraser stays off until ShowWord puts a word on the board.
    btTypeOver->setEnabled(false);

    // "Nog eens" shows the word on the board again: it needs no speech.
    btRepeat->OnClick = [this](TWordBankCell *) { RepeatButtonClick(); };

    TextBalloon->raise();
}

QString TExercise_11Form::InstructionText() const
{
    return u"Kijk goed naar het woord. Klik op de knop om het woord uit te vegen. Typ dan het woord na."_s;
}

QString TExercise_11Form::CurrentItem() const
{
    return WordList.value(WordIndex);
}

QImage TExercise_11Form::RewardPicture(bool coloured) const
{
    return pictures::Sun(coloured);
}

void TExercise_11Form::PrepareFirstItem()
{
    TextBalloon->SetCellText(InstructionText());
    if (GetItemCount() == 0)
        return;  // the first activation tells the pupil
    // No start click: the first word is on the board at once.
    HasStarted = true;
    btHelp->setEnabled(true);
    btDia->setEnabled(true);
    btRepeat->show();
    WordIndex = 0;
    ReportList.append(report::Item(CurrentItem()));
    ShowWord();
}

void TExercise_11Form::ShowWord()
{
    // The flag is checked only on a word's first showing: it is visible when PList already has a
    // WordStr row for the word. Retries leave it as it was.
    if (cTries == 0) {
        PList->First();
        imFlag->setVisible(PList->Locate(u"WordStr"_s, CurrentItem()));
    }
    StopCursor();
    // From the second try on, BoardText also gets the syllable split; on the first try it gets an
    // empty string.
    const QString split = cTries > 0 ? Syllables().Split(CurrentItem()) : QString();
    lbFlash->setText(lookerase::BoardText(CurrentItem(), cTries, split));
    // The eraser is enabled again, and prompting and repeating are disabled until the word is
    // wiped. The typed text is cleared for the new attempt.
    btTypeOver->setEnabled(true);
    btHelpExercise->setEnabled(false);
    btRepeat->setEnabled(false);
    Wiped = false;
    UserStr.clear();
    ShowUserStr();
}

void TExercise_11Form::btTypeOverClick()
{
    // The eraser works once per showing: it is disabled below and re-enabled only by ShowWord.
    if (!HasStarted || !btTypeOver->isEnabled() || ResultsWritten)
        return;
    TextBalloon->hide();
    lbFlash->clear();
    Wiped = true;
    ShowUserStr();
    TextCursor->show();
    TextCursorTimer->start(400);
    btTypeOver->setEnabled(false);
    btHelpExercise->setEnabled(true);
    btRepeat->setEnabled(true);
}

void TExercise_11Form::ShowUserStr()
{
    UserStrLabel->setText(UserStr);
    UserStrLabel->adjustSize();
    // Centres the typed text 30 pixels left of the form's middle, and vertically inside the
    // 53-pixel board that starts at y 72. For example, a label 43 pixels high lands at y 72 + 5 =
    // 77.
    UserStrLabel->move(width() / 2 - UserStrLabel->width() / 2 - 30, 72 + (53 - UserStrLabel->height()) / 2);
    UserStrLabel->raise();
    // The cursor sits 2 pixels to the right of the text's end, so it follows each typed or deleted
    // character.
    TextCursor->move(UserStrLabel->x() + UserStrLabel->width() + 2, 78);
    TextCursor->raise();
}

void TExercise_11Form::StopCursor()
{
    TextCursorTimer->stop();
    TextCursor->hide();
}

void TExercise_11Form::CursorTick()
{
    // Each tick flips the cursor's visibility. It then stays lit for 600 ms and dark for 300 ms.
    TextCursor->setVisible(TextCursor->isHidden());
    TextCursorTimer->setInterval(TextCursor->isVisible() ? 600 : 300);
}

void TExercise_11Form::FormKeyPress(QChar key)
{
    if (!HasStarted || FBusy || ResultsWritten)
        return;
    TextBalloon->hide();
    // Enter counts whether it comes as a carriage return (13) or a line feed (10).
    const bool enter = key.unicode() == 13 || key.unicode() == 10;
    if (!Wiped) {
        // Before the wipe, only Enter and space do anything, and what they do is wipe the board.
        // Letters typed before the wipe are dropped.
        if (enter || key == u' ')
            btTypeOverClick();
    } else if (key.unicode() == 8) {
        UserStr.chop(1);
    } else if (enter) {
        // Enter with nothing typed is ignored, so an empty answer is never judged.
        if (!UserStr.isEmpty())
            CheckAnswer();
    } else if (lookerase::TypedCharacter(key)) {
        UserStr += key;
    }
    if (Wiped)
        ShowUserStr();
    // The reward row is checked after every handled key, including keys that only edit the text.
    if (!ResultsWritten && RewardRowFull())
        ShowRewards();
}

void TExercise_11Form::CheckAnswer()
{
    // FBusy makes key presses and prompts return early while the answer is being judged.
    FBusy = true;
    StopCursor();
    const QString word = CurrentItem();
    const QString typed = UserStr;
    // The answer is judged with surrounding spaces trimmed. The report lines use the text exactly
    // as typed.
    const QString answer = typed.trimmed();
    const bool right = CheckSpelling(this, 210, 80, answer, word) == TSpellingError::seNoMistake;
    if (!right) {
        ++cTries;
        PList->AddWord(word, answer);
        // For example, with SkipWordCount 3, misses one and two are reported as wrong. The third
        // miss skips the word: it resets cTries, moves WordIndex on and counts the word in cDone.
        if (cTries < ModuleSetting(u"SkipWordCount"_s)) {
            ReportList.append(report::Wrong(typed));
        } else {
            TalkBalloon(u"Dat woord slaan we even over."_s, true);
            ReportList.append(report::Wrong(typed + u" (overgeslagen)"_s));
            cTries = 0;
            ++WordIndex;
            ++cDone;
        }
    } else {
        PList->DeleteWord(word);
        ++cDone;
        cTries = 0;
        // The reward and cCorrect need fewer than two counted prompts. One prompted letter still
        // earns the reward.
        if (cHelp < 2) {
            ++cCorrect;
            RewardRightItem();
        }
        if (cHelp > 0)
            ReportList.append(report::PromptedTimes(word, FirstName, cHelp));
        ++WordIndex;
    }
    FBusy = false;
    // NextWord runs after every answer. After a miss that is not a skip, WordIndex is unchanged,
    // so the same word comes back with cTries above zero and is shown with its split.
    NextWord();
}

void TExercise_11Form::NextWord()
{
    // The run goes on while cDone, which counts both right and skipped words, is below the item
    // count. This branch also resets cHelp when the same word is retried.
    if (cDone < GetItemCount()) {
        ReportList.append(report::Item(CurrentItem()));
        cHelp = 0;
        ShowWord();
        return;
    }
    Wiped = false;
    EndRun(u"Je bent klaar met deze oefening."_s);
}

void TExercise_11Form::btHelpExerciseClick()
{
    if (!Wiped || FBusy || ResultsWritten)
        return;
    const lookerase::Prompt prompt = lookerase::PromptNextLetter(UserStr, CurrentItem());
    // Only prompts that PromptNextLetter marks as counted raise cHelp. The prompted text then
    // replaces what was typed.
    if (prompt.counted)
        ++cHelp;
    UserStr = prompt.answer;
    ShowUserStr();
}

void TExercise_11Form::RepeatButtonClick()
{
    if (!HasStarted || !Wiped || FBusy || ResultsWritten)
        return;
    // Showing the word again clears the typed text and turns the eraser back on. The pupil must
    // wipe again before Repeat works once more.
    ShowWord();
    ReportList.append(report::Repeated(FirstName, CurrentItem()));
}

void TExercise_11Form::closeEvent(QCloseEvent *event)
{
    TExerciseForm::closeEvent(event);
    // The cursor timer stops only when the close is accepted; a refused close leaves the exercise
    // running.
    if (event->isAccepted())
        TextCursorTimer->stop();
}

} // namespace lx::exercise
