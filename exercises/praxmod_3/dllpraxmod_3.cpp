/*
 * Runs the sentence-gap exercise on screen: ten sentence lines on a board, each with a pencil mark
 * when its word is on the practice list and a cell for a tick or cross. One white panel, Panel1,
 * is moved over the active line and shows the sentence with the answer in the gap and a blinking
 * cursor; keys edit Answers for that line. Clicking another line or pressing Enter hands the
 * active line to Judge, which counts mistakes, skips a line after too many and records results.
 * The sentencegap rules supply the text shown, the word judged and the prompts.
 */
#include "exercises/praxmod_3/dllpraxmod_3.h"

#include "exercises/support/pictures.h"
#include "exercises/support/showtopp.h"
#include "exercises/support/turnrules.h"
#include "exercises/support/vserror.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/language/plist.h"
#include "platform/db/table.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QTimer>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

// Top of each of the ten lines in pixels; labels, pencils, result cells and Panel1 are all placed
// from these.
constexpr int kLineTops[TExercise_3Form::kLines] = {88, 130, 172, 214, 255, 297, 338, 379, 419, 461};

QFont lineFont()
{
    QFont font(u"Arial"_s);
    font.setPixelSize(29);
    return font;
}

} // namespace

void TSentenceLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnClick)
        OnClick(this);
    QLabel::mouseReleaseEvent(event);
}

TExercise_3Form::TExercise_3Form(QWidget *parent)
    : TExerciseForm(3, TModuleTraits{.rewardCount = 7}, parent)
{
    btDia->setObjectName(u"WordBankCell5"_s);
    TextBalloon->setGeometry(656, 47, 311, 153);

    for (int i = 0; i < kLines; ++i) {
        auto *label = new TSentenceLabel(this);
        label->setObjectName(u"Label%1"_s.arg(i + 1));
        // Tag is 1-based; every lookup in Gaps, Answers, Mistakes, Helps and the other arrays
        // subtracts one.
        label->FTag = i + 1;
        label->setFont(lineFont());
        label->setStyleSheet(u"color: black; background: transparent;"_s);
        label->setGeometry(145, kLineTops[i], 606, 36);  // within the paper on the board
        label->OnClick = [this](TSentenceLabel *sender) { ClickLabel(sender); };
        label->hide();
        Labels[i] = label;

        auto *pencil = new QLabel(this);
        pencil->setObjectName(u"Pencil%1"_s.arg(i + 1));
        pencil->setProperty("Tag", i + 1);
        pencil->setPixmap(QPixmap::fromImage(pictures::Pencil()));
        pencil->setGeometry(110 - 28, kLineTops[i] + 6, 24, 24);
        pencil->hide();
        Pencils[i] = pencil;

        auto *result = new TWordBankCell(this);
        result->setObjectName(u"Result%1"_s.arg(i + 1));
        result->SetTag(i + 1);
        result->setGeometry(116, kLineTops[i] + 9, 18, 18);
        result->SetTransparentBackColor(true);
        result->SetLineStyle(lx::cells::psClear);
        result->hide();
        ResultCells[i] = result;
    }

    Panel1 = new QLabel(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFont(lineFont());
    Panel1->setStyleSheet(u"background: white; border: 1px solid black; padding-left: 1px;"_s);
    Panel1->setGeometry(143, kLineTops[0] - 2, 490, 38);
    Panel1->hide();
    TextCursor = new QLabel(Panel1);
    TextCursor->setObjectName(u"TextCursor"_s);
    TextCursor->setStyleSheet(u"background: black;"_s);
    TextCursor->resize(2, 30);
    TextCursor->hide();
    // The timer runs from construction; CursorTick keeps the cursor hidden while there is no
    // active line or the panel is hidden.
    TextCursorTimer = new QTimer(this);
    TextCursorTimer->setObjectName(u"TextCursorTimer"_s);
    TextCursorTimer->setInterval(400);
    connect(TextCursorTimer, &QTimer::timeout, this, &TExercise_3Form::CursorTick);
    TextCursorTimer->start();

    TextBalloon->raise();
}

QString TExercise_3Form::InstructionText() const
{
    return u"Lees de zin en vul dan het goede woord in."_s;
}

QString TExercise_3Form::CurrentItem() const
{
    return ActiveLine ? Gaps[ActiveLine->Tag() - 1].expected : QString();
}

void TExercise_3Form::PrepareFirstItem()
{
    // A sentence without a gap could never be answered: it is not offered.
    WordList.removeIf([](const QString &s) { return !sentencegap::ParseSentence(s).valid(); });
    const int items = GetItemCount();
    ExpectedWords.clear();
    for (int i = 0; i < kLines; ++i) {
        // Lines past the item count are cleared and hidden, and their hidden state keeps them out
        // of ClickLabel and NextOpenLine.
        if (i >= items) {
            Labels[i]->clear();
            Labels[i]->hide();
            continue;
        }
        Gaps[i] = sentencegap::ParseSentence(WordList.at(i));
        Labels[i]->setText(sentencegap::DottedSentence(Gaps[i]));
        Labels[i]->show();
        ExpectedWords.append(Gaps[i].expected);
        PList->First();
        Pencils[i]->setVisible(PList->Locate(u"WordStr"_s, Gaps[i].expected));
    }
    TextBalloon->SetCellText(u"Dag "_s + FirstName + u".\n"_s + InstructionText());
    if (items == 0)
        return;  // the first activation tells the pupil
    // No start click: line 1 is ready for typing when the form comes up.
    HasStarted = true;
    for (auto *button : {btHelpExercise, btHelp, btDia})
        button->setEnabled(true);
    ClickLabel(Labels[0]);
}

void TExercise_3Form::FirstActivation()
{
    if (tbPupilSettings->IsEmpty())
        return;
    // The notice looks at the words to be typed, not at the sentences.
    TShowTopPForm notice(this);
    notice.MaxWords = GetItemCount();
    notice.SetPracticeListStr(tbPupilSettings->FieldByName(u"PersonalWords"_s).AsString());
    notice.WordList = &ExpectedWords;
    notice.TopPWord = notice.GetTopPWord();
    // A negative TopPWord means no word qualified for the notice.
    if (notice.TopPWord < 0)
        return;
    PlaceNotice(notice, this);
    notice.exec();
}

void TExercise_3Form::ClickLabel(TSentenceLabel *sender)
{
    // FBusy blocks re-entry while Judge or a prompt is running; nothing acts before the start or
    // after results are written.
    if (!HasStarted || FBusy || ResultsWritten || !sender)
        return;
    TSentenceLabel *next = sender;
    if (ActiveLine) {
        TSentenceLabel *active = ActiveLine;
        const int index = active->Tag() - 1;
        active->setText(Panel1->text());
        // With no answer the line goes back to dots, and an answer unchanged since Pick is not
        // judged again, so clicking away without typing costs nothing.
        if (Answers[index].isEmpty()) {
            active->setText(sentencegap::DottedSentence(Gaps[index]));
        } else if (active->text() != CaptionAtPick) {
            FBusy = true;
            // Judge returns the same line after a counted wrong answer, or nullptr when the line
            // is finished; a nullptr falls back to the line clicked.
            next = Judge(active);
            if (!next)
                next = sender;
            FBusy = false;
            Panel1->show();
            if (RewardRowFull())
                ResetRewards();
        }
    }
    // cDone counts right and skipped lines; once it reaches the item count, the run ends instead
    // of picking.
    if (cDone >= GetItemCount()) {
        ActiveLine = nullptr;
        StopCursor();
        Panel1->hide();
        EndRun(u"Je bent klaar met deze oefening."_s);
        return;
    }
    // A finished line is disabled, so clicking it leaves no active line and hides the panel.
    if (next->isEnabled() && !next->isHidden()) {
        Pick(next);
    } else {
        ActiveLine = nullptr;
        StopCursor();
        Panel1->hide();
    }
}

void TExercise_3Form::Pick(TSentenceLabel *line)
{
    ActiveLine = line;
    Panel1->move(Panel1->x(), line->y() - 2);
    ShowInput();
    // Remembered so ClickLabel can tell whether anything was typed on this line.
    CaptionAtPick = Panel1->text();
    Panel1->show();
    Panel1->raise();
    TextCursor->show();
    TextCursorTimer->start();
}

void TExercise_3Form::ShowInput()
{
    if (!ActiveLine)
        return;
    const int index = ActiveLine->Tag() - 1;
    Panel1->setText(sentencegap::InputText(Gaps[index], Answers[index]));
    const QFontMetrics metrics(Panel1->font());
    // The text before the gap and the answer are measured as one string; the cursor goes 4 pixels
    // past that width, held at least 4 pixels inside the panel's right edge.
    const int end = metrics.horizontalAdvance(sentencegap::TextBeforeGap(Gaps[index]) + Answers[index]);
    TextCursor->move(qMin(Panel1->width() - 4, 2 + end + 2), 4);
}

TSentenceLabel *TExercise_3Form::Judge(TSentenceLabel *line)
{
    const int index = line->Tag() - 1;
    const sentencegap::Gap &gap = Gaps[index];
    Pencils[index]->hide();
    StopCursor();
    Panel1->hide();
    const QString typed = sentencegap::TypedWord(gap, Answers[index]);
    // The whole gap word with the answer inserted is judged, not the gap text alone.
    const bool right = CheckSpelling(this, 200, 100, typed, gap.expected) == TSpellingError::seNoMistake;
    if (!right) {
        // A wrong word is added to the practice list together with what was typed.
        PList->AddWord(gap.expected, typed);
        ++Mistakes[index];
        ResultCells[index]->SetPicture(pictures::Cross());
        ResultCells[index]->show();
        // Example: with SkipWordCount 3, the first two wrong answers return the line for another
        // try; the third strikes it out and counts it as done.
        if (Mistakes[index] < ModuleSetting(u"SkipWordCount"_s)) {
            ReportList.append(report::Wrong(gap.sentence + u", "_s + typed));
            return line;  // the same line again
        }
        ++cDone;
        QFont struck = line->font();
        struck.setStrikeOut(true);
        line->setFont(struck);
        line->setEnabled(false);
        TalkBalloon(u"Die zin woord slaan we maar over. Klik maar op een andere zin."_s, false);
        ReportList.append(report::Wrong(gap.sentence + u", "_s + typed + u" (overgeslagen)"_s));
        return nullptr;
    }
    ++cDone;
    // Only an answer with no earlier mistake and at most one prompt counts as correct, leaves the
    // practice list and earns a reward.
    if (Mistakes[index] == 0 && Helps[index] < 2) {
        PList->DeleteWord(gap.expected);
        ++cCorrect;
        RewardRightItem();
    }
    if (Helps[index] > 0)
        ReportList.append(report::PromptedTimes(gap.expected, FirstName, Helps[index]));
    ReportList.append(gap.sentence);
    line->setEnabled(false);
    ResultCells[index]->SetPicture(pictures::Tick());
    ResultCells[index]->show();
    return nullptr;
}

TSentenceLabel *TExercise_3Form::NextOpenLine(TSentenceLabel *after) const
{
    // Steps wrap over the shown lines: with 4 items and after at Tag 4, the steps try indices 0,
    // 1, 2, then 3; the line itself comes back when none is open.
    const int items = qMin(GetItemCount(), kLines);
    for (int step = 1; step <= items; ++step) {
        TSentenceLabel *line = Labels[(after->Tag() - 1 + step) % items];
        if (line->isEnabled() && !line->isHidden())
            return line;
    }
    return after;
}

void TExercise_3Form::FormKeyPress(QChar key)
{
    if (FBusy || ResultsWritten)
        return;
    TextBalloon->hide();
    if (!ActiveLine)
        return;
    QString &answer = Answers[ActiveLine->Tag() - 1];
    if (key.unicode() == 8) {
        answer.chop(1);
    } else if (key.unicode() == 13 || key.unicode() == 10) {
        TSentenceLabel *active = ActiveLine;
        // The next line is chosen before judging: a line finished now is passed over.
        active->setEnabled(false);
        TSentenceLabel *next = NextOpenLine(active);
        active->setEnabled(true);
        ClickLabel(next);
        return;
    } else if (sentencegap::TypedCharacter(key) && answer.size() < sentencegap::MaxAnswerLength) {
        answer += key;
    }
    ShowInput();
}

void TExercise_3Form::btHelpExerciseClick()
{
    if (!ActiveLine || FBusy || ResultsWritten)
        return;
    const int index = ActiveLine->Tag() - 1;
    if (!sentencegap::PromptApplies(Gaps[index], Answers[index]))
        return;
    ++Helps[index];
    const sentencegap::Prompt prompt = sentencegap::PromptNextLetter(Gaps[index], Answers[index]);
    FBusy = true;
    // Wrong characters come off one at a time with a 300 ms pause each; FBusy keeps keys and
    // clicks out meanwhile.
    for (int i = 0; i < prompt.erasures; ++i) {
        Answers[index].chop(1);
        ShowInput();
        Pause(300);
    }
    FBusy = false;
    Answers[index] = prompt.answer;
    ShowInput();
}

void TExercise_3Form::ResetRewards()
{
    ShowRewards();
}

void TExercise_3Form::StopCursor()
{
    TextCursorTimer->stop();
    TextCursor->hide();
}

void TExercise_3Form::CursorTick()
{
    if (!ActiveLine || Panel1->isHidden()) {
        TextCursor->hide();
        return;
    }
    // Toggles the cursor; the new interval keeps it shown for 300 ms and hidden for 800 ms.
    TextCursor->setVisible(TextCursor->isHidden());
    TextCursorTimer->setInterval(TextCursor->isVisible() ? 300 : 800);
}

void TExercise_3Form::closeEvent(QCloseEvent *event)
{
    TExerciseForm::closeEvent(event);
    // The line is dropped and the timer stopped only when the close is accepted; a refused close
    // leaves typing as it was.
    if (event->isAccepted()) {
        ActiveLine = nullptr;
        TextCursorTimer->stop();
    }
}

} // namespace lx::exercise
