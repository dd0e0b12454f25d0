/*
 * Typing exercise: each word of the pupil's typing list is either spoken or flashed, and the pupil
 * then types it and presses Enter. The list lives in a table holding the pupil's rows. Each row
 * keeps a streak of correct typings and a total, and a word whose streak meets the norm drops out
 * of the run. Control runs from PrepareFirstItem, which builds the run list, through a click on
 * the balloon or the pencil bitmap to StartRun, then Present, then the flash timer, then typing.
 * After that comes FormKeyPress, then Judge, then RightAnswer or WrongAnswer, which either present
 * the next word or call FinishRun. The flags FStarted, FPresenting, FBusy and ResultsWritten
 * decide when keys and buttons are taken.
 */
#include "exercises/praxmod_8/dllpraxmod_8.h"

#include "exercises/support/modulesession.h"
#include "exercises/support/turnrules.h"
#include "exercises/support/vserror.h"
#include "exercises/support/wordlistrules.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/modulestart.h"
#include "foundation/language/plist.h"
#include "foundation/language/syllables.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "foundation/typelist/typelist.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/ui/messagebox.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;
using lx::db::TTable;

namespace lx::exercise {

namespace {

const QString kDone = u"Je bent klaar met deze oefening."_s;

QFont flashFont()
{
    QFont font(u"Arial"_s);
    font.setPointSize(22);
    return font;
}

// Codes 192 to 255 are the upper half of Latin-1, mostly accented letters; every other key except
// backspace and Enter is ignored by FormKeyPress.
bool letterKey(QChar key)
{
    const ushort code = key.unicode();
    return key == u' ' || key == u'\'' || key == u'-' || (code >= 'A' && code <= 'Z')
           || (code >= 'a' && code <= 'z') || (code >= 192 && code <= 255);
}

// A loudspeaker with sound waves, shown instead of the word when the exercise speaks.
QPixmap speakerPicture()
{
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(60, 60, 60));
    p.drawPolygon(QPolygon({QPoint(6, 17), QPoint(16, 17), QPoint(30, 5), QPoint(30, 43), QPoint(16, 31), QPoint(6, 31)}));
    p.setBrush(Qt::NoBrush);
    // QPainter angles are in sixteenths of a degree: a start of -60° with a span of 120° draws the
    // part of each ellipse to the right of its centre. The three growing rectangles give three
    // waves.
    p.drawArc(QRect(26, 14, 16, 20), -60 * 16, 120 * 16);
    p.drawArc(QRect(24, 6, 28, 36), -60 * 16, 120 * 16);
    p.drawArc(QRect(22, -2, 40, 52), -60 * 16, 120 * 16);
    return QPixmap::fromImage(image);
}

// A small red flag: the word is among the pupil's difficult words.
QPixmap flagPicture()
{
    QImage image(24, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(QColor(90, 60, 30), 2));
    p.drawLine(4, 2, 4, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 0, 0));
    p.drawPolygon(QPolygon({QPoint(5, 3), QPoint(22, 9), QPoint(5, 16)}));
    return QPixmap::fromImage(image);
}

} // namespace

TFlashBox::TFlashBox(QWidget *parent)
    : QWidget(parent)
{
    setFont(flashFont());
}

void TFlashBox::ShowText(const QString &text, int left)
{
    FText = text;
    FLeft = left;
    // repaint paints at once instead of queueing an update, so each step of the syllable build-up
    // in Present shows even though the loop pauses between steps.
    repaint();
}

void TFlashBox::Clear()
{
    ShowText(QString());
}

void TFlashBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (FText.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font());
    // A negative left centres the text: with a width of 300 and a text advance of 100, x is 100.
    const int x = FLeft >= 0 ? FLeft : (width() - metrics.horizontalAdvance(FText)) / 2;
    // Centres the line box vertically; the text is drawn at its baseline, which lies ascent pixels
    // below that top.
    const int top = height() / 2 - metrics.height() / 2 - 1;
    painter.drawText(x, top + metrics.ascent(), FText);
}

TExercise_8Form::TExercise_8Form(QWidget *parent)
    // The word's frame takes the top of the form: the curls go under the answer.
    : TExerciseForm(8, TModuleTraits{.rewardCount = 8, .rewardFirst = {260, 592}}, parent)
{
    // The word frame, the flash box and the speaker share the top of the form and stay hidden
    // until PencilPaintBoxClick shows either the speaker (voice) or the frame with the box.
    Shape2 = new QFrame(this);
    Shape2->setObjectName(u"Shape2"_s);
    Shape2->setGeometry(249, 19, 320, 59);
    Shape2->setStyleSheet(u"QFrame#Shape2 { background: white; border: 2px solid #404040; border-radius: 8px; }"_s);
    PaintBox1 = new TFlashBox(this);
    PaintBox1->setObjectName(u"PaintBox1"_s);
    PaintBox1->setGeometry(259, 29, 300, 39);
    imSpeaker = new QLabel(this);
    imSpeaker->setObjectName(u"imSpeaker"_s);
    imSpeaker->setPixmap(speakerPicture());
    imSpeaker->setGeometry(377, 24, 64, 48);
    for (QWidget *w : {static_cast<QWidget *>(Shape2), static_cast<QWidget *>(PaintBox1),
                       static_cast<QWidget *>(imSpeaker)})
        w->hide();

    Panel2 = new QFrame(this);
    Panel2->setObjectName(u"Panel2"_s);
    Panel2->setGeometry(252, 482, 480, 48);
    Panel2->setStyleSheet(u"QFrame#Panel2 { background: white; border: 1px solid black; }"_s);
    UserStrLabel = new QLabel(Panel2);
    UserStrLabel->setObjectName(u"UserStrLabel"_s);
    QFont typed(u"Arial"_s);
    typed.setPixelSize(29);
    UserStrLabel->setFont(typed);
    UserStrLabel->setStyleSheet(u"background: transparent; border: none;"_s);
    TextCursor = new QLabel(Panel2);
    TextCursor->setObjectName(u"TextCursor"_s);
    TextCursor->setStyleSheet(u"background: black;"_s);
    TextCursor->resize(2, 32);
    TextCursor->hide();
    imFlag = new QLabel(Panel2);
    imFlag->setObjectName(u"imFlag"_s);
    imFlag->setPixmap(flagPicture());
    imFlag->setGeometry(6, 8, 24, 32);
    imFlag->setStyleSheet(u"background: transparent; border: none;"_s);
    imFlag->hide();
    // Places the empty label and the cursor before the first key arrives.
    ShowUserStr();

    FlashTimer = new QTimer(this);
    FlashTimer->setObjectName(u"FlashTimer"_s);
    // Single shot: each start in Present gives one flash, whose length is set in PrepareFirstItem.
    FlashTimer->setSingleShot(true);
    connect(FlashTimer, &QTimer::timeout, this, &TExercise_8Form::FlashTimerTimer);
    TextCursorTimer = new QTimer(this);
    TextCursorTimer->setObjectName(u"TextCursorTimer"_s);
    // StartTyping restarts the timer at 300 ms and each tick switches between 300 and 600, so this
    // interval serves only until the first start.
    TextCursorTimer->setInterval(400);
    connect(TextCursorTimer, &QTimer::timeout, this, &TExercise_8Form::TextCursorTimerTimer);

    // The balloon and the girl start the run; later the balloon only hides.
    TextBalloon->setGeometry(529, 104, 311, 153);
    TextBalloon->OnClick = [this](TWordBankCell *) { TextBalloonClick8(); };
    // The filter lets a click on the pencil bitmap start the run; see eventFilter.
    TransparentBitMap1->installEventFilter(this);
    btHelpExercise->hide();
    btRepeat->show();
    btRepeat->OnClick = [this](TWordBankCell *) { RepeatButtonClick(); };
    TextBalloon->raise();
}

TExercise_8Form::~TExercise_8Form()
{
    if (tbTypeList && tbTypeList->Active())
        tbTypeList->Close();
}

QString TExercise_8Form::InstructionText() const
{
    return u"Typ het woord dat de juf zegt."_s;
}

QString TExercise_8Form::CurrentItem() const
{
    return RunList.Current().word;
}

int TExercise_8Form::GetItemCount() const
{
    return RunList.Count();
}

bool TExercise_8Form::Flashing() const
{
    // True while the word is on screen or being spoken or built up; keys and the repeat button are
    // ignored meanwhile.
    return FlashTimer->isActive() || FPresenting;
}

double TExercise_8Form::SettingFloat(const QString &field) const
{
    // Returns 0.0 when the settings table is missing, closed or empty, or when it lacks the field.
    if (!tbPupilSettings || !tbPupilSettings->Active() || tbPupilSettings->IsEmpty())
        return 0.0;
    const auto *f = tbPupilSettings->FindField(field);
    return f ? f->AsFloat() : 0.0;
}

// Typing list

void TExercise_8Form::PrepareFirstItem()
{
    tbTypeList = std::make_unique<TTable>(Aliases::Product, TypeList::TableName);
    tbTypeList->SetSession(ModuleSession());
    tbTypeList->SetIndexFieldNames(TypeList::IndexFields);
    tbTypeList->Open();
    // Limits the table to this pupil's rows; every later First, IsEmpty and delete works inside
    // this range.
    tbTypeList->SetRange({PupilNo()}, {PupilNo()});
    // A typing list whose every word is mastered is done with; without one, the words are missing.
    FListMastered = !tbTypeList->IsEmpty();
    BuildRunList();
    WordList = RunList.Words();  // what the difficult-word notice searches
    if (RunList.IsEmpty()) {
        // An empty run removes the pupil's rows, so the next run draws a fresh list.
        DeleteTypeList();
        FNothingToDo = true;
    } else {
        // Reset because there are words to practise, so NoItemsToPractise never takes the mastered
        // path.
        FListMastered = false;
        TextBalloon->SetCellText(UseVoice ? u"Luister goed en typ het woord dan in. Klik hier om te beginnen."_s
                                          : u"Kijk goed naar het woord en typ het woord dan in. Klik hier om te beginnen."_s);
    }
    FlashTimer->setInterval(FlashInterval(SettingFloat(u"Ex8FlashTime"_s)));
}

void TExercise_8Form::BuildRunList()
{
    // Without rows, new words are drawn from the exercise's word list and stored as rows with zero
    // counts. In the run, each word serves both as shown word and as row word.
    if (tbTypeList->IsEmpty()) {
        QStringList words;
        // If the word list cannot be read, the run list is left as it was and no rows are written.
        if (!ReadNewWords(words))
            return;
        words = NewTypeListWords(words, CFG.MaxSizeTypeList);
        CreateTypeList(words);
        QList<TRunWord> run;
        for (const QString &w : std::as_const(words))
            run << TRunWord{w, w};
        RunList.Assign(run);
        return;
    }
    // Existing rows are turned into a run according to the correct-typing norm.
    RunList.Assign(RunFromRows(TypeListRows(), ModuleSetting(u"TypeCorrectNorm"_s)));
}

bool TExercise_8Form::ReadNewWords(QStringList &words)
{
    TTable lists(Aliases::Product, u"LISTS"_s);
    lists.SetSession(ModuleSession());
    lists.SetReadOnly(true);
    lists.Open();
    // Finds the word list named by the current exercise's WordListNo. It shows "Niet gevonden" and
    // fails when the exercise table is closed or empty or the list is absent.
    if (!Exercises->Active() || Exercises->IsEmpty()
        || !lists.Locate(u"WordListNo"_s, Exercises->FieldByName(u"WordListNo"_s).AsInteger())) {
        lx::ui::information(u"Niet gevonden"_s, this);
        return false;
    }
    words = WordListItems(lists.FieldByName(u"Lines"_s).AsString(), RulesForModule(8));
    return true;
}

void TExercise_8Form::CreateTypeList(const QStringList &words)
{
    for (const QString &word : words) {
        tbTypeList->Append();
        tbTypeList->FieldByName(u"PupilNo"_s).SetAsInteger(PupilNo());
        tbTypeList->FieldByName(u"WordStr"_s).SetAsString(word);
        tbTypeList->FieldByName(u"CTypedCorrect"_s).SetAsInteger(0);
        tbTypeList->FieldByName(u"CTotalTyped"_s).SetAsInteger(0);
        tbTypeList->Post();
    }
    tbTypeList->FlushBuffers();
}

QList<TTypeListRow> TExercise_8Form::TypeListRows()
{
    QList<TTypeListRow> rows;
    for (tbTypeList->First(); !tbTypeList->Eof(); tbTypeList->Next())
        rows << TTypeListRow{tbTypeList->FieldByName(u"WordStr"_s).AsString(),
                             tbTypeList->FieldByName(u"CTypedCorrect"_s).AsInteger()};
    return rows;
}

// The percentage counts all of the pupil's rows, including words already removed from the run, so
// it can rise past the norm before the run list is empty.
int TExercise_8Form::MasteryPercentage()
{
    const int norm = ModuleSetting(u"TypeCorrectNorm"_s);
    const QList<TTypeListRow> rows = TypeListRows();
    int mastered = 0;
    for (const TTypeListRow &row : rows)
        mastered += TypeList::Mastered(row.typedCorrect, norm) ? 1 : 0;
    return TypeList::MasteryPercentage(mastered, static_cast<int>(rows.size()));
}

void TExercise_8Form::DeleteTypeList()
{
    // Each pass deletes whatever row is first in the pupil's range until none is left.
    while (!tbTypeList->IsEmpty()) {
        tbTypeList->First();
        tbTypeList->Delete();
    }
    tbTypeList->FlushBuffers();
}

void TExercise_8Form::ClearPassedTypeList()
{
    // The next run draws a new list. The exercise still closes when the list stays: the next run
    // practises it again.
    try {
        // The deletions run in one transaction on the typing-list table. On an engine error the
        // pupil sees a warning asking to tell the teacher, and the exercise still closes.
        lx::db::TTransaction transaction(ModuleSession().Database(Aliases::Product), {TypeList::TableName});
        DeleteTypeList();
        transaction.Commit();
    } catch (const lx::db::EDBEngineError &e) {
        lx::ui::warning(u"Je woorden zijn nog niet van je lijst gehaald.\n\n%1"_s.arg(e.Message())
                            + lx::db::TellTheTeacher(e),
                        this);
    }
}

void TExercise_8Form::UpdateRow(const QString &rowWord, bool right)
{
    // The teacher may have emptied the list meanwhile: the typing is kept in a new row.
    if (!tbTypeList->FindKey({PupilNo(), rowWord})) {
        // A row that is missing is recreated with zero counts before the answer is counted.
        tbTypeList->Append();
        tbTypeList->FieldByName(u"PupilNo"_s).SetAsInteger(PupilNo());
        tbTypeList->FieldByName(u"WordStr"_s).SetAsString(rowWord);
        tbTypeList->FieldByName(u"CTypedCorrect"_s).SetAsInteger(0);
        tbTypeList->FieldByName(u"CTotalTyped"_s).SetAsInteger(0);
    } else {
        tbTypeList->Edit(lx::db::RowLockWaitMs); // the teacher's deletion holds a row only briefly
    }
    auto &streak = tbTypeList->FieldByName(u"CTypedCorrect"_s);
    auto &total = tbTypeList->FieldByName(u"CTotalTyped"_s);
    // A right answer extends the streak and a wrong one resets it to 0; both raise the total. Both
    // are capped at 32767. For example, streak 2 and total 5 become 3 and 6 after a right answer,
    // or 0 and 6 after a wrong one.
    streak.SetAsInteger(right ? qMin(streak.AsInteger() + 1, 32767) : 0);
    total.SetAsInteger(qMin(total.AsInteger() + 1, 32767));
    tbTypeList->Post();
    // Flushed after every answer, so the counts are stored even if the run is left early.
    tbTypeList->FlushBuffers();
}

// Start

void TExercise_8Form::showEvent(QShowEvent *event)
{
    TExerciseForm::showEvent(event);
    for (TWordBankCell *cell : RewardCells)
        cell->hide();
}

bool TExercise_8Form::eventFilter(QObject *watched, QEvent *event)
{
    // Only a release before the start counts; the event is still passed on to the base filter.
    if (watched == TransparentBitMap1 && event->type() == QEvent::MouseButtonRelease && !FStarted)
        PencilPaintBoxClick();
    return TExerciseForm::eventFilter(watched, event);
}

void TExercise_8Form::TextBalloonClick8()
{
    // Before the start a balloon click starts the run; afterwards it only hides the balloon.
    if (!FStarted && !ResultsWritten) {
        PencilPaintBoxClick();
        return;
    }
    TextBalloon->hide();
}

void TExercise_8Form::PencilPaintBoxClick()
{
    // Guards against a second start from the balloon and the pencil bitmap together.
    if (FStarted || ResultsWritten)
        return;
    if (FNothingToDo || RunList.IsEmpty()) {
        NoItemsToPractise();
        return;
    }
    FStarted = true;
    TextBalloon->hide();
    if (UseVoice) {
        imSpeaker->show();
    } else {
        Shape2->show();
        PaintBox1->show();
        PaintBox1->raise();
    }
    HasStarted = true;  // the shared controls of the form answer from now on
    StartRun();
}

void TExercise_8Form::StartRun()
{
    // The buttons are disabled and FPresenting holds off keys during the 600 ms pause before the
    // first word.
    for (auto *button : {btHelp, btDia, btRepeat})
        button->setEnabled(false);
    FPresenting = true;
    Pause(600);
    FPresenting = false;
    // Every word that gets shown first gets a report line of its own.
    ReportList.append(report::Item(CurrentItem()));
    Present();
    for (auto *button : {btHelp, btDia, btRepeat})
        button->setEnabled(true);
}

// Nothing to practise: the typing list has been emptied and a fresh one is drawn next time. The
// pupil leaves without a result, through the continue arrow when the list was mastered.
void TExercise_8Form::NoItemsToPractise()
{
    // Set so that later clicks on the pencil or the balloon do nothing.
    FStarted = true;
    if (!FListMastered) {
        TExerciseForm::NoItemsToPractise();
        return;
    }
    // Marks the results as written without writing any, so the pupil leaves without a result.
    ResultsWritten = true;
    ModuleStart::MarkFailed();
    TalkBalloon(kDone, true);
    close();
}

// Presenting and typing

void TExercise_8Form::Present()
{
    const QString word = CurrentItem();
    // The flag is looked up only on a word's first showing; after a mistake it keeps its state.
    if (cMistakes == 0) {
        PList->First();
        imFlag->setVisible(PList->Locate(u"WordStr"_s, word));
    }
    UserStr.clear();
    ShowUserStr();
    StopCursor();
    if (UseVoice) {
        FPresenting = true;  // keys typed while the word sounds are not taken
        Speak(word);
        FPresenting = false;
        StartTyping();
        return;
    }
    if (cMistakes > 0) {
        // After a mistake the word comes back syllable by syllable.
        const QString split = Syllables().Split(word);
        const QStringList parts = split.split(u'-', Qt::SkipEmptyParts);
        const QFontMetrics metrics(PaintBox1->font());
        const int left = qMax(0, (PaintBox1->width() - metrics.horizontalAdvance(split)) / 2);
        // Ex8PauseTime is in seconds and is rounded to milliseconds: 0.75 gives 750.
        const int pause = qMax(0, static_cast<int>(SettingFloat(u"Ex8PauseTime"_s) * 1000.0 + 0.5));
        QString shown;
        FPresenting = true;
        for (const QString &part : parts) {
            shown += (shown.isEmpty() ? QString() : u"-"_s) + part;
            PaintBox1->ShowText(shown, left);
            Pause(pause);
        }
        FPresenting = false;
    } else {
        PaintBox1->ShowText(word);
    }
    // In the syllable case the flash starts only after the last part, so the whole word stays up
    // for one flash interval.
    FlashTimer->start();
}

void TExercise_8Form::FlashTimerTimer()
{
    FlashTimer->stop();
    PaintBox1->Clear();
    StartTyping();
}

void TExercise_8Form::StartTyping()
{
    ShowUserStr();
    TextCursor->show();
    // The cursor shows first; the ticks then alternate, keeping it visible 300 ms and hidden 600
    // ms.
    TextCursorTimer->start(300);
}

void TExercise_8Form::ShowUserStr()
{
    UserStrLabel->setText(UserStr);
    UserStrLabel->adjustSize();
    const int width = UserStrLabel->width();
    // The label is centred in Panel2, and the cursor sits just right of the text, kept within the
    // panel. With a 480-wide panel and 100-wide text, the label is at 190 and the cursor at 291.
    UserStrLabel->move((Panel2->width() - width) / 2, (Panel2->height() - UserStrLabel->height()) / 2);
    TextCursor->move(qMin(Panel2->width() - 4, UserStrLabel->x() + (UserStr.isEmpty() ? 0 : width) + 1),
                     (Panel2->height() - TextCursor->height()) / 2);
}

void TExercise_8Form::StopCursor()
{
    TextCursorTimer->stop();
    TextCursor->hide();
}

void TExercise_8Form::TextCursorTimerTimer()
{
    TextCursor->setVisible(TextCursor->isHidden());
    TextCursorTimer->setInterval(TextCursor->isVisible() ? 300 : 600);
}

void TExercise_8Form::FormKeyPress(QChar key)
{
    // Keys are ignored before the start, after the results, during a flash or a repeat, and when
    // the run list is empty.
    if (!FStarted || !HasStarted || ResultsWritten || Flashing() || FBusy || RunList.IsEmpty())
        return;
    const ushort code = key.unicode();
    if (code == 8) {
        UserStr.chop(1);
    } else if (letterKey(key)) {
        UserStr += key;
    } else if (code == 13) {
        // Enter on an empty answer does nothing, so no empty attempt is judged.
        if (UserStr.isEmpty())
            return;
        TextBalloon->hide();
        Judge();
        HideFullRewardRow();
        return;
    } else {
        return;
    }
    TextBalloon->hide();
    ShowUserStr();
    HideFullRewardRow();
}

// Once every reward cell is filled, the next key hides them all.
void TExercise_8Form::HideFullRewardRow()
{
    if (!RewardRowFull())
        return;
    for (TWordBankCell *cell : RewardCells)
        cell->hide();
}

void TExercise_8Form::Judge()
{
    StopCursor();
    // Surrounding blanks do not count. Any result of CheckSpelling other than seNoMistake is
    // treated as wrong.
    const QString typed = UserStr.trimmed();
    const QString word = CurrentItem();
    if (CheckSpelling(this, 320, 115, typed, word) == TSpellingError::seNoMistake)
        RightAnswer();
    else
        WrongAnswer(typed);
}

void TExercise_8Form::WrongAnswer(const QString &typed)
{
    const TRunWord current = RunList.Current();
    PList->AddWord(current.word, typed);
    ++cMistakes;
    bool present = true;
    // Below SkipWordCount the same word returns, split into syllables. Reaching the count skips
    // it: with a count of 3, the third wrong answer moves on and counts the word as done.
    if (cMistakes < ModuleSetting(u"SkipWordCount"_s)) {
        ReportList.append(report::Wrong(typed));
    } else {
        TalkBalloon(u"Dat woord slaan we even over."_s, true);
        ReportList.append(report::Wrong(typed + u" (overgeslagen)"_s));
        cMistakes = 0;
        RunList.Advance();
        ++cDone;
        present = false;
    }
    // The wrong answer is written to the row of the word just asked, even when it was skipped.
    UpdateRow(current.rowWord, false);
    // MaxItems counts words finished, whether right or skipped.
    if (cDone >= ModuleSetting(u"MaxItems"_s)) {
        FinishRun();
        return;
    }
    // A skipped word's successor is asked in the report only when it is shown.
    if (!present)
        ReportList.append(report::Item(CurrentItem()));
    Present();
}

void TExercise_8Form::RightAnswer()
{
    const TRunWord current = RunList.Current();
    ++cDone;
    cMistakes = 0;
    ++cCorrect;
    PList->DeleteWord(current.word);
    RewardRightItem();
    ReportList.append(current.word);
    UpdateRow(current.rowWord, true);
    // Looks the row up again, since UpdateRow may have appended it, and reads the new streak to
    // decide whether the word leaves the run.
    tbTypeList->FindKey({PupilNo(), current.rowWord});
    if (TypeList::Mastered(tbTypeList->FieldByName(u"CTypedCorrect"_s).AsInteger(),
                           ModuleSetting(u"TypeCorrectNorm"_s)))
        RunList.RemoveCurrent();  // the word after it is current now
    else
        RunList.Advance();
    // Checked before MaxItems: reaching the norm or emptying the run ends the exercise even if
    // items remain.
    if (MasteryPercentage() >= Norm() || RunList.IsEmpty()) {
        FinishRun();
        return;
    }
    UserStr.clear();
    ShowUserStr();
    if (cDone >= ModuleSetting(u"MaxItems"_s)) {
        FinishRun();
        return;
    }
    ReportList.append(report::Item(CurrentItem()));
    Present();
}

int TExercise_8Form::ResultPercentage()
{
    return MasteryPercentage();
}

void TExercise_8Form::FinishRun()
{
    StopCursor();
    FlashTimer->stop();
    // After the end the balloon no longer reacts to clicks.
    TextBalloon->OnClick = nullptr;
    // Decided before WriteResults. Only a passed run clears the typing list; otherwise the same
    // list is practised next time.
    const bool passed = ResultsOK(MasteryPercentage(), Norm());
    WriteResults();
    if (passed)
        ClearPassedTypeList();
    TalkBalloon(kDone, true);
    // The close is queued, so the key handler that called FinishRun unwinds before the dialog
    // closes.
    QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
}

// Buttons

void TExercise_8Form::RepeatButtonClick()
{
    if (!HasStarted || ResultsWritten || RunList.IsEmpty() || Flashing() || FBusy)
        return;
    // FBusy keeps keys and a second repeat out while the word is shown again; the repeat is
    // reported after it has been shown.
    FBusy = true;
    for (auto *button : {btHelp, btDia, btRepeat})
        button->setEnabled(false);
    Present();
    ReportList.append(report::Repeated(FirstName, CurrentItem()));
    for (auto *button : {btHelp, btDia, btRepeat})
        button->setEnabled(true);
    FBusy = false;
}

} // namespace lx::exercise
