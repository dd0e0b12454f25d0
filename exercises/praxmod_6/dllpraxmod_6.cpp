/*
 * Runs the flashed-syllables exercise. PrepareParts splits the current word into parts. Present
 * resets the flash and starts SyllableTimer, whose single-shot ticks show one part per tick in a
 * balloon, speak it when voice is on, and restart the timer until EndOfFlash opens typing.
 * FormKeyPress builds UserStr, and Enter hands it to Judge, which goes on to Right or Wrong; both
 * either re-flash, move on through NextWord, or call Finish once cDone reaches the item count.
 * FFlashing and FBusy are shared guards: while either is set, keys and the help, repeat and pencil
 * clicks are ignored.
 */
#include "exercises/praxmod_6/dllpraxmod_6.h"

#include "exercises/support/scenepictures.h"
#include "exercises/support/spellingerror.h"
#include "exercises/support/turnrules.h"
#include "exercises/support/vserror.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/language/plist.h"
#include "foundation/language/syllables.h"
#include "platform/db/table.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

// Top-left corners of the four flash balloons; the balloon for each step is looked up here through
// flashing::BalloonOfStep, which is 1-based.
const QPoint kBalloonPlaces[4] = {{32, 109}, {200, 32}, {296, 112}, {524, 142}};

} // namespace

TExercise_6Form::TExercise_6Form(QWidget *parent)
    // The balloon and the flash balloons take the top of the form: the curls go under the answer.
    : TExerciseForm(6, TModuleTraits{.rewardCount = 8, .rewardFirst = {260, 592}}, parent)
{
    btDia->setObjectName(u"btDiacritic"_s);
    TextBalloon->setGeometry(504, 16, 311, 153);

    QFont balloonFont(u"Tahoma"_s);
    balloonFont.setPixelSize(19);
    for (int i = 0; i < 4; ++i) {
        auto *balloon = new TWordBankCell(this);
        balloon->setObjectName(u"FlashBalloon%1"_s.arg(i + 1));
        balloon->setGeometry(QRect(kBalloonPlaces[i], QSize(121, 63)));
        balloon->SetRoundedCorners(true);
        balloon->SetRoundCornerWidth(24);
        balloon->SetRoundCornerHeight(24);
        balloon->SetLineWidth(2);
        balloon->SetLineColor(0x00404040);
        balloon->SetBackColor(0x00FFFFFF);
        balloon->SetTextAlign(lx::cells::taCenterCenter);
        balloon->setFont(balloonFont);
        // A balloon shows "..." until the first flash gives it a part.
        balloon->SetCellText(u"..."_s);
        balloon->hide();
        FlashBalloons[i] = balloon;
    }

    Panel2 = new QFrame(this);
    Panel2->setObjectName(u"Panel2"_s);
    Panel2->setGeometry(215, 526, 469, 54);
    Panel2->setStyleSheet(u"QFrame#Panel2 { background: white; border: 1px solid black; }"_s);
    UserStrLabel = new QLabel(Panel2);
    UserStrLabel->setObjectName(u"UserStrLabel"_s);
    QFont answerFont(u"Arial"_s);
    answerFont.setPixelSize(29);
    UserStrLabel->setFont(answerFont);
    UserStrLabel->setStyleSheet(u"background: transparent; border: none;"_s);
    TextCursor = new QLabel(Panel2);
    TextCursor->setObjectName(u"TextCursor"_s);
    TextCursor->setStyleSheet(u"background: black;"_s);
    TextCursor->resize(2, 34);
    TextCursor->hide();
    imFlag = new QLabel(this);
    imFlag->setObjectName(u"imFlag"_s);
    imFlag->setPixmap(QPixmap::fromImage(pictures::Flag(true)));
    imFlag->setGeometry(150, 523, 60, 60);
    imFlag->hide();

    SyllableTimer = new QTimer(this);
    SyllableTimer->setObjectName(u"SyllableTimer"_s);
    SyllableTimer->setSingleShot(true);  // each tick sets the next one: a slow tick never overlaps
    connect(SyllableTimer, &QTimer::timeout, this, &TExercise_6Form::SyllableTimerTimer);
    TextCursorTimer = new QTimer(this);
    TextCursorTimer->setObjectName(u"TextCursorTimer"_s);
    TextCursorTimer->setInterval(400);
    connect(TextCursorTimer, &QTimer::timeout, this, &TExercise_6Form::CursorTick);

    TransparentBitMap1->installEventFilter(this);
    // A repeat is reported only when RepeatButtonClick will act on it, since the report uses the
    // same guards.
    btRepeat->OnClick = [this](TWordBankCell *) {
        if (HasStarted && !FFlashing && !FBusy && !ResultsWritten)
            ReportList.append(report::Repeated(FirstName, CurrentItem()));
        RepeatButtonClick();
    };
    btHelp->OnClick = [this](TWordBankCell *) {
        // The cursor stops while the help runs; the next key restarts it in FormKeyPress.
        StopCursor();
        HelpButtonClick();
    };
    // Leaving is asked through HoldFlash, so a running flash pauses under the question and resumes
    // with the time it had left.
    WordBankCell2->OnClick = [this](TWordBankCell *) { HoldFlash([this] { ExitButtonClick(); }); };
    TextBalloon->raise();
}

QString TExercise_6Form::InstructionText() const
{
    return u"Typ het woord dat de groep zegt."_s;
}

QString TExercise_6Form::CurrentItem() const
{
    // value() gives an empty string for an index outside the list.
    return WordList.value(WordIndex);
}

void TExercise_6Form::PrepareFirstItem()
{
    // Buttons stay off until the first flash ends in EndOfFlash.
    SetButtonsEnabled(false);
    if (GetItemCount() == 0)
        return;  // the start click tells the pupil
    WordIndex = 0;
    PrepareParts();
    ReportList.append(report::Item(CurrentItem()));
    ShowUserStr();
}

void TExercise_6Form::PrepareParts()
{
    const QString word = CurrentItem();
    Parts = flashing::PartsOf(word, Syllables().Split(word), LetterUnits(word));
}

void TExercise_6Form::StartRun()
{
    Present();
}

void TExercise_6Form::SetButtonsEnabled(bool enabled)
{
    for (auto *button : {btHelpExercise, btHelp, btDia, btRepeat})
        button->setEnabled(enabled);
}

void TExercise_6Form::Present()
{
    PList->First();
    // The flag shows when the word is found in PList's WordStr field; First rewinds the list
    // before the search.
    imFlag->setVisible(PList->Locate(u"WordStr"_s, CurrentItem()));
    SetButtonsEnabled(false);
    StopCursor();
    // Step 0 and PrevBalloon 0 mean no part shown yet; the first tick comes 400 ms later.
    Step = 0;
    PrevBalloon = 0;
    FFlashing = true;
    SyllableTimer->start(400);
}

void TExercise_6Form::SyllableTimerTimer()
{
    if (!FFlashing)
        return;
    // Without help every balloon is reset to the empty text before the new part, so a balloon that
    // stays shows no old part; after help the earlier parts keep their text.
    if (cHelp == 0) {
        for (auto *balloon : FlashBalloons)
            balloon->SetCellText(flashing::EmptyBalloon());
    }
    ++Step;
    // Steps run from 1 to count + 1; the extra tick only clears up and ends the flash.
    const int count = static_cast<int>(Parts.parts.size());
    int interval = SyllableTimer->interval();  // 400 ms before the first part
    if (Step < count) {
        const double flashTime = tbPupilSettings->FieldByName(u"Ex6FlashTime"_s).AsFloat();
        // The flash time is in seconds. Example: 0.8 gives 800 ms, and a negative setting gives 0.
        // At the last step the interval of the previous tick is kept.
        interval = qMax(0, static_cast<int>(std::lround(flashTime * 1000)));
    }
    const int balloon = flashing::BalloonOfStep(Step);
    // From step 2 on there is a previous balloon; at step 1 PrevBalloon is 0, and index -1 would
    // fall outside the array.
    if (Step >= 2 && !flashing::BalloonStays(PrevBalloon, cHelp))
        FlashBalloons[PrevBalloon - 1]->hide();
    if (Step > count) {
        EndOfFlash();
        return;
    }
    TWordBankCell *cell = FlashBalloons[balloon - 1];
    cell->SetCellText(flashing::PartText(Parts, Step, UseVoice, cHelp));
    cell->show();
    cell->raise();
    cell->repaint();
    PrevBalloon = balloon;
    // With the last part shown the answer box is emptied, ready for typing after the flash.
    if (Step == count) {
        UserStr.clear();
        ShowUserStr();
    }
    // The next part waits until this one has been said: speaking runs its own event loop, in
    // which a running timer would flash the next parts over the voice.
    if (UseVoice)
        Speak(flashing::RecordingText(Parts, Step));
    // A flash stopped meanwhile, or a finished run, is not restarted.
    if (FFlashing && !ResultsWritten)
        SyllableTimer->start(interval);
}

void TExercise_6Form::EndOfFlash()
{
    FFlashing = false;
    // stop() also covers a timer started again during speaking.
    SyllableTimer->stop();
    StartCursor();
    SetButtonsEnabled(true);
}

void TExercise_6Form::HoldFlash(const std::function<void()> &modal)
{
    // remainingTime is read before stop(), which would reset it. Example: 250 ms left before a
    // question means the next part comes 250 ms after it is answered.
    const bool held = FFlashing && SyllableTimer->isActive();
    const int left = held ? SyllableTimer->remainingTime() : 0;
    if (held)
        SyllableTimer->stop();
    modal();
    // The flash is resumed only if it still runs after the modal call, which may have ended it.
    if (held && FFlashing && !ResultsWritten)
        SyllableTimer->start(qMax(0, left));
}

void TExercise_6Form::FormKeyPress(QChar key)
{
    if (!HasStarted || FBusy || ResultsWritten)
        return;
    // Any key hides the balloon, even one ignored during a flash.
    TextBalloon->hide();
    if (FFlashing)
        return;
    if (key.unicode() == 8) {
        UserStr.chop(1);
    } else if (key.unicode() == 13 || key.unicode() == 10) {
        // Enter with nothing typed is ignored, so an empty answer is never judged.
        if (!UserStr.isEmpty())
            Judge();
        return;
    } else if (flashing::TypedCharacter(key)) {
        UserStr += key;
    }
    ShowUserStr();
    if (!TextCursorTimer->isActive())
        StartCursor();  // the balloon of "Help" stopped it
}

void TExercise_6Form::ShowUserStr()
{
    UserStrLabel->setText(UserStr);
    UserStrLabel->adjustSize();
    UserStrLabel->move((Panel2->width() - UserStrLabel->width()) / 2, (Panel2->height() - UserStrLabel->height()) / 2);
    TextCursor->move(UserStrLabel->x() + UserStrLabel->width() + 1, 10);
}

void TExercise_6Form::StopCursor()
{
    TextCursorTimer->stop();
    TextCursor->hide();
}

void TExercise_6Form::StartCursor()
{
    TextCursor->show();
    TextCursorTimer->start(400);
}

void TExercise_6Form::CursorTick()
{
    TextCursor->setVisible(TextCursor->isHidden());
    TextCursorTimer->setInterval(TextCursor->isVisible() ? 300 : 600);
}

void TExercise_6Form::Judge()
{
    // FBusy blocks keys and buttons while the spelling box of CheckSpelling is open.
    FBusy = true;
    StopCursor();
    const QString typed = UserStr;
    const QString word = CurrentItem();
    // Blanks are left out on both sides: a word joined with "_" has one in the list.
    const bool right = CheckSpelling(this, 220, 175, flashing::Judged(typed), flashing::Judged(word))
                       == TSpellingError::seNoMistake;
    if (right)
        Right();
    else
        Wrong(typed);
    FBusy = false;
}

void TExercise_6Form::Wrong(const QString &typed)
{
    // Every wrong try is added to PList with what was typed, so the word's pencil flag shows next
    // time.
    PList->AddWord(CurrentItem(), typed);
    ++cMistakes;
    // Example: SkipWordCount 3 reports the first two wrong tries. The third skips the word, counts
    // it done and resets its counters; with 0 or below the first wrong try skips it.
    if (cMistakes < ModuleSetting(u"SkipWordCount"_s)) {
        ReportList.append(report::Wrong(typed));
    } else {
        TalkBalloon(u"Dat woord slaan we even over."_s, true);
        ReportList.append(report::Wrong(typed + u" (overgeslagen)"_s));
        ++cDone;
        cMistakes = 0;
        cHelp = 0;
        UserStr.clear();
        ShowUserStr();
        if (cDone < GetItemCount()) {
            // The list is walked round with the modulo, so after the last word the first comes
            // again.
            WordIndex = (WordIndex + 1) % static_cast<int>(WordList.size());
            ReportList.append(report::Item(CurrentItem()));
        }
    }
    // Whether retried or skipped, the word now current is flashed, unless every item is done.
    if (cDone < GetItemCount()) {
        PrepareParts();
        Present();  // a retried word is flashed again
        return;
    }
    Finish();
}

void TExercise_6Form::Right()
{
    const QString word = CurrentItem();
    ++cDone;
    // flashing::CountsAsCorrect decides from mistakes and help whether the word earns cCorrect, a
    // reward and removal from PList.
    if (flashing::CountsAsCorrect(cMistakes, cHelp)) {
        ++cCorrect;
        PList->DeleteWord(word);
        RewardRightItem();
        if (RewardRowFull())
            ShowRewards();
    }
    if (cHelp > 0)
        ReportList.append(report::PromptedTimes(word, FirstName, cHelp));
    cMistakes = 0;
    cHelp = 0;
    HideFlashBalloons();
    Pause(350);
    // The plain word follows any prompted line in the report.
    ReportList.append(word);
    if (cDone < GetItemCount()) {
        NextWord();
        return;
    }
    Finish();
}

void TExercise_6Form::NextWord()
{
    // Like the skip in Wrong, this moves on by one place with wrap-around.
    WordIndex = (WordIndex + 1) % static_cast<int>(WordList.size());
    ReportList.append(report::Item(CurrentItem()));
    UserStr.clear();
    ShowUserStr();
    PrepareParts();
    Present();
}

void TExercise_6Form::Finish()
{
    FFlashing = false;
    // The timer is stopped as well as FFlashing cleared, so no tick runs after EndRun.
    SyllableTimer->stop();
    StopCursor();
    EndRun(u"Je bent klaar met deze oefening."_s);
}

void TExercise_6Form::HideFlashBalloons()
{
    for (auto *balloon : FlashBalloons)
        balloon->hide();
}

void TExercise_6Form::btHelpExerciseClick()
{
    if (!HasStarted || FFlashing || FBusy || ResultsWritten)
        return;
    // Help counts against the word and then flashes it again through the repeat path.
    ++cHelp;
    RepeatButtonClick();
}

void TExercise_6Form::RepeatButtonClick()
{
    if (!HasStarted || FFlashing || FBusy || ResultsWritten)
        return;
    StopCursor();
    HideFlashBalloons();
    Present();
}

void TExercise_6Form::PencilPaintBoxClick()
{
    TextBalloon->hide();
    if (!HasStarted || FFlashing || FBusy || ResultsWritten)
        return;
    // FBusy keeps keys and buttons out during the 600 ms pause; RepeatButtonClick runs after it is
    // cleared, since its guard would refuse a busy form.
    FBusy = true;
    Pause(600);
    FBusy = false;
    RepeatButtonClick();
}

bool TExercise_6Form::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still passed on, so the picture keeps its normal handling.
    if (watched == TransparentBitMap1 && event->type() == QEvent::MouseButtonRelease)
        PencilPaintBoxClick();
    return TExerciseForm::eventFilter(watched, event);
}

void TExercise_6Form::closeEvent(QCloseEvent *event)
{
    TExerciseForm::closeEvent(event);
    // Timers stop only when the close is accepted; a refused close leaves the flash and cursor
    // running.
    if (event->isAccepted()) {
        SyllableTimer->stop();
        TextCursorTimer->stop();
    }
}

} // namespace lx::exercise
