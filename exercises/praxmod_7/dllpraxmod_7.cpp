/*
 * Runs the word-puzzle exercise. The page number read in PrepareFirstItem picks one of four puzzle
 * panels and shows each word of the list as a dotted answer line. A click, the first balloon click
 * or Enter goes through ClickLabel. It writes the typed text back onto the active line, has Judge
 * check a changed answer, and then Pick makes the next line active. Pick loads its word into the
 * puzzle, records its report line and opens the Panel1 input over the line. Judge ends in
 * RightAnswer or WrongAnswer; a wrong answer that is not skipped returns the same line to be
 * picked again, and the run ends once cDone reaches the item count.
 */
#include "exercises/praxmod_7/dllpraxmod_7.h"

#include "exercises/praxmod_7/puzzlerules.h"
#include "exercises/support/pictures.h"
#include "exercises/support/spelexer.h"
#include "exercises/support/turnrules.h"
#include "exercises/support/vserror.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/dice.h"
#include "foundation/language/plist.h"
#include "foundation/language/syllables.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/xmeminifile.h"
#include "platform/db/table.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QMouseEvent>
#include <QTimer>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

// Typing stops once the text already in the input is at least this many pixels wide.
constexpr int kNarrowerThan = 296;  // a line takes letters while its text is narrower than this

QFont arial(int pixels)
{
    QFont font(u"Arial"_s);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

void TAnswerLine::mouseReleaseEvent(QMouseEvent *event)
{
    // Only an enabled line fires OnClick, so finished or skipped lines ignore clicks.
    if (event->button() == Qt::LeftButton && OnClick && isEnabled())
        OnClick(this);
    QLabel::mouseReleaseEvent(event);
}

TExercise_7Form::TExercise_7Form(QWidget *parent)
    : TExerciseForm(7,
                    // The curls stand along the bottom edge, clear of the balloon above them.
                    TModuleTraits{.rewardCount = 8, .rewardFirst = {200, 702},
                                  .rewardSize = {56, 56}, .rewardStep = 62},
                    parent)
{
    TextBalloon->setGeometry(330, 540, 430, 140);
    // A balloon click also drives the exercise, see BalloonClick.
    TextBalloon->OnClick = [this](TWordBankCell *) { BalloonClick(); };
    // The board takes the middle: the girl stands below it, the buttons right of it.
    TransparentBitMap1->setGeometry(24, 506, 160, 260);
    // All four buttons are lined up in the right-hand column, keeping their own heights and
    // vertical places.
    for (TWordBankCell *button : {btHelpExercise, btRepeat, btHelp, btDia})
        button->setGeometry(832, button->y(), 168, button->height());
    // The puzzle and the word bank take the top of the form and the board its middle: name and
    // page go on the wall below the bank, right of the board.
    lbNamePupil->setGeometry(826, 345, 184, 32);
    lbPageNum->setGeometry(826, 381, 184, 32);

    PuzzleFrame = new QFrame(this);
    PuzzleFrame->setObjectName(u"PuzzleFrame"_s);
    PuzzleFrame->setGeometry(30, 30, 740, 130);
    PuzzleFrame->setFrameShape(QFrame::Box);
    PuzzleFrame->setStyleSheet(u"QFrame#PuzzleFrame { background: #C8E0F8; border: 2px solid #4060A0; }"_s);
    // Each puzzle panel fills the frame except a 6-pixel border.
    const QRect inside(6, 6, 728, 118);
    UpAndDown = new TUpAndDown(PuzzleFrame);
    UpAndDown->setObjectName(u"UpAndDown"_s);
    FindTheWord = new TFindTheWord(PuzzleFrame);
    FindTheWord->setObjectName(u"FindTheWord"_s);
    FindThisSyllable = new TFindThisSyllable(PuzzleFrame);
    FindThisSyllable->setObjectName(u"FindThisSyllable"_s);
    FindTheVowels = new TFindTheVowels(PuzzleFrame);
    FindTheVowels->setObjectName(u"FindTheVowels"_s);
    FindTheVowels->setFont(arial(32));
    // All four panels share the frame; they are hidden here, and SetExercisePage shows the one for
    // the page.
    for (TUpAndDown *panel : {UpAndDown, static_cast<TUpAndDown *>(FindTheWord),
                              static_cast<TUpAndDown *>(FindThisSyllable), static_cast<TUpAndDown *>(FindTheVowels)}) {
        panel->setGeometry(inside);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, Qt::white);
        panel->setPalette(palette);
        panel->hide();
    }

    for (int i = 0; i < kLines; ++i) {
        const int left = i < 8 ? 186 : 541;
        const int top = 184 + (i % 8) * 40;
        auto *line = new TAnswerLine(this);
        line->setObjectName(u"Line%1"_s.arg(i + 1));
        // FTag is 1-based; Judge and WordOf turn it back into a WordList index with Tag() - 1.
        line->FTag = i + 1;
        line->setFont(arial(19));
        line->setGeometry(left, top, 250, 30);
        line->setText(QString(50, u'.'));
        line->setCursor(Qt::PointingHandCursor);
        line->OnClick = [this](TAnswerLine *sender) { ClickLabel(sender); };
        Lines[i] = line;

        auto *pencil = new QLabel(this);
        pencil->setObjectName(u"Pencil%1"_s.arg(i + 1));
        pencil->setPixmap(QPixmap::fromImage(pictures::Pencil()));
        pencil->setGeometry(left - 56, top + 3, 24, 24);
        pencil->hide();
        Pencils[i] = pencil;

        auto *result = new TWordBankCell(this);
        result->setObjectName(u"Result%1"_s.arg(i + 1));
        result->SetTag(i + 1);
        result->setGeometry(left - 26, top + 6, 18, 18);
        result->SetTransparentBackColor(true);
        result->SetLineStyle(lx::cells::psClear);
        result->hide();
        ResultCells[i] = result;
    }

    // The word bank of pages 12 and 14: a note with the words of the lines, on the wall above
    // name and page in the buttons' column, clear of the board's frame and the lines' ends.
    tbNote = new QLabel(this);
    tbNote->setObjectName(u"tbNote"_s);
    tbNote->setGeometry(832, -4, 168, 340);
    tbNote->setStyleSheet(u"background: #FFF8B0; border: 1px solid #C0B060;"_s);
    tbNote->hide();
    // Bank labels are 19 pixels apart from y 14; the note's height sets how many fit visibly.
    for (int i = 0; i < kLines; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(u"BankWord%1"_s.arg(21 + i));
        label->setProperty("Tag", 21 + i);
        label->setFont(arial(16));
        label->setGeometry(842, 14 + i * 19, 152, 19);
        label->hide();
        BankLabels[i] = label;
    }

    Panel1 = new QLabel(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFont(arial(19));
    Panel1->setStyleSheet(u"background: white; border: 1px solid black; padding-left: 2px;"_s);
    Panel1->resize(223, 38);
    Panel1->hide();
    TextCursor = new QLabel(Panel1);
    TextCursor->setObjectName(u"TextCursor"_s);
    TextCursor->setStyleSheet(u"background: black;"_s);
    TextCursor->resize(2, 26);
    TextCursor->hide();
    TextCursorTimer = new QTimer(this);
    TextCursorTimer->setObjectName(u"TextCursorTimer"_s);
    TextCursorTimer->setInterval(400);
    connect(TextCursorTimer, &QTimer::timeout, this, &TExercise_7Form::CursorTick);
    // The cursor timer runs from the start; CursorTick keeps the cursor hidden while no line is
    // active.
    TextCursorTimer->start();

    TextBalloon->raise();
}

QString TExercise_7Form::InstructionText() const
{
    return u"Welk woord zie je staan? Vul dat woord in."_s;
}

QString TExercise_7Form::CurrentItem() const
{
    // With no active line there is no current word.
    return ActiveLine ? WordOf(ActiveLine) : QString();
}

QString TExercise_7Form::WordOf(const TAnswerLine *line) const
{
    // value() gives an empty word for a tag outside the list.
    return WordList.value(line->Tag() - 1);
}

TUpAndDown *TExercise_7Form::Puzzle() const
{
    // Any page other than the three named ones uses the UpAndDown panel.
    switch (Page) {
    case puzzle::FindTheWordPage:
        return FindTheWord;
    case puzzle::FindThisSyllablePage:
        return FindThisSyllable;
    case puzzle::FindTheVowelsPage:
        return FindTheVowels;
    default:
        return UpAndDown;
    }
}

int TExercise_7Form::PageSetting(const QString &setting) const
{
    // A missing, closed or empty settings table reads as 0.
    if (!tbPupilSettings || !tbPupilSettings->Active() || tbPupilSettings->IsEmpty())
        return 0;
    // The field name joins page and setting. Example: page 12 with "SkipWordCount" reads field
    // "Ex12SkipWordCount"; a missing field also gives 0.
    const auto *field = tbPupilSettings->FindField(u"Ex%1%2"_s.arg(Page).arg(setting));
    return field ? field->AsInteger() : 0;
}

int TExercise_7Form::Norm() const
{
    // Pages without a puzzle of their own have no norm.
    switch (Page) {
    case puzzle::UpAndDownPage:
    case puzzle::FindTheWordPage:
    case puzzle::FindThisSyllablePage:
    case puzzle::FindTheVowelsPage:
        return PageSetting(u"PercCorrect"_s);
    default:
        return 0;
    }
}

void TExercise_7Form::PrepareFirstItem()
{
    // The page was read with the list (its words are filtered by it); the lines follow it.
    Page = Exercises->FieldByName(u"ExercisePageNo"_s).AsInteger();
    TextBalloon->SetCellText(InstructionText());
    const int items = GetItemCount();
    for (int i = 0; i < kLines; ++i) {
        // Lines past the list are hidden, and only lines with a word get dots and a pencil.
        Lines[i]->setVisible(i < items);
        if (i >= items)
            continue;
        const QString word = WordList.at(i);
        Lines[i]->setText(puzzle::Dots(Page, word));
        PList->First();
        // The list is rewound before each Locate; a word found in PList's WordStr field gets its
        // pencil.
        Pencils[i]->setVisible(PList->Locate(u"WordStr"_s, word));
    }
    if (items == 0)
        return;  // the first activation tells the pupil
    // No start click: a line can be picked from the first moment.
    HasStarted = true;
    for (auto *button : {btHelpExercise, btHelp, btDia})
        button->setEnabled(true);
}

void TExercise_7Form::SetExercisePage()
{
    if (Page == puzzle::FindTheVowelsPage) {
        const TXMemIniFile lx(XDos::MainDir() + u"/lx.ini"_s);
        // ijWidth defaults to 2 and VowelCharacter to "."; only the first character of the setting
        // is kept.
        CFG.ijWidth = static_cast<std::uint16_t>(lx.readInteger(u"Configuratie"_s, u"ijWidth"_s, 2));
        CFG.VowelCharacter = lx.readString(u"Configuratie"_s, u"VowelCharacter"_s, u"."_s).left(1);
        // An empty setting falls back to ".", so at(0) below always has a character.
        if (CFG.VowelCharacter.isEmpty())
            CFG.VowelCharacter = u"."_s;
        FindTheVowels->Glyphs.VowelCharacter = CFG.VowelCharacter.at(0);
        FindTheVowels->Glyphs.ijWidth = CFG.ijWidth;
    }
    Puzzle()->show();
}

void TExercise_7Form::FirstActivation()
{
    if (Page == puzzle::FindThisSyllablePage || Page == puzzle::FindTheVowelsPage)
        FillWordBank();
    TExerciseForm::FirstActivation();  // the difficult-word notice
}

void TExercise_7Form::FillWordBank()
{
    tbNote->show();
    const int items = GetItemCount();
    TDice dice;
    // Each bank label takes a word drawn by the dice from the words on the lines.
    dice.SetRange(0, items - 1);
    for (int i = 0; i < kLines; ++i) {
        BankLabels[i]->setVisible(i < items);
        if (i < items) {
            BankLabels[i]->setText(WordList.at(dice.GetRandom()));
            BankLabels[i]->raise();
        }
    }
}

void TExercise_7Form::StrikeInBank(const QString &word)
{
    for (QLabel *label : BankLabels) {
        // Only the first visible, not yet struck label with that word is struck, so a word in the
        // bank twice is struck once per accepted answer.
        if (!label->isHidden() && label->text() == word && !label->font().strikeOut()) {
            QFont font = label->font();
            font.setStrikeOut(true);
            label->setFont(font);
            return;
        }
    }
}

void TExercise_7Form::BalloonClick()
{
    TextBalloonClick();  // hides the balloon
    if (!HasStarted || FBusy || ResultsWritten)
        return;
    if (cDone == 0 && !ActiveLine) {
        ClickLabel(Lines[0]);
        return;
    }
    // Otherwise the balloon had hidden the input; it is shown again, with the cursor if Talk found
    // it running.
    if (ActiveLine)
        ShowInput();
    if (FCursorWasRunning)
        TextCursorTimer->start();
}

void TExercise_7Form::ShowInput()
{
    if (!ActiveLine)
        return;
    Panel1->setText(Input);
    // The panel covers the active line, 2 pixels up and left of it.
    Panel1->move(ActiveLine->x() - 2, ActiveLine->y() - 2);
    const int textWidth = QFontMetrics(Panel1->font()).horizontalAdvance(Input);
    // The cursor follows the text but stays inside the panel. Example: text 300 pixels wide puts
    // it at 223 - 4 = 219.
    TextCursor->move(qMin(Panel1->width() - 4, 4 + textWidth), 6);
    Panel1->show();
    Panel1->raise();
}

void TExercise_7Form::StopCursor()
{
    TextCursorTimer->stop();
    TextCursor->hide();
}

void TExercise_7Form::CursorTick()
{
    if (!ActiveLine || Panel1->isHidden()) {
        TextCursor->hide();
        return;
    }
    // Toggles the cursor, visible for 300 ms and hidden for 800 ms.
    TextCursor->setVisible(TextCursor->isHidden());
    TextCursorTimer->setInterval(TextCursor->isVisible() ? 300 : 800);
}

void TExercise_7Form::Talk(const QString &text, bool modal)
{
    // Remembered so BalloonClick can restart the cursor after a balloon that did not wait.
    FCursorWasRunning = TextCursorTimer->isActive();
    StopCursor();
    TalkBalloon(text, modal);
    // A modal balloon is answered inside TalkBalloon, so the cursor can come back at once.
    if (modal && FCursorWasRunning && ActiveLine)
        TextCursorTimer->start();
}

void TExercise_7Form::Pick(TAnswerLine *line)
{
    // HelpStep resets only on a change of line, so a line picked again after a wrong answer keeps
    // its help step.
    if (line != ActiveLine)
        HelpStep = 0;
    ActiveLine = line;
    const int index = line->Tag() - 1;
    const QString word = WordOf(line);
    const bool bySyllables = Page == puzzle::FindTheWordPage || Page == puzzle::FindThisSyllablePage;
    const QString split = bySyllables ? Syllables().Split(word) : QString();
    // The two syllable pages get the word split in syllables; an empty split falls back to the
    // whole word.
    Puzzle()->SetWordStr(split.isEmpty() ? word : split);
    // The index of the item's report line is kept so RightAnswer can rewrite it on the puzzle
    // pages.
    FItemLine[index] = static_cast<int>(ReportList.size());
    ReportList.append(report::Item(word));
    // A line still showing its dots starts with empty input; a line with earlier typed text starts
    // from that text.
    if (line->text() == puzzle::Dots(Page, word))
        line->setText(QString());
    Input = line->text();
    // CaptionAtPick lets ClickLabel leave an unchanged answer unjudged.
    CaptionAtPick = Input;
    ShowInput();
    TextCursorTimer->start();
}

void TExercise_7Form::ClickLabel(TAnswerLine *sender)
{
    if (!HasStarted || FBusy || ResultsWritten || !sender)
        return;
    TextBalloon->hide();
    TAnswerLine *next = sender;
    if (ActiveLine) {
        TAnswerLine *active = ActiveLine;
        // The typed text stays on the line it was typed on; empty input gets the dots back.
        active->setText(Input);
        if (Input.isEmpty()) {
            active->setText(puzzle::Dots(Page, WordOf(active)));
        } else if (Input != CaptionAtPick) {
            FBusy = true;
            // A wrong answer that is not skipped returns its own line, which is picked again
            // instead of the clicked one.
            if (TAnswerLine *again = Judge(active))
                next = again;
            FBusy = false;
        }
    }
    if (cDone >= GetItemCount()) {
        ActiveLine = nullptr;
        StopCursor();
        Panel1->hide();
        EndRun(u"Je bent klaar met deze oefening."_s);
        return;
    }
    // A disabled or hidden target, e.g. a line just finished, leaves no line active.
    if (next->isEnabled() && !next->isHidden()) {
        Pick(next);
    } else {
        ActiveLine = nullptr;
        StopCursor();
        Panel1->hide();
    }
}

TAnswerLine *TExercise_7Form::Judge(TAnswerLine *line)
{
    const int index = line->Tag() - 1;
    const QString word = WordOf(line);
    // Blanks around the answer are ignored.
    const QString typed = Input.trimmed();
    Pencils[index]->hide();
    StopCursor();
    Panel1->hide();
    bool right = false;
    // On these two pages another fitting word may be accepted first; the spelling check against
    // the line's own word follows if it is not.
    if (Page == puzzle::FindThisSyllablePage || Page == puzzle::FindTheVowelsPage)
        right = AcceptPuzzleWord(index, word, typed);
    if (!right)
        right = CheckSpelling(this, 220, 200, typed, word) == TSpellingError::seNoMistake;
    if (!right)
        return WrongAnswer(line, word, typed);
    RightAnswer(line, word, typed);
    return nullptr;
}

bool TExercise_7Form::AcceptPuzzleWord(int index, const QString &word, const QString &typed)
{
    const QStringList onLines = WordList.mid(0, GetItemCount());
    // HiddenNo is read from the FindThisSyllable panel even when the vowel puzzle is used; only
    // the syllable branch uses it.
    const int hiddenNo = FindThisSyllable->HiddenNo;
    const auto puzzleOf = [this, hiddenNo](const QString &w) {
        if (Page == puzzle::FindThisSyllablePage)
            return puzzle::SyllablePuzzle(Syllables().Split(w), hiddenNo);
        return puzzle::VowelPuzzle(w, FindTheVowels->Glyphs.VowelCharacter, FindTheVowels->Glyphs.ijWidth);
    };
    if (!puzzle::Accepted(typed, word, onLines, puzzleOf))
        return false;
    StrikeInBank(typed);
    // WordList itself is handed to puzzle::TakeWord, so later WordOf lookups read the list as it
    // leaves it.
    puzzle::TakeWord(WordList, index, typed);
    return true;
}

TAnswerLine *TExercise_7Form::WrongAnswer(TAnswerLine *line, const QString &word, const QString &typed)
{
    const int index = line->Tag() - 1;
    PList->AddWord(word, typed);
    ++Mistakes[index];
    ResultCells[index]->SetPicture(pictures::Cross());
    ResultCells[index]->show();
    // Example: Ex12SkipWordCount 3 reports the first two wrong answers and skips at the third; a
    // setting of 0, also read when the field is missing, skips at the first.
    if (Mistakes[index] < PageSetting(u"SkipWordCount"_s)) {
        // The line's text is the untrimmed input that ClickLabel wrote on it.
        ReportList.append(report::Wrong(line->text()));
        return line;  // the same line again
    }
    ++cDone;
    QFont struck = line->font();
    struck.setStrikeOut(true);
    line->setFont(struck);
    line->setEnabled(false);
    Talk(u"Dat woord slaan we maar even over"_s, true);
    ReportList.append(report::Wrong(word + u" (overgeslagen)"_s));
    return nullptr;
}

void TExercise_7Form::RightAnswer(TAnswerLine *line, const QString &word, const QString &typed)
{
    const int index = line->Tag() - 1;
    if (Page == puzzle::FindThisSyllablePage || Page == puzzle::FindTheVowelsPage) {
        // The item's own "{b}" line shows what the pupil typed, whatever lines came after it.
        ReportList[FItemLine[index]] = report::Item(typed);
        ReportList.append(typed);
    } else {
        ReportList.append(word);
    }
    // Mistakes and helps of this line decide, per page, whether it earns cCorrect and a reward.
    if (puzzle::CountsAsCorrect(Page, Mistakes[index], Helps[index])) {
        ++cCorrect;
        // A full reward row is shown and emptied before this item's reward is added.
        if (iReward >= RewardCount()) {
            ShowRewards();
            iReward = 0;
        }
        RewardRightItem();
    }
    ResultCells[index]->SetPicture(pictures::Tick());
    ResultCells[index]->show();
    ++cDone;
    if (Helps[index] > 0)
        ReportList.append(report::PromptedTimes(word, FirstName, Helps[index]));
    // A disabled line ignores clicks and is skipped by Enter's next-line search.
    line->setEnabled(false);
}

void TExercise_7Form::FormKeyPress(QChar key)
{
    if (FBusy || ResultsWritten)
        return;
    TextBalloon->hide();
    if (!ActiveLine)
        return;
    // The input is shown again at once, since the balloon was just hidden.
    ShowInput();
    if (key.unicode() == 8) {
        Input.chop(1);
    } else if (key.unicode() == 13 || key.unicode() == 10) {
        if (Input.trimmed().isEmpty())
            return;
        QList<bool> open;
        // One flag per line with a word: true while the line is still open.
        for (int i = 0; i < GetItemCount(); ++i)
            open.append(Lines[i]->isEnabled());
        const int next = puzzle::NextLine(ActiveLine->Tag(), open);
        // NextLine gives a 1-based line or 0 or less; then the active line itself goes through
        // ClickLabel, which judges it and picks it again.
        ClickLabel(next > 0 ? Lines[next - 1] : ActiveLine);
        return;
    } else if (puzzle::TypedCharacter(key) && Input.size() < puzzle::MaxAnswerLength
               && QFontMetrics(Panel1->font()).horizontalAdvance(Input) < kNarrowerThan) {
        // A full line takes no more letters; erasing and Enter always work, so a pupil who
        // typed the line full is never stuck.
        Input += key;
    }
    if (ActiveLine) {
        // The cursor comes back after typing if a balloon had stopped it.
        if (FCursorWasRunning || !TextCursorTimer->isActive())
            TextCursorTimer->start();
        ShowInput();
    }
}

void TExercise_7Form::btHelpSpellingClick()
{
    if (!ActiveLine || FBusy || ResultsWritten)
        return;
    const int index = ActiveLine->Tag() - 1;
    FBusy = true;
    switch (Page) {
    // Each click moves the cards one step and counts as a help for this line.
    case puzzle::UpAndDownPage:
        ++Helps[index];
        UpAndDown->MoveCardsTowardsFirst();
        UpAndDown->update();
        break;
    case puzzle::FindTheWordPage:
        // The help step advances every click, but help is counted only while there is a card left
        // to reveal.
        ++HelpStep;
        if (FindTheWord->Card(HelpStep)) {
            ++Helps[index];
            FindTheWord->RevealCard(HelpStep);
        }
        break;
    case puzzle::FindThisSyllablePage:
        ++HelpStep;
        if (FindThisSyllable->RevealSyllableLetters(HelpStep))
            ++Helps[index];
        ++Helps[index];
        break;
    case puzzle::FindTheVowelsPage:
        if (FindTheVowels->RevealNextVowel())
            ++Helps[index];
        ++Helps[index];
        break;
    default:
        break;
    }
    FBusy = false;
}

void TExercise_7Form::closeEvent(QCloseEvent *event)
{
    TExerciseForm::closeEvent(event);
    // The cursor timer stops only when the close is accepted.
    if (event->isAccepted())
        TextCursorTimer->stop();
}

} // namespace lx::exercise
