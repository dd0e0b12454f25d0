/*
 * Runs the home practice window. Beginnen loads the pupil record and the word list from the
 * program folder, then shows up to MaxSheetWords slots that the pupil fills one at a time while
 * the current kind's panel shows the puzzle. A run ends when every sheet word is answered or
 * skipped, or on Stoppen. Every handler shares CurrentSlot, Running, the parallel lists WordList
 * and SheetList (slot n is index n-1) and the counters cFinished, cRightFirst, WrongCount and
 * HelpCount. Results and an advanced record are queued and written by WritePending, which
 * Beginnen, Resultaten, Gegevens and closing retry first.
 */
#include "pupil/home/mainform.h"

#include "exercises/support/buttoncell.h"
#include "exercises/support/pictures.h"
#include "exercises/support/spelexer.h"
#include "exercises/support/vserror.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/misc.h"
#include "foundation/helpers/xdos.h"
#include "foundation/homework/resultsdelegate.h"
#include "foundation/homework/stickentries.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/language/dice.h"
#include "platform/base/clock.h"
#include "platform/text/inifile.h"
#include "platform/text/numbers.h"
#include "platform/text/replacingfile.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "pupil/home/brpupil.h"
#include "pupil/home/homework.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::home {

namespace {

// Where message windows and spelling checks are placed, passed on as x and y.
constexpr QPoint MessagePoint(270, 390);
// PendingProblem falls back to this text, and closeEvent compares against it to choose its
// question.
constexpr char16_t StickGoneText[] = u"Ik kan je oefening niet op de stick bewaren. Is de stick eruit gehaald? Stop de "
                                     u"stick er weer in en klik op Beginnen: dan bewaar ik je oefening eerst.";
// %1 is the name of the stick entry that StickEntries reports as refused.
const QString UnusableFileText = u"Op de stick staat een bestand dat ik niet mag gebruiken: \"%1\". Daarom kan ik je "
                                  u"oefening niet op de stick bewaren. Laat de leerkracht de huiswerk usb-stick opnieuw "
                                  u"maken."_s;
// The stick is there, but it has no room left: putting it back is no use.
constexpr char16_t StickFullText[] = u"Ik kan je oefening niet op de stick bewaren, want de stick is vol. Laat de "
                                     u"leerkracht ruimte maken op de stick.";
// A file on the stick that this account may not change (another account's, or read-only).
const QString FileRefusedText = u"Ik mag \"%1\" op de stick niet veranderen. Daarom kan ik %2 niet op de stick "
                                u"bewaren. Laat de leerkracht de huiswerk usb-stick opnieuw maken."_s;
// The stick is there, but this account may not write on it (no right to, or write-protected):
// putting it back is no use.
QString writeRefusedText(const QString &stickFolder, const QString &what)
{
    return u"Ik mag niet schrijven in de map \"%1\" op de stick. Daarom kan ik %2 niet op de stick bewaren. Laat "
           u"de leerkracht de huiswerk usb-stick opnieuw maken."_s
        .arg(QDir::toNativeSeparators(stickFolder), what);
}
// Caret blink timing: 800 ms hidden, 300 ms shown, switched by TextCursorTimerTimer.
constexpr int CaretHidden = 800;
constexpr int CaretShown = 300;
// The same as pnInput's width: TypeKey refuses keys once the typed text is this wide.
constexpr int MaxTypedWidth = 296;

QFont arial(int pixels)
{
    QFont font(u"Arial"_s);
    font.setPixelSize(pixels);
    return font;
}

void setStruckOut(QLabel *label, bool struck)
{
    QFont font = label->font();
    font.setStrikeOut(struck);
    label->setFont(font);
}

// A stick file that fails (pulled out, damaged) shows its message; the window goes on.
void guarded(const std::function<void()> &handler)
{
    lx::ui::runGuarded([&] {
        handler();
        return true;
    });
}

// Space, apostrophe, hyphen, ASCII letters and code points 192 to 255. Keys that produce no such
// single character are dropped.
bool typable(QChar c)
{
    const char16_t u = c.unicode();
    return c == u' ' || c == u'\'' || c == u'-' || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
           || (u >= 192 && u <= 255);
}

} // namespace

// Builds the buttons, then the notebook to their right at x 120 with the exercise page first. Both
// timers are created stopped, and the exercise buttons stay disabled until a run starts.
TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(u"MainForm"_s);
    setWindowTitle(u"Lexvane huiswerk usb-stick"_s);
    auto *client = new QWidget(this);
    client->setObjectName(u"Client"_s);
    client->setFixedSize(802, 550);
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor(0xE6, 0xF2, 0xFA));
    client->setPalette(palette);
    setCentralWidget(client);
    setFixedSize(802, 550);
    setFocusPolicy(Qt::StrongFocus);

    BuildButtons(client);
    Notebook = new QStackedWidget(client);
    Notebook->setObjectName(u"Notebook"_s);
    Notebook->setGeometry(120, 0, 682, 550);
    BuildExercisePage();
    BuildResultsPage();
    Notebook->setCurrentWidget(pgDefault);

    TextCursorTimer = new QTimer(this);
    TextCursorTimer->setObjectName(u"TextCursorTimer"_s);
    TextCursorTimer->setInterval(CaretHidden);
    connect(TextCursorTimer, &QTimer::timeout, this, &TMainForm::TextCursorTimerTimer);
    FlashTimer = new QTimer(this);
    FlashTimer->setObjectName(u"FlashTimer"_s);
    FlashTimer->setInterval(50);
    connect(FlashTimer, &QTimer::timeout, this, &TMainForm::FlashTimerTimer);

    // 0 and 1 are the two states that btShowBarClick toggles.
    btShowBar->SetTag(0);
    EnableExerciseButtons(false);
    EnableMainButtons(true);
    ShowIdle();
}

TMainForm::~TMainForm()
{
    TextCursorTimer->stop();
    FlashTimer->stop();
}

// Each row gives the cell member to fill, its object name, caption, hint and handler. Cells stack
// down the left column 52 px apart, with a 90 px step after btExitExercise that sets btExit apart.
void TMainForm::BuildButtons(QWidget *client)
{
    struct Button
    {
        TWordBankCell **cell;
        const char16_t *name;
        const char16_t *text;
        const char16_t *hint;
        void (TMainForm::*handler)();
    };
    const Button buttons[] = {
        {&btPractice, u"btPractice", u"Beginnen", u"Beginnen", &TMainForm::btPracticeClick},
        {&btPupilData, u"btPupilData", u"Gegevens", u"Gegevens", &TMainForm::btPupilDataClick},
        {&btProgress, u"btProgress", u"Resultaten", u"Resultaten", &TMainForm::btProgressClick},
        {&btHelpExercise, u"btHelpExercise", u"Help", u"Help met dit woord", &TMainForm::btHelpExerciseClick},
        {&btRepeat, u"btRepeat", u"Nog eens", u"Nog eens", &TMainForm::btRepeatClick},
        {&btLetters, u"btLetters", u"\u00e9", u"Speciale letters", &TMainForm::btLettersClick},
        {&btShowBar, u"btShowBar", u"Tijd", u"Tijd", &TMainForm::btShowBarClick},
        {&btExitExercise, u"btExitExercise", u"Stoppen", u"Stoppen", &TMainForm::btExitExerciseClick},
        {&btExit, u"btExit", u"Stoppen", u"Stoppen", &TMainForm::btExitClick},
    };
    int top = 12;
    for (const Button &b : buttons) {
        *b.cell = lx::exercise::MakeButtonCell(client, QString::fromUtf16(b.name), QString::fromUtf16(b.text),
                                               QString::fromUtf16(b.hint), QRect(10, top, 100, 44));
        (*b.cell)->SetColorFontDisabled(true);
        // The member pointer is copied out of the local table, which no longer exists when a click
        // runs.
        const auto handler = b.handler;
        // The task runs once the click is over: a box or form it opens then gets the mouse.
        (*b.cell)->OnClick = [this, handler](TWordBankCell *) {
            QMetaObject::invokeMethod(
                this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); }, Qt::QueuedConnection);
        };
        top += b.cell == &btExitExercise ? 90 : 52;
    }
}

// The four puzzle panels and FlashPanel share one 500 by 150 rectangle, so only the one that
// SetUpExerciseKind shows is seen. The note with the word bank sits at the right, the slots below,
// and the input panel is later moved over whichever slot is current.
void TMainForm::BuildExercisePage()
{
    pgDefault = new QWidget(Notebook);
    pgDefault->setObjectName(u"Default"_s);
    Notebook->addWidget(pgDefault);

    // Generic so that each call returns the panel's own type and the caller keeps its specific
    // pointer.
    auto makePanel = [this](auto *panel, const QString &name, QColor colour) {
        panel->setParent(pgDefault);
        panel->setObjectName(name);
        panel->setGeometry(20, 20, 500, 150);
        panel->setFrameShape(QFrame::Box);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, colour);
        panel->setPalette(p);
        panel->hide();
        return panel;
    };
    UpAndDown = makePanel(new lx::exercise::TUpAndDown, u"UpAndDown"_s, Qt::white);
    FindTheWord = makePanel(new lx::exercise::TFindTheWord, u"FindTheWord"_s, QColor(0xFF, 0xF8, 0xE0));
    FindThisSyllable = makePanel(new lx::exercise::TFindThisSyllable, u"FindThisSyllable"_s, QColor(0xE8, 0xF8, 0xE8));
    FindTheVowels = makePanel(new lx::exercise::TFindTheVowels, u"FindTheVowels"_s, QColor(0xF0, 0xF0, 0xFF));

    FlashPanel = new QLabel(pgDefault);
    FlashPanel->setObjectName(u"FlashPanel"_s);
    FlashPanel->setGeometry(20, 20, 500, 150);
    FlashPanel->setFont(arial(29));
    FlashPanel->setAlignment(Qt::AlignCenter);
    FlashPanel->setAutoFillBackground(true);
    FlashPanel->setFrameShape(QFrame::Box);
    QPalette white = FlashPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    FlashPanel->setPalette(white);
    FlashPanel->hide();
    // The gauge lives on the flash panel: visible with it, and hidden by "Tijd".
    TimerBar = new QProgressBar(FlashPanel);
    TimerBar->setObjectName(u"TimerBar"_s);
    TimerBar->setOrientation(Qt::Vertical);
    TimerBar->setTextVisible(false);
    TimerBar->setRange(0, 100);
    TimerBar->setValue(100);
    TimerBar->setGeometry(476, 8, 16, 134);

    imNote = new QLabel(pgDefault);
    imNote->setObjectName(u"imNote"_s);
    imNote->setGeometry(555, 4, 124, 330);
    imNote->setAutoFillBackground(true);
    QPalette note = imNote->palette();
    note.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC8));
    imNote->setPalette(note);
    imNote->setFrameShape(QFrame::Box);
    imNote->hide();
    // BankLabels is indexed from 0 and tagged from 11 on. eventFilter acts only on labels that are
    // also in Slots.
    for (int i = 0; i < SlotCount; ++i) {
        auto *label = new QLabel(pgDefault);
        label->setObjectName(u"lbBank%1"_s.arg(11 + i));
        label->setProperty("Tag", 11 + i);
        label->setFont(arial(15));
        label->setGeometry(565, 14 + i * 30, 110, 24);
        label->hide();
        BankLabels[i] = label;
    }

    // Slots and Ticks are indexed from 1. Slots 1 to 5 form the left column at x 28 and 6 to 10
    // the right at x 328, with rows 32 px apart from y 210, and each tick sits 26 px left of its
    // slot. Example: slot 7 is column 1, row 1, at (328, 242).
    const int lefts[2] = {28, 328};
    for (int slot = 1; slot <= SlotCount; ++slot) {
        const int column = (slot - 1) / 5;
        const int row = (slot - 1) % 5;
        auto *label = new QLabel(pgDefault);
        label->setObjectName(u"Slot%1"_s.arg(slot));
        label->setProperty("Tag", slot);
        label->setFont(arial(19));
        label->move(lefts[column], 210 + row * 32);
        label->setCursor(Qt::PointingHandCursor);
        // Clicks on slots arrive through eventFilter, which reads the Tag property set above.
        label->installEventFilter(this);
        Slots[slot] = label;
        auto *tick = new TWordBankCell(pgDefault);
        tick->setObjectName(u"Tick%1"_s.arg(slot));
        tick->SetCellID(QString::number(slot));
        tick->SetTransparentBackColor(true);
        tick->SetLineStyle(lx::cells::psClear);
        tick->SetPicture(lx::pictures::Tick());
        tick->setGeometry(lefts[column] - 26, 210 + row * 32, 24, 24);
        tick->hide();
        Ticks[slot] = tick;
    }

    pnInput = new QLabel(pgDefault);
    pnInput->setObjectName(u"pnInput"_s);
    pnInput->setFont(arial(19));
    pnInput->setAutoFillBackground(true);
    pnInput->setPalette(white);
    pnInput->setFrameShape(QFrame::Box);
    pnInput->resize(296, 30);
    pnInput->hide();
    TextCursor = new QLabel(pnInput);
    TextCursor->setObjectName(u"TextCursor"_s);
    TextCursor->setGeometry(2, 4, 2, 22);
    TextCursor->setAutoFillBackground(true);
    QPalette black = TextCursor->palette();
    black.setColor(QPalette::Window, Qt::black);
    TextCursor->setPalette(black);
    TextCursor->hide();
    // Never shown: it has pnInput's font, so PlaceCaret and TypeKey measure text the way pnInput
    // draws it.
    MetricsLabel = new QLabel(pgDefault);
    MetricsLabel->setObjectName(u"MetricsLabel"_s);
    MetricsLabel->setFont(arial(19));
    MetricsLabel->hide();

    pnStartHere = new QLabel(u"Klik hier om te beginnen."_s, pgDefault);
    pnStartHere->setObjectName(u"pnStartHere"_s);
    pnStartHere->setFont(arial(22));
    pnStartHere->setAlignment(Qt::AlignCenter);
    pnStartHere->setGeometry(120, 400, 360, 60);
    pnStartHere->setAutoFillBackground(true);
    pnStartHere->setPalette(white);
    pnStartHere->setFrameShape(QFrame::Box);
    pnStartHere->setCursor(Qt::PointingHandCursor);
    // A release on this panel starts a run through eventFilter.
    pnStartHere->installEventFilter(this);

    pnDiac = new QWidget(pgDefault);
    pnDiac->setObjectName(u"pnDiac"_s);
    // Seven 44 px cells plus 8 px of margin.
    pnDiac->setGeometry(120, 380, 7 * 44 + 8, 52);
    const QString characters = u"\u00e9\u00e8\u00eb\u00ea\u00ef\u00fc'"_s;
    for (int i = 0; i < characters.size(); ++i) {
        const QChar c = characters.at(i);
        TWordBankCell *cell = lx::exercise::MakeButtonCell(pnDiac, u"btDiacritic%1"_s.arg(i + 1), QString(c),
                                                           QString(), QRect(4 + i * 44, 4, 40, 44));
        // Special-letter clicks run at once inside guarded, not queued like the main buttons.
        cell->OnClick = [this, c](TWordBankCell *) { guarded([this, c] { btDiacriticClick(c); }); };
    }
    pnDiac->hide();

    lbPageNum = new QLabel(pgDefault);
    lbPageNum->setObjectName(u"lbPageNum"_s);
    lbPageNum->setFont(arial(22));
    lbPageNum->setGeometry(620, 510, 50, 30);
    lbPageNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TMainForm::BuildResultsPage()
{
    pgResults = new QWidget(Notebook);
    pgResults->setObjectName(u"Results"_s);
    Notebook->addWidget(pgResults);
    lbResults = new QListWidget(pgResults);
    lbResults->setObjectName(u"lbResults"_s);
    lbResults->setGeometry(10, 10, 660, 530);
    QFont font(u"MS Sans Serif"_s);
    font.setPixelSize(11);
    lbResults->setFont(font);
    lbResults->setUniformItemSizes(true);
    lbResults->setItemDelegate(new TResultsLineDelegate(lbResults));
}

// --- Start of a run -----------------------------------------------------------------------------

QString TMainForm::StickFolder() const
{
    return XDos::MainDir();
}

// At most MaxSheetWords: a list of 14 words gives a 10-word sheet, one of 6 words a 6-word sheet,
// and 0 before a list is loaded.
int TMainForm::SheetWordCount() const
{
    return std::min<int>(MaxSheetWords, static_cast<int>(SheetList.size()));
}

void TMainForm::ShowIdle()
{
    pnStartHere->show();
    pnStartHere->raise();
    pnInput->hide();
    TextCursor->hide();
}

void TMainForm::btPracticeClick()
{
    if (Running)
        return;
    // A run the stick could not take is written first, now that the stick may be back.
    if (!WritePending()) {
        lx::ui::warning(PendingProblem(), this);
        return;
    }
    // The record first: a missing or damaged "pupil.dat" starts nothing.
    LoadPupilRecord();
    pnStartHere->hide();
    Notebook->setCurrentWidget(pgDefault);
    ResetExercise();
    // Reset runs before this check, so a finished stick shows its message over an empty page.
    if (Record.AllDone != 0) {
        ShowMessageWindow(u"Je hebt alle oefeningen van deze stick gedaan. Je bent klaar."_s);
        ShowIdle();
        return;
    }
    if (!LoadWordList()) {
        ShowIdle();
        return;
    }
    SetUpExerciseKind();
    ShowWordBank(Kind() == 12 || Kind() == 14);
    // Runs again now that the sheet is known: ResetExercise's call saw an empty sheet and enabled
    // every slot.
    ClearSlots();
    EnableExerciseButtons(true);
    // Must be set before ClickLabel(1), which returns at once while Running is false.
    Running = true;
    EnableMainButtons(false);
    pnInput->show();
    ClickLabel(1);
    setFocus();
}

// Clears every per-run counter and list. Ended goes false so EndExercise runs once for the new
// run.
void TMainForm::ResetExercise()
{
    cFinished = 0;
    cRightFirst = 0;
    CurrentSlot = 0;
    HelpStep = 0;
    WrongCount.fill(0);
    HelpCount.fill(0);
    WordList.clear();
    SheetList.clear();
    Log.clear();
    SlotTextAtStart.clear();
    ClearSlots();
    pnInput->clear();
    Ended = false;
}

// Every slot gets 40 dots and loses its strike-out and tick. With an empty sheet, as from
// ResetExercise, every slot is enabled.
void TMainForm::ClearSlots()
{
    // Slots beyond the sheet stay inert: greyed and never current.
    const int sheet = SheetWordCount();
    for (int slot = 1; slot <= SlotCount; ++slot) {
        Slots[slot]->setText(QString(40, u'.'));
        Slots[slot]->adjustSize();
        Slots[slot]->setEnabled(sheet == 0 || slot <= sheet);
        setStruckOut(Slots[slot], false);
        Ticks[slot]->hide();
    }
}

// Read once per program run: later calls keep Record, including the changes that EndExercise and
// btPupilDataClick make in memory.
void TMainForm::LoadPupilRecord()
{
    if (Loaded)
        return;
    Record = PupilDat::ReadPupilDat(StickFolder());
    Loaded = true;
}

// Any read outcome but Found shows its message and refuses the run. Then blank lines go, kind 7
// keeps short words only, and the order is shuffled. SheetList gets each line without hyphens at
// the same index, so WordList holds the syllable form and SheetList the plain word of each slot.
bool TMainForm::LoadWordList()
{
    QStringList lines;
    QString error;
    switch (StickFiles::ReadWordListOf(StickFolder(), Record, lines, &error)) {
    case StickFiles::TWordListRead::Found:
        break;
    case StickFiles::TWordListRead::Missing:
        lx::ui::warning(u"Ik kan de woordenlijst niet vinden."_s, this);
        return false;
    case StickFiles::TWordListRead::Unreadable:
        lx::ui::warning(error, this);
        return false;
    case StickFiles::TWordListRead::NotOfRecord:
        lx::ui::warning(u"Er zijn problemen bij het inlezen van de woordenlijst."_s, this);
        return false;
    case StickFiles::TWordListRead::Unfinished:
        lx::ui::warning(u"Deze huiswerk usb-stick is niet helemaal klaargemaakt. Laat de leerkracht de huiswerk "
                        u"usb-stick opnieuw maken."_s,
                        this);
        return false;
    }
    lines.removeAll(QString());
    WordList = PlayableWords(lines, Kind());
    if (WordList.isEmpty()) {
        // No word to practise: the run is refused rather than started empty.
        lx::ui::warning(u"Ik kan de woordenlijst niet vinden."_s, this);
        return false;
    }
    Misc::RandomizeList(WordList);
    for (const QString &line : std::as_const(WordList))
        SheetList << QString(line).remove(u'-');
    return true;
}

// Logs a heading with today's date and the kind's name, sets the page number and shows the kind's
// panel. Any kind other than 7, 9, 12 and 14 is handled as the flashed dictation.
void TMainForm::SetUpExerciseKind()
{
    Log << StickFiles::ResultLine(StickFiles::TResultTag::Heading,
                                  lx::shortDate(lx::Clock::today()) + u" \""_s + KindName(Kind()) + u'"');
    lbPageNum->setText(QString::number(KindPage(Kind())));
    switch (Kind()) {
    case 7:
        UpAndDown->show();
        break;
    case 9:
        FindTheWord->show();
        break;
    case 12:
        FindThisSyllable->show();
        break;
    case 14:
        // Glyphs are read before the panel gets them.
        ReadVowelGlyphs();
        FindTheVowels->Glyphs = Glyphs;
        FindTheVowels->show();
        imNote->show();
        break;
    default:
        FlashPanel->clear();
        FlashPanel->show();
        ShowMessageWindow(u"Ik laat heel even een woord zien.\rJij typt het woord na."_s);
        break;
    }
}

// 2 and '.' are the fallbacks passed to the ini reader. An empty VowelCharacter also gives '.',
// and only its first character is used.
void TMainForm::ReadVowelGlyphs()
{
    const lx::IniFile ini(QDir(StickFolder()).filePath(u"lx.ini"_s));
    Glyphs.ijWidth = ini.readInteger(u"Configuratie"_s, u"ijWidth"_s, 2);
    const QString glyph = ini.readString(u"Configuratie"_s, u"VowelCharacter"_s, u"."_s);
    Glyphs.VowelCharacter = glyph.isEmpty() ? u'.' : glyph.at(0);
}

// Each of the first sheet labels gets a sheet word at an index picked by the dice in 0 to sheet-1,
// and the rest are emptied and hidden. The dice range is set only for a non-empty sheet, the only
// case where GetRandom is called.
void TMainForm::ShowWordBank(bool visible)
{
    imNote->raise();
    imNote->setVisible(visible);
    const int sheet = SheetWordCount();
    TDice dice;
    if (sheet > 0)
        dice.SetRange(0, sheet - 1);
    for (int i = 0; i < SlotCount; ++i) {
        QLabel *label = BankLabels[i];
        label->setText(i < sheet ? SheetList.at(dice.GetRandom()) : QString());
        setStruckOut(label, false);
        label->raise();
        label->setVisible(visible && i < sheet);
    }
}

void TMainForm::EnableExerciseButtons(bool on)
{
    btHelpExercise->setEnabled(on);
    btLetters->setEnabled(on);
    btExitExercise->setEnabled(on);
    // Repeat and Tijd work only in dictation, kind 15.
    const bool dictation = on && Kind() == 15;
    btRepeat->setEnabled(dictation);
    btShowBar->setEnabled(dictation);
}

void TMainForm::EnableMainButtons(bool on)
{
    btExit->setEnabled(on);
    btProgress->setEnabled(on);
    btPractice->setEnabled(on);
    btPupilData->setEnabled(on);
}

// --- Slots ---------------------------------------------------------------------------------------

QString TMainForm::SlotWord(int slot) const
{
    return slot >= 1 && slot <= SheetList.size() ? SheetList.at(slot - 1) : QString();
}

QString TMainForm::SlotLine(int slot) const
{
    return slot >= 1 && slot <= WordList.size() ? WordList.at(slot - 1) : QString();
}

// Kinds 7 and 9 show one dot per letter as a length hint, so "boom" gives "...."; the other kinds
// show 25 dots.
QString TMainForm::DotsFor(int slot) const
{
    if (Kind() == 7 || Kind() == 9)
        return QString(SlotWord(slot).size(), u'.');
    return QString(25, u'.');
}

// Walks the sheet in a ring starting after CurrentSlot and never returns CurrentSlot itself.
// Disabled slots (answered or skipped) are passed over, and 0 means none is open. Example: sheet
// 10 with CurrentSlot 9 tries slot 10, then slot 1.
int TMainForm::NextOpenSlot() const
{
    const int sheet = SheetWordCount();
    for (int step = 1; step < sheet; ++step) {
        const int slot = (CurrentSlot - 1 + step) % sheet + 1;
        if (Slots[slot]->isEnabled() && Slots[slot]->isVisible())
            return slot;
    }
    return 0;
}

// Target 0 means no slot, and a target past the sheet or a finished slot is ignored. Closing the
// current slot can change target: a wrong answer keeps the pupil on the same slot, and a finished
// one moves on to the next open slot.
void TMainForm::ClickLabel(int target)
{
    if (!Running)
        return;
    if (target > SheetWordCount() || (target > 0 && !Slots[target]->isEnabled()))
        return;
    if (CurrentSlot > 0)
        CloseCurrentSlot(target);
    // Checked again after closing: if Running is false now, no slot is made current.
    if (!Running)
        return;
    if (target > 0)
        MakeCurrent(target);
    else {
        CurrentSlot = 0;
        TextCursorTimer->stop();
        TextCursor->hide();
        pnInput->hide();
    }
    // Once every sheet word is finished, answered or skipped, the run ends here.
    if (cFinished >= SheetWordCount())
        btExitExerciseClick();
}

// The label keeps what was typed, or dots when nothing was. Empty or unchanged text is not judged,
// so clicking in and out of a slot costs no attempt.
void TMainForm::CloseCurrentSlot(int &target)
{
    const int slot = CurrentSlot;
    QLabel *label = Slots[slot];
    const QString text = pnInput->text();
    label->setText(text.isEmpty() ? DotsFor(slot) : text);
    label->adjustSize();
    if (text.isEmpty() || text == SlotTextAtStart)
        return;

    TextCursorTimer->stop();
    TextCursor->hide();
    pnInput->hide();
    const QString typed = Misc::TrimSpaces(text);
    const bool wrong = JudgeWrong(slot, typed);
    // A wrong answer below the kind's skip count is logged and keeps target on this slot. Reaching
    // the skip count finishes the slot as skipped and struck through. Example: a skip count of 3
    // logs two tries, and the third wrong answer skips the word.
    if (wrong) {
        ++WrongCount[slot];
        if (WrongCount[slot] < KindSkipCount(Record, Kind())) {
            Log << StickFiles::ResultLine(StickFiles::TResultTag::Wrong, typed);
            target = slot;
            return;
        }
        ++cFinished;
        setStruckOut(label, true);
        label->setEnabled(false);
        ShowMessageWindow(u"Dat woord slaan we maar even over"_s);
        Log << StickFiles::ResultLine(StickFiles::TResultTag::Wrong, SlotWord(slot) + u" (overgeslagen)"_s);
        if (target == slot)
            target = NextOpenSlot();
        return;
    }
    ++cFinished;
    // Kinds 7 and 9 log the slot's word. The other kinds replace the Asked line that MakeCurrent
    // logged with one for the word actually typed, which may be another sheet word that pattern
    // acceptance allowed.
    if (Kind() == 7 || Kind() == 9) {
        Log << SlotWord(slot);
    } else {
        if (!Log.isEmpty())
            Log.removeLast();
        Log << StickFiles::ResultLine(StickFiles::TResultTag::Asked, typed) << typed;
    }
    // Right at the first attempt needs no wrong answer and, except in kind 7, fewer than two help
    // counts. One help press in kind 9 that reveals a card still counts as first-right.
    if (WrongCount[slot] == 0 && (Kind() == 7 || HelpCount[slot] < 2))
        ++cRightFirst;
    label->setEnabled(false);
    Ticks[slot]->show();
    if (target == slot)
        target = NextOpenSlot();
}

// Kinds 12 and 14 first try pattern acceptance, which never counts as wrong. Otherwise
// CheckSpelling compares the typed word with the slot's word, and any result but seNoMistake is
// wrong.
bool TMainForm::JudgeWrong(int slot, const QString &typed)
{
    using lx::exercise::TPopupVariant;
    using lx::exercise::TSpellingError;
    const QString expected = SlotWord(slot);
    if ((Kind() == 12 || Kind() == 14) && AcceptPattern(slot, typed)) {
        StrikeBankWord(typed);
        if (typed != expected)
            SwapExpectedWord(typed, slot);
        // The answered slot's own entry goes, so the word fits no later puzzle; a word that
        // stands on two slots stays with the slot not yet answered.
        if (slot >= 1 && slot <= SheetList.size())
            SheetList[slot - 1].clear();
        return false;
    }
    return lx::exercise::CheckSpelling(this, MessagePoint.x(), MessagePoint.y(), typed, expected,
                                       TPopupVariant::Home) != TSpellingError::seNoMistake;
}

// Only the first SheetWordCount entries are candidates. Kind 12 compares words with the syllable
// the puzzle hides (HiddenNo) blanked, and kind 14 compares them with the vowels masked by the
// lx.ini glyphs.
bool TMainForm::AcceptPattern(int slot, const QString &typed)
{
    const QStringList sheet = SheetList.mid(0, SheetWordCount());
    if (Kind() == 12) {
        const int hidden = FindThisSyllable->HiddenNo;
        return AcceptedSheetWord(sheet, SlotWord(slot), typed, [this, hidden](const QString &word) {
            return SyllablePattern(WordList, word, hidden);
        });
    }
    return AcceptedSheetWord(sheet, SlotWord(slot), typed,
                             [this](const QString &word) { return VowelMask(word, Glyphs); });
}

// Strikes only the first label with this word that is not yet struck, so a word drawn twice for
// the bank needs two answers to strike both.
void TMainForm::StrikeBankWord(const QString &word)
{
    for (QLabel *label : BankLabels) {
        if (label->text() == word && !label->font().strikeOut()) {
            setStruckOut(label, true);
            return;
        }
    }
}

void TMainForm::SwapExpectedWord(const QString &typed, int slot)
{
    // The other slot that asked for the typed word now asks for this slot's word; its line goes
    // with it, so its puzzle shows the word it expects. One slot only: when the word stands on
    // two, the other keeps it.
    const QString word = SlotWord(slot);
    const QString line = SlotLine(slot);
    // indexOf gives the first slot with the typed word. Example: slot 2 asks "bak" and slot 5 asks
    // "bek", both masked "b.k"; typing "bek" in slot 2 makes slot 5 ask "bak" with bak's line.
    const qsizetype other = SheetList.indexOf(typed);
    if (other < 0)
        return;
    SheetList[other] = word;
    if (other < WordList.size())
        WordList[other] = line;
}

void TMainForm::MakeCurrent(int slot)
{
    // HelpStep restarts only when moving to another slot, so help on a slot kept after a wrong
    // answer goes on where it stopped.
    if (slot != CurrentSlot)
        HelpStep = 0;
    CurrentSlot = slot;
    ShowPuzzle(slot);
    // Each time a slot becomes current, an Asked line is logged.
    Log << StickFiles::ResultLine(StickFiles::TResultTag::Asked, SlotWord(slot));
    QLabel *label = Slots[slot];
    // A label of dots only means nothing has been typed yet, so the input starts empty.
    if (!label->text().isEmpty() && label->text().count(u'.') == label->text().size())
        label->clear();
    pnInput->setText(label->text());
    pnInput->move(label->pos() - QPoint(2, 2));
    pnInput->show();
    pnInput->raise();
    PlaceCaret();
    // For kind 15 the caret starts when the flash ends, in FlashTimerTimer; FlashWord, called by
    // ShowPuzzle above, stops it.
    if (Kind() != 15) {
        TextCursor->show();
        FCaretShown = true;
        TextCursorTimer->start(CaretShown);
    }
    // CloseCurrentSlot compares against this to skip judging unchanged text.
    SlotTextAtStart = label->text();
}

void TMainForm::ShowPuzzle(int slot)
{
    switch (Kind()) {
    case 7: UpAndDown->SetWordStr(SlotWord(slot)); break;
    // Kinds 9 and 12 get the hyphenated line, kinds 7 and 14 the plain word.
    case 9: FindTheWord->SetWordStr(SlotLine(slot)); break;
    case 12: FindThisSyllable->SetWordStr(SlotLine(slot)); break;
    case 14: FindTheVowels->SetWordStr(SlotWord(slot)); break;
    default: FlashWord(); break;
    }
}

// --- Typing ---------------------------------------------------------------------------------------

void TMainForm::keyPressEvent(QKeyEvent *event)
{
    // No typing while the word flashes, with no current slot or outside a run; those keys go to
    // the base class.
    if (FlashTimer->isActive() || CurrentSlot == 0 || !Running) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        Backspace();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next open slot, which closes and judges the current one; with none
        // open, the input is hidden.
        guarded([this] { ClickLabel(NextOpenSlot()); });
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1 && typable(text.at(0)))
        TypeKey(text.at(0));
}

void TMainForm::TypeKey(QChar key)
{
    // The input stops where the slot ends.
    if (MetricsLabel->fontMetrics().horizontalAdvance(pnInput->text()) >= MaxTypedWidth)
        return;
    // The check above measures the text before this key, so the last key may run a little past
    // MaxTypedWidth.
    pnInput->setText(pnInput->text() + key);
    PlaceCaret();
}

void TMainForm::Backspace()
{
    QString text = pnInput->text();
    text.chop(1);
    pnInput->setText(text);
    PlaceCaret();
}

void TMainForm::btDiacriticClick(QChar character)
{
    // Same guards as keyPressEvent. Focus goes back to the form so the keyboard keeps typing after
    // the click.
    if (FlashTimer->isActive() || CurrentSlot == 0 || !Running)
        return;
    TypeKey(character);
    setFocus();
}

void TMainForm::btLettersClick()
{
    pnDiac->setVisible(pnDiac->isHidden());
    pnDiac->raise();
}

void TMainForm::PlaceCaret()
{
    MetricsLabel->setText(pnInput->text());
    const int width = pnInput->text().isEmpty() ? 0 : MetricsLabel->fontMetrics().horizontalAdvance(pnInput->text());
    // The caret x is pnInput's content left plus the text width plus 2 px, measured in
    // MetricsLabel's matching font; empty text gives width 0.
    TextCursor->move(pnInput->contentsRect().left() + width + 2, TextCursor->y());
}

void TMainForm::TextCursorTimerTimer()
{
    FCaretShown = !FCaretShown;
    TextCursor->setVisible(FCaretShown);
    // The interval is reset at each toggle, so shown phases last 300 ms and hidden ones 800 ms.
    TextCursorTimer->setInterval(FCaretShown ? CaretShown : CaretHidden);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // What a click starts runs once the click is over: a box it opens then gets the mouse.
        if (watched == pnStartHere) {
            QMetaObject::invokeMethod(this, [this] { guarded([this] { btPracticeClick(); }); }, Qt::QueuedConnection);
            return true;
        }
        auto *label = qobject_cast<QLabel *>(watched);
        const int tag = label ? label->property("Tag").toInt() : 0;
        // Only releases on pnStartHere and on Slots labels are taken. The label must also be
        // Slots[tag], so a tagged label that is not a slot passes through.
        if (tag >= 1 && tag <= SlotCount && label == Slots[tag]) {
            QMetaObject::invokeMethod(this, [this, tag] { guarded([this, tag] { ClickLabel(tag); }); },
                                      Qt::QueuedConnection);
            setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Help and the flashed word --------------------------------------------------------------------

void TMainForm::btHelpExerciseClick()
{
    if (!Running || CurrentSlot == 0)
        return;
    const int slot = CurrentSlot;
    switch (Kind()) {
    // Kind 7 help always counts, but kind 7's first-right test ignores HelpCount.
    case 7:
        ++HelpCount[slot];
        UpAndDown->MoveCardsTowardsFirst();
        break;
    case 9:
        ++HelpStep;
        // Kind 9 counts a press only when there is a card at HelpStep to reveal.
        if (FindTheWord->Card(HelpStep)) {
            ++HelpCount[slot];
            FindTheWord->RevealCard(HelpStep);
        }
        break;
    case 12:
        // One more letter of the blank syllable per press.
        ++HelpStep;
        // A press that reveals letters adds 2 to HelpCount and one that reveals nothing adds 1.
        // Either way, the second press at the latest reaches the 2 that loses first-right credit.
        if (FindThisSyllable->RevealSyllableLetters(HelpStep))
            ++HelpCount[slot];
        ++HelpCount[slot];
        break;
    case 14:
        // Same counting as kind 12: a revealed vowel adds 2, a press with none left adds 1.
        if (FindTheVowels->RevealNextVowel())
            ++HelpCount[slot];
        ++HelpCount[slot];
        break;
    default:
        ShowMessageWindow(u"Dit is een dictee. Dan mag ik niet helpen."_s);
        break;
    }
    // Capped at 255.
    HelpCount[slot] = std::min(HelpCount[slot], 255);
    setFocus();
}

// Shows the slot's word and starts a task timer of Ex8FlashTime in milliseconds, so 1.5 s gives
// 1500. The caret stops, and keys are refused while FlashTimer runs.
void TMainForm::FlashWord()
{
    if (CurrentSlot == 0)
        return;
    FlashPanel->setText(SlotWord(CurrentSlot));
    TimerBar->setMaximum(100);
    TimerBar->setValue(0);
    TaskTimer.SetDuration(lx::roundHalfEven(Record.Ex8FlashTime * 1000));
    TaskTimer.Start();
    TextCursorTimer->stop();
    TextCursor->hide();
    FlashTimer->start();
}

void TMainForm::FlashTimerTimer()
{
    // Runs every 50 ms. When the time is up the word is cleared and the bar shows full, and the
    // caret starts again if the input is shown.
    if (TaskTimer.Expired()) {
        TimerBar->setValue(100);
        TaskTimer.Stop();
        FlashTimer->stop();
        FlashPanel->clear();
        if (CurrentSlot > 0 && pnInput->isVisible()) {
            TextCursor->show();
            FCaretShown = true;
            TextCursorTimer->start(CaretShown);
        }
        return;
    }
    // At least 1, so a zero duration cannot divide by zero. The bar fills with the share of time
    // used: with a duration of 1500 and 600 remaining, it shows 100 - 40 = 60.
    const double duration = std::max<std::int64_t>(1, TaskTimer.Duration());
    TimerBar->setValue(100 - static_cast<int>(lx::roundHalfEven(TaskTimer.Remaining() / duration * 100)));
}

void TMainForm::btRepeatClick()
{
    // Shows the word again and restarts its timer.
    if (Running && Kind() == 15)
        FlashWord();
}

void TMainForm::btShowBarClick()
{
    // Tag toggles between 0 and 1, and TimerBar is visible on 1.
    btShowBar->SetTag(btShowBar->Tag() == 1 ? 0 : 1);
    TimerBar->setVisible(btShowBar->Tag() == 1);
}

// --- End of a run ---------------------------------------------------------------------------------

void TMainForm::btExitExerciseClick()
{
    // Also reached from ClickLabel once every sheet word is finished. A failure in EndExercise is
    // held until the panels, buttons and slot are reset, and only then shown.
    TextCursorTimer->stop();
    FlashTimer->stop();
    EnableExerciseButtons(false);
    Running = false;
    // The window goes back to its start whatever happens to the stick files.
    std::exception_ptr failure;
    try {
        EndExercise();
    } catch (...) {
        failure = std::current_exception();
    }
    EnableMainButtons(true);
    UpAndDown->hide();
    FindTheWord->hide();
    FindThisSyllable->hide();
    FindTheVowels->hide();
    FlashPanel->hide();
    pnDiac->hide();
    CurrentSlot = 0;
    ShowIdle();
    if (failure)
        lx::ui::showException(failure);
}

void TMainForm::EndExercise()
{
    // Ended makes this run once per run.
    if (Ended)
        return;
    Ended = true;
    const QString first = FirstName(Record.Name);
    const int score = RunScore(cRightFirst, SheetWordCount());
    QStringList lines = Log;
    // The score is cRightFirst over SheetWordCount: 7 first-right of 10 is 70, which passes a norm
    // of 70 but not 80.
    const bool passed = score >= KindNorm(Record, Kind());
    QString message;
    if (!passed) {
        message = u"Volgende keer doen we deze oefening nog eens, "_s + first + u'.';
        lines << u"Deze oefening doe ik volgende keer nog eens met "_s + first;
    } else {
        message = Kind() == 15 ? u"Dat ging goed, "_s + first + u" je bent klaar met je oefeningen."_s
                               : u"Dat ging goed, "_s + first + u" volgende keer doen we een nieuwe oefening."_s;
        lines << u"Deze oefening is voldoende gemaakt"_s;
    }
    lines << u" "_s;
    // Results and record are queued before writing, so a failed write keeps them for the next try.
    PendingResults << lines;
    if (passed) {
        PupilDat::TPupilRecord next = Record;
        if (Kind() == 15)
            next.AllDone = 1;
        next.HomeKind = static_cast<std::int16_t>(NextKind(Kind()));
        PendingRecord = next;
        // Record moves on at once, so later actions in this session see the new kind and AllDone
        // even while the write is pending.
        Record = next;
    }
    // Written before the message shows: a stick pulled meanwhile keeps the run.
    const bool stored = WritePending();
    ShowMessageWindow(message);
    if (!stored)
        lx::ui::warning(PendingProblem(), this);
}

bool TMainForm::WritePending()
{
    // Nothing queued counts as success. Each part is cleared only after it is written, so if the
    // results go in but the record fails, a retry writes only the record and does not append the
    // results twice.
    if (PendingResults.isEmpty() && !PendingRecord)
        return true;
    try {
        // Only onto the stick of the pupil who did the run.
        if (PupilDat::ReadPupilDat(StickFolder()).PupilNo != Record.PupilNo)
            return false;
        if (!PendingResults.isEmpty()) {
            StickFiles::AppendResults(StickFolder(), PendingResults);
            PendingResults.clear();
        }
        if (PendingRecord) {
            PupilDat::WritePupilDat(StickFolder(), *PendingRecord);
            PendingRecord.reset();
        }
        PendingError = 0;
        return true;
    } catch (const PupilDat::EStickFileError &error) {
        // The system error is kept for WriteProblem. Any other exception resets it to 0, which
        // falls to WriteProblem's default case unless an entry or the folder shows the cause.
        PendingError = error.systemError();
        return false; // kept for the next try
    } catch (const std::exception &) {
        PendingError = 0;
        return false;
    }
}

// Why a write onto a stick that is there failed: "" when the stick seems gone.
QString TMainForm::WriteProblem(int error, const QString &what) const
{
    // A refused pupil.dat or results.txt entry comes before every other check.
    for (const QString &name : {u"pupil.dat"_s, u"results.txt"_s}) {
        if (StickEntries::Entry(StickFolder(), name) == StickEntries::TEntry::Refused)
            return UnusableFileText.arg(name);
    }
    // No folder means the stick is gone: the caller shows its own text for "".
    if (!QFileInfo(StickFolder()).isDir())
        return {};
    if (StickEntries::WriteRefused(StickFolder()))
        return writeRefusedText(StickFolder(), what);
    // ENOSPC, EDQUOT and EFBIG all give the full-stick text. EACCES and EPERM blame the first file
    // that may neither be replaced nor written with the effective ids (AT_EACCESS), and otherwise
    // the folder. Any other error gives "".
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QString::fromUtf16(StickFullText);
    case EACCES:
    case EPERM:
        for (const QString &name : {u"pupil.dat"_s, u"results.txt"_s}) {
            if (!lx::mayReplace(QDir(StickFolder()).filePath(name))
                && ::faccessat(AT_FDCWD, QFile::encodeName(QDir(StickFolder()).filePath(name)).constData(), W_OK,
                               AT_EACCESS) != 0)
                return FileRefusedText.arg(name, what);
        }
        return writeRefusedText(StickFolder(), what);
    default:
        return {};
    }
}

QString TMainForm::PendingProblem() const
{
    // A link or a folder where the run goes, a forbidden file or a full stick stays so until the
    // stick is made again: no use asking the pupil to put the stick back.
    const QString problem = WriteProblem(PendingError, u"je oefening"_s);
    return problem.isEmpty() ? QString::fromUtf16(StickGoneText) : problem;
}

void TMainForm::ShowMessageWindow(const QString &text)
{
    // Input and caret are hidden while the message shows and then put back as they were. The caret
    // restarts only if it was blinking, and focus returns to the form for typing.
    const bool caretRan = TextCursorTimer->isActive();
    const bool inputShown = pnInput->isVisible();
    TextCursorTimer->stop();
    TextCursor->hide();
    pnInput->hide();
    lx::exercise::ShowMessageWindow(this, MessagePoint.x(), MessagePoint.y(), text);
    pnInput->setVisible(inputShown);
    if (caretRan) {
        TextCursor->show();
        FCaretShown = true;
        TextCursorTimer->start(CaretShown);
    }
    setFocus();
}

// --- Results and settings -------------------------------------------------------------------------

void TMainForm::btProgressClick()
{
    // Writes pending results first so the list can include the last run; a failure here is not
    // reported.
    WritePending();
    QStringList lines;
    QString error;
    // An empty log is one the stick writer emptied where it could not remove it.
    if (!StickFiles::ReadResults(StickFolder(), lines, &error) || lines.isEmpty()) {
        if (!error.isEmpty())
            lx::ui::warning(error, this);
        else
            lx::ui::information(u"Je moet eerst oefenen. Daarna kan je de resultaten bekijken."_s, this);
        return;
    }
    lbResults->clear();
    lbResults->addItems(lines);
    if (lbResults->count() > 0)
        lbResults->setCurrentRow(0);
    pnStartHere->hide();
    Notebook->setCurrentWidget(pgResults);
}

void TMainForm::btPupilDataClick()
{
    // Pending writes first, as in btProgressClick; the result is not checked.
    WritePending();
    LoadPupilRecord();
    // Capped at 3 s, the slider's top of 30 tenths. The cap stays in Record even when the dialog
    // is cancelled.
    if (Record.Ex8FlashTime > 3)
        Record.Ex8FlashTime = 3.0;
    TBrPupilForm form(this);
    form.Fill(Record);
    if (form.exec() != QDialog::Accepted)
        return;
    PupilDat::TPupilRecord changed = Record;
    changed.Ex8FlashTime = form.FlashTime();
    // Record changes only after the write succeeds. A stick file error with a known cause is
    // rethrown with that message, and otherwise the original error goes on to guarded.
    try {
        PupilDat::WritePupilDat(StickFolder(), changed);
    } catch (const PupilDat::EStickFileError &error) {
        const QString problem = WriteProblem(error.systemError(), u"de nieuwe flitstijd"_s);
        if (!problem.isEmpty())
            throw PupilDat::EStickFileError(problem);
        throw;
    }
    Record = changed;
}

void TMainForm::btExitClick()
{
    close();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The last run is lost only when the pupil, told so, still wants to stop.
    if (!WritePending()) {
        // The question differs for a stick that seems gone: putting it back and answering No
        // cancels this close, so closing again retries the write.
        const QString problem = PendingProblem();
        const QString question =
            problem == QString::fromUtf16(StickGoneText)
                ? u"Je laatste oefening is nog niet bewaard, want ik kan niet op de stick schrijven. Stop de stick er "
                  u"weer in en klik op Nee om het nog eens te proberen. Wil je stoppen zonder je oefening te "
                  u"bewaren?"_s
                : u"Je laatste oefening is nog niet bewaard. "_s + problem
                      + u" Wil je stoppen zonder je oefening te bewaren?"_s;
        if (!lx::ui::askYesNo(question, this, lx::ui::Answer::Yes, lx::ui::Answer::Yes)) {
            // Ignoring the event keeps the window open with the run still queued.
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

} // namespace lx::home
