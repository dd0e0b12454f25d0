/*
 * Runs the phoneme grid. Each board label holds one word of the list, and the current word's
 * letter units fill row 0 of a table, with one unit shown as "." for the pupil to type.
 * PrepareFirstItem picks word 0. StartRun, a label click and each later word go through SetUpGrid,
 * which resets the per-word counters and has FillGrid build round 0. FormKeyPress builds up the
 * dotted cell and hands a full cell to JudgeCell. A right cell starts the next, one row shorter,
 * round until RowCount rounds are done; a wrong one goes to WrongAnswer, which may postpone or
 * skip the word. The run ends once cDone reaches the item count.
 */
#include "exercises/praxmod_5/dllpraxmod_5.h"

#include "exercises/support/pictures.h"
#include "exercises/support/spellingerror.h"
#include "exercises/support/turnrules.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/language/plist.h"
#include "foundation/language/xstr.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>

#include <algorithm>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

// The board has two columns of seven rows, matching the 14-element arrays of the header.
constexpr int kLabels = 14;
const QString kDot = u"."_s;

// Blank, apostrophe, hyphen, A to Z, a to z and the codes 192 to 255 count as letters; only units
// made of these can be hidden in the grid.
bool letterKey(QChar key)
{
    const ushort code = key.unicode();
    return key == u' ' || key == u'\'' || key == u'-' || (code >= 'A' && code <= 'Z')
           || (code >= 'a' && code <= 'z') || (code >= 192 && code <= 255);
}

// The other characters a word may keep ("enz." "3D" "appel,"): typed only in words that have
// nothing else to hide, so "Zeg voor" can fill them too.
bool acceptedKey(QChar key)
{
    // Digits and the listed signs are accepted as typed keys on top of the letters.
    return letterKey(key) || u"0123456789?!&():;,.\"_[]"_s.contains(key);
}

// A unit made of letters; digits and signs stay visible (a hidden "." would look like the gap).
bool letterUnit(const QString &unit)
{
    // An empty unit counts as a letter unit, because all_of over no characters is true.
    return std::all_of(unit.cbegin(), unit.cend(), letterKey);
}

} // namespace

// Only a left-button release fires OnClick, and the event still goes on to QLabel afterwards.
void TBoardLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnClick)
        OnClick(this);
    QLabel::mouseReleaseEvent(event);
}

// Builds fourteen board rows, each with a label, a mark cell for the tick or cross and a pencil
// picture, then the hidden grid that FillGrid fills for each word.
TExercise_5Form::TExercise_5Form(QWidget *parent)
    : TExerciseForm(5, parent)
{
    QFont boardFont(u"Arial"_s);
    boardFont.setPixelSize(21);
    for (int i = 0; i < kLabels; ++i) {
        // Example: i = 9 gives column 1 and row 2, so left = 570 and top = 152; labels 0 to 6 take
        // the left column.
        const int column = i / 7;
        const int row = i % 7;
        const int left = 250 + column * 320;
        const int top = 88 + row * 32;

        auto *label = new TBoardLabel(this);
        label->setObjectName(u"Label%1"_s.arg(i + 1));
        // Tag is 1-based; LabelClick turns it back into the array index with Tag - 1.
        label->Tag = i + 1;
        label->setFont(boardFont);
        label->setStyleSheet(u"color: black; background: transparent;"_s);
        label->setGeometry(left, top, 250, 30);
        label->OnClick = [this](TBoardLabel *sender) { LabelClick(sender); };
        Labels[i] = label;

        auto *mark = new TWordBankCell(this);
        mark->setObjectName(u"Mark%1"_s.arg(i + 1));
        mark->SetTag(i + 1);
        // The mark sits just left of its label and the pencil further left, both on the same row.
        mark->setGeometry(left - 24, top + 6, 18, 18);
        mark->SetTransparentBackColor(true);
        mark->SetLineStyle(lx::cells::psClear);
        mark->hide();
        MarkCells[i] = mark;

        auto *pencil = new QLabel(this);
        pencil->setObjectName(u"Pencil%1"_s.arg(101 + i));
        pencil->setPixmap(QPixmap::fromImage(pictures::Pencil()));
        pencil->setGeometry(left - 52, top + 3, 24, 24);
        pencil->hide();
        Pencils[i] = pencil;
    }

    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(u"StringGrid1"_s);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setMinimumSectionSize(10);
    StringGrid1->verticalHeader()->setMinimumSectionSize(10);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setShowGrid(true);
    StringGrid1->setFrameShape(QFrame::NoFrame);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setFocusPolicy(Qt::NoFocus);  // keys belong to the form
    QFont gridFont(u"Arial"_s);
    gridFont.setPixelSize(27);
    StringGrid1->setFont(gridFont);
    StringGrid1->hide();

    // The balloon is raised last so the labels, marks and grid created after it do not cover it.
    TextBalloon->raise();
}

QString TExercise_5Form::InstructionText() const
{
    return u"Maak steeds het woord af dat ik op het blaadje schrijf. Typ de letter die kwijt is."_s;
}

QString TExercise_5Form::CurrentItem() const
{
    // WordToWrite of -1, or an index past the list, gives an empty word instead of an out-of-range
    // access.
    return WordToWrite >= 0 && WordToWrite < WordList.size() ? WordList.at(WordToWrite) : QString();
}

int TExercise_5Form::RowCount() const
{
    // A RowCount setting of 0 or below still gives one round per word.
    return qMax(1, ModuleSetting(u"RowCount"_s));
}

QStringList TExercise_5Form::Units() const
{
    return LetterUnits(CurrentItem());
}

QList<int> TExercise_5Form::HideableColumns() const
{
    // Example: if the units were "a","p","p","e","l","," the comma's column would be left out. A
    // word with no letter unit at all lets every column be hidden.
    const QStringList units = Units();
    QList<int> columns;
    for (int c = 0; c < units.size(); ++c) {
        if (letterUnit(units.at(c)))
            columns << c;
    }
    if (columns.isEmpty()) {
        for (int c = 0; c < units.size(); ++c)
            columns << c;
    }
    return columns;
}

void TExercise_5Form::PrepareFirstItem()
{
    PrepareLabels();
    // -1 marks an empty list; StartRun and the help click then do nothing.
    WordToWrite = GetItemCount() > 0 ? 0 : -1;
}

void TExercise_5Form::PrepareLabels()
{
    // Every label is cleared first, so no text from a previous list remains.
    for (TBoardLabel *label : Labels)
        label->clear();
    // Without voice the board starts empty and SetSchoolBoardText writes each word as it becomes
    // current. LabelClick ignores empty labels, so only words already shown can be picked.
    if (!UseVoice)
        return;
    const int items = GetItemCount();
    for (int i = 0; i < items && i < kLabels; ++i) {
        const QString &word = WordList.at(i);
        // One dot per character of the word, e.g. "appel" shows ".....".
        Labels[i]->setText(QString(word.size(), u'.'));
        // The list is rewound before each Locate so the search covers the whole list; the pencil
        // marks a word found in its WordStr field.
        PList->First();
        Pencils[i]->setVisible(PList->Locate(u"WordStr"_s, word));
    }
}

void TExercise_5Form::SetSchoolBoardText()
{
    // With voice the board keeps its dots and the word is only spoken.
    if (!UseVoice && WordToWrite >= 0)
        Labels[WordToWrite]->setText(CurrentItem());
}

void TExercise_5Form::StartRun()
{
    if (WordToWrite < 0)
        return;
    SetUpGrid();
    Speak(CurrentItem());
}

void TExercise_5Form::SetUpGrid()
{
    // These counters are per word: cMistakes drives postponing in WrongAnswer, and cHelp decides
    // in FinishWord whether the word earns a tick.
    cMistakes = 0;
    cHelp = 0;
    CurrentRow = 0;
    ReportList.append(report::Item(CurrentItem()));
    SetSchoolBoardText();
    Pause(300);
    // The dice draws an index into HideableColumns, not a column. With no hideable columns the
    // range is 0..0, and FillGrid returns before drawing.
    FonemDice.SetRange(0, qMax(0, static_cast<int>(HideableColumns().size()) - 1));
    FillGrid(0);
}

void TExercise_5Form::FillGrid(int round)
{
    const QStringList units = Units();
    // Example: RowCount 3 gives 3 rows in round 0, 2 in round 1 and 1 in round 2; never fewer than
    // one.
    const int rows = qMax(1, RowCount() - round);
    const int columns = static_cast<int>(units.size());
    StringGrid1->clear();
    StringGrid1->setRowCount(rows);
    StringGrid1->setColumnCount(columns);
    for (int c = 0; c < columns; ++c)
        StringGrid1->setColumnWidth(c, 40);
    for (int r = 0; r < rows; ++r)
        StringGrid1->setRowHeight(r, 38);
    // Each 40-pixel column plus its grid line takes 41 pixels. Example: 5 columns give width 206,
    // so left = 512 - 103 = 409, centring the grid on x 512.
    const int width = columns * 41 + 1;
    const int height = rows * 39 + 1;
    StringGrid1->setGeometry(512 - width / 2, 330, width, height);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Only row 0 carries the units; the lower rows stay blank and shrink by one each
            // round.
            auto *item = new QTableWidgetItem(r == 0 ? units.at(c) : QString());
            item->setTextAlignment(Qt::AlignCenter);
            // Cells are enabled but not selectable, so only the hidden cell can become current.
            item->setFlags(Qt::ItemIsEnabled);
            StringGrid1->setItem(r, c, item);
        }
    }
    // An empty word has no column to hide, so the code returns before at() on an empty list.
    if (columns == 0)
        return;
    const int hidden = HideableColumns().at(FonemDice.GetRandom());
    QTableWidgetItem *dot = StringGrid1->item(0, hidden);
    dot->setText(kDot);
    dot->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The current cell is the one CellText and SetCellText change, and CurrentUnit reads its
    // column.
    StringGrid1->setCurrentCell(0, hidden);
    StringGrid1->setEnabled(true);
    StringGrid1->show();
}

QString TExercise_5Form::CurrentUnit() const
{
    const int column = StringGrid1->currentColumn();
    const QStringList units = Units();
    return column >= 0 && column < units.size() ? units.at(column) : QString();
}

QString TExercise_5Form::CellText() const
{
    const QTableWidgetItem *item = StringGrid1->currentItem();
    return item ? item->text() : QString();
}

void TExercise_5Form::SetCellText(const QString &text)
{
    if (QTableWidgetItem *item = StringGrid1->currentItem())
        item->setText(text);
}

void TExercise_5Form::FormKeyPress(QChar key)
{
    // Keys are ignored before the start, while the grid is hidden, without a current word or
    // without a current cell.
    if (!HasStarted || !StringGrid1->isEnabled() || StringGrid1->isHidden() || WordToWrite < 0
        || !StringGrid1->currentItem())
        return;
    const QString cell = CellText();
    if (key.unicode() == 8) {
        // Backspace example: "sc" becomes "s", "s" becomes ".", and "." stays ".".
        SetCellText(cell.size() == 1 ? kDot : cell.chopped(cell.isEmpty() ? 0 : 1));
    } else if (acceptedKey(key)) {
        const QString unit = CurrentUnit();
        // The first key replaces the dot whatever it is, so a wrong first letter is still taken
        // and judged.
        if (cell == kDot)
            SetCellText(QString(key));
        // A letter that cannot continue the unit is not taken ("x" after the "s" of "sch").
        else if (cell.size() < 3 && (cell + key) == unit.left(cell.size() + 1))
            SetCellText(cell + key);
        else
            return;
        // Example: unit "sch" is typed as "s", "sc" and "sch"; at three characters the length
        // matches and the cell is judged. For a one-character unit the first key is judged at
        // once.
        if (CellText().size() == unit.size())
            JudgeCell();
    }
    // This is checked after every handled key; the early return for a refused letter skips it.
    if (cDone == GetItemCount() && !ResultsWritten)
        EndRun(u"Je bent klaar met deze oefening."_s);
}

void TExercise_5Form::JudgeCell()
{
    // A wrong cell keeps its text, so the pupil must erase back to the dot before trying again.
    if (CellText() != CurrentUnit()) {
        WrongAnswer();
        return;
    }
    Pause(400);
    // Example: RowCount 3 moves CurrentRow from 0 to 1 and from 1 to 2; at row 2 the difference is
    // 1, so the word is finished after three right cells.
    if (RowCount() - CurrentRow > 1) {
        ++CurrentRow;
        FillGrid(CurrentRow);
        return;
    }
    FinishWord();
}

void TExercise_5Form::FinishWord()
{
    const int index = WordToWrite;
    ++cDone;
    // A word that needed help is only reported as prompted; it earns no tick, reward or cCorrect.
    if (cHelp > 0) {
        ReportList.append(report::PromptedTimes(CurrentItem(), FirstName, cHelp));
    } else {
        ++cCorrect;
        RewardRightItem();
        ShowMark(index, true);
        if (RewardRowFull())
            ShowRewards();
    }
    // Disabling the label takes the word out of GetNextWord's round and out of LabelClick.
    Labels[index]->setEnabled(false);
    Labels[index]->setText(CurrentItem());
    SetUpNextWord();
}

void TExercise_5Form::WrongAnswer()
{
    const int answered = WordToWrite;
    ++cMistakes;
    bool moved = false;
    // The third wrong cell of the same word postpones it; cMistakes starts again at 0 in
    // SetUpGrid.
    if (cMistakes > 2) {
        ShowMark(answered, false);
        TalkBalloon(u"Dat woord mag je straks nog eens proberen. "_s, false);
        ++cTries[answered];
        moved = true;
    }
    // A SkipWordCount of 0 or below skips the word at its first wrong cell, since cTries is then
    // already at or above it.
    if (cTries[answered] >= ModuleSetting(u"SkipWordCount"_s)) {
        ++cDone;
        QFont struck = Labels[answered]->font();
        struck.setStrikeOut(true);
        Labels[answered]->setFont(struck);
        Labels[answered]->setText(WordList.at(answered));
        Labels[answered]->setEnabled(false);
        TalkBalloon(u"Dat woord slaan we maar over. "_s, false);
        ShowMark(answered, false);
        moved = true;
    }
    // A postponed word that is also skipped moves on once, not twice.
    if (moved)
        SetUpNextWord();
}

void TExercise_5Form::SetUpNextWord()
{
    WordToWrite = GetNextWord();
    if (WordToWrite < 0) {
        // No enabled label is left, so the grid goes away and no word is current.
        StringGrid1->hide();
        return;
    }
    SetUpGrid();
    Speak(CurrentItem());
}

int TExercise_5Form::GetNextWord() const
{
    // Round the board from the word after the current one, so postponed words come back until
    // every word is done; the current word itself comes last.
    const int items = qMin(GetItemCount(), kLabels);
    for (int step = 1; step <= items; ++step) {
        // Example: WordToWrite 3 with 5 items checks 4, 0, 1, 2 and then 3. With WordToWrite -1,
        // step 1 starts at 0.
        const int i = (WordToWrite + step) % items;
        if (Labels[i]->isEnabled())
            return i;
    }
    return -1;
}

void TExercise_5Form::ShowMark(int index, bool right)
{
    MarkCells[index]->SetPicture(right ? pictures::Tick() : pictures::Cross());
    MarkCells[index]->show();
}

void TExercise_5Form::LabelClick(TBoardLabel *label)
{
    // Done, empty or finished labels cannot be picked; a click restarts the clicked word from
    // round 0.
    if (!HasStarted || label->text().isEmpty() || !label->isEnabled() || ResultsWritten)
        return;
    WordToWrite = label->Tag - 1;
    SetUpGrid();
    Speak(CurrentItem());
}

void TExercise_5Form::btHelpExerciseClick()
{
    if (WordToWrite < 0 || StringGrid1->isHidden())
        return;
    ++cHelp;
    // Help fills only a dotted cell, but cHelp is counted either way, so even a refused help click
    // takes the tick away.
    if (CellText() != kDot)
        return;
    // The unit's characters go through FormKeyPress one by one, as if typed, so they pass the same
    // checks and end in JudgeCell.
    const QString unit = CurrentUnit().left(10);
    for (const QChar c : unit)
        FormKeyPress(c);
}

} // namespace lx::exercise
