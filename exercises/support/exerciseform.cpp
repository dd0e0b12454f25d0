/*
 * Base dialog of the pupil exercises, holding what every module shares. The constructor sets up
 * databases and syllables, builds the common controls, opens the tables and loads the pictures;
 * SetPupilNo then reads the pupil's word list, settings and voice choice. The first window
 * activation reports an empty list or hands over to FirstActivation, and the first balloon click
 * sets HasStarted and calls the module's StartRun, after which keys and diacritic cells reach the
 * module through TypedKey. WriteResults stores one Results row and the personal words per turn,
 * retrying while the school server is away; closeEvent refuses to close until ResultsWritten is
 * set.
 */
#include "exercises/support/exerciseform.h"

#include "exercises/support/buttoncell.h"
#include "exercises/support/pictures.h"
#include "exercises/support/remark.h"
#include "exercises/support/showtopp.h"
#include "exercises/support/turnrules.h"
#include "foundation/cells/wordbankcell.h"
#include "foundation/helpers/modulestart.h"
#include "foundation/helpers/xdos.h"
#include "foundation/helpers/zibrel.h"
#include "foundation/helpers/misc.h"
#include "exercises/support/modulesession.h"
#include "foundation/language/plist.h"
#include "foundation/language/syllables.h"
#include "foundation/language/textparser.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/serverwait.h"
#include "foundation/settings/settings.h"
#include "foundation/speech/playvoice.h"
#include "platform/sound/wavplayer.h"
#include "platform/base/clock.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/sessionend.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

using namespace Qt::StringLiterals;
using lx::cells::TWordBankCell;

namespace lx::exercise {

namespace {

TWordBankCell *makeButton(QWidget *parent, const QString &name, const QString &text,
                          const QString &hint, const QRect &geometry)
{
    return MakeButtonCell(parent, name, text, hint, geometry);
}

// Unscaled: a pixmap keeps its own size and the geometry set by the caller crops it.
QLabel *pictureLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setScaledContents(false);
    return label;
}

} // namespace

TExerciseForm::TExerciseForm(int moduleNo, QWidget *parent)
    : TExerciseForm(moduleNo, TModuleTraits{}, parent)
{
}

TExerciseForm::TExerciseForm(int moduleNo, const TModuleTraits &traits, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , FModuleNo(moduleNo)
    , FTraits(traits)
{
    lx::ui::Hourglass hourglass;
    setObjectName(u"TExercise_%1Form"_s.arg(moduleNo));
    setWindowTitle(u"Lexvane 3"_s);
    resize(1024, 768);
    HasStarted = false;
    ResultsWritten = false;
    Misc::ReadRegistry(XDos::MainDir());
    SetUpDatabases(XDos::MainDir(), ModuleSession(), Aliases::CentralInModules);
    SetUpSyllables(XDos::MainDir(), ModuleSession());
    cDone = cCorrect = cHelp = iReward = 0;
    PList = std::make_unique<TPList>();
    // BuildControls reads FTraits for the reward cells; OpenTables must run before SetPupilNo,
    // which locates rows in Pupils, tbPupilSettings and Exercises.
    BuildControls();
    OpenTables();
    LoadPictures();
}

TExerciseForm::~TExerciseForm()
{
    // tbVoice, Results and Lists are made later, by SetPupilNo, AppendResultsRow and ReadWordList,
    // so any of these pointers may be null and is then skipped.
    for (auto *table : {tbPupilSettings.get(), Pupils.get(), Exercises.get(), tbVoice.get(), Results.get(),
                        Lists.get()}) {
        if (table && table->Active())
            table->Close();
    }
}

void TExerciseForm::BuildControls()
{
    Image1 = pictureLabel(this, u"Image1"_s);
    Image1->setGeometry(0, 0, 1024, 768);
    TransparentBitMap1 = pictureLabel(this, u"TransparentBitMap1"_s);
    TransparentBitMap1->setGeometry(24, 490, 160, 260);

    lbNamePupil = new QLabel(this);
    lbNamePupil->setObjectName(u"lbNamePupil"_s);
    lbNamePupil->setGeometry(20, 14, 260, 32);
    lbPageNum = new QLabel(this);
    lbPageNum->setObjectName(u"lbPageNum"_s);
    lbPageNum->setGeometry(940, 14, 70, 32);
    lbPageNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont labelFont(u"Arial"_s);
    labelFont.setPixelSize(22);
    labelFont.setBold(true);
    lbNamePupil->setFont(labelFont);
    lbPageNum->setFont(labelFont);

    // The module's traits give count, position, size and step; a count of zero makes no cells.
    SetRewardCells(FTraits.rewardCount, FTraits.rewardFirst, FTraits.rewardSize, FTraits.rewardStep);

    TextBalloon = new TWordBankCell(this);
    TextBalloon->setObjectName(u"TextBalloon"_s);
    TextBalloon->setGeometry(196, 480, 540, 150);
    TextBalloon->SetRoundedCorners(true);
    TextBalloon->SetRoundCornerWidth(30);
    TextBalloon->SetRoundCornerHeight(30);
    TextBalloon->SetLineWidth(3);
    TextBalloon->SetLineColor(0x00404040);
    TextBalloon->SetBackColor(0x00FFFFFF);
    TextBalloon->SetCellTextHMarge(18);
    TextBalloon->SetCellTextVMarge(14);
    QFont balloonFont(u"Arial"_s);
    balloonFont.setPixelSize(21);
    TextBalloon->setFont(balloonFont);
    // TextBalloonClick starts the run only on a click before HasStarted while FBalloonStarts
    // holds; later clicks just hide the balloon.
    TextBalloon->OnClick = [this](TWordBankCell *) { TextBalloonClick(); };

    btHelpExercise = makeButton(this, u"btHelpExercise"_s, u"Zeg voor"_s, u"Help met dit woord."_s,
                                QRect(780, 480, 220, 44));
    btHelpExercise->OnClick = [this](TWordBankCell *) {
        if (HasStarted && btHelpExercise->isEnabled())
            HelpExerciseClick();
    };
    btRepeat = makeButton(this, u"btRepeat"_s, u"Nog eens"_s, u"Nog eens"_s, QRect(780, 532, 220, 44));
    btRepeat->OnClick = [this](TWordBankCell *) { btRepeatClick(); };
    btRepeat->hide();
    btHelp = makeButton(this, u"btHelp"_s, u"Help"_s, u"Wat moet ik doen?"_s, QRect(780, 584, 220, 44));
    btHelp->OnClick = [this](TWordBankCell *) { HelpButtonClick(); };
    btDia = makeButton(this, u"btDia"_s, u"Vreemde letters"_s, QString(), QRect(780, 636, 220, 44));
    btDia->OnClick = [this](TWordBankCell *) { btDiaClick(); };
    WordBankCell2 = makeButton(this, u"WordBankCell2"_s, u"Stop"_s, u"Stoppen"_s, QRect(880, 706, 120, 44));
    WordBankCell2->OnClick = [this](TWordBankCell *) { ExitButtonClick(); };
    // Disabled until the first balloon click starts the run, which enables all four.
    for (auto *button : {btHelpExercise, btHelp, btDia, btRepeat})
        button->setEnabled(false);
    if (!TypingModule())
        btDia->hide();

    pnDiacritics = new QWidget(this);
    pnDiacritics->setObjectName(u"pnDiacritics"_s);
    // Eight cells of 38 pixels at a 42-pixel step: 8 * 42 = 336 pixels wide.
    pnDiacritics->setGeometry(420, 640, 8 * 42, 44);
    const QStringList letters = {u"'"_s, u"é"_s, u"ë"_s, u"è"_s, u"ê"_s, u"ï"_s, u"ü"_s, u"←"_s};
    for (int i = 0; i < letters.size(); ++i) {
        auto *cell = makeButton(pnDiacritics, u"Dia%1"_s.arg(i + 1), letters[i], QString(), QRect(i * 42, 0, 38, 40));
        cell->SetTag(i + 1);
        // The last cell sends character 8, the same code keyPressEvent sends for Backspace, so the
        // module handles both as one erase key.
        const QChar key = (i == 7) ? QChar(8) : letters[i].at(0);
        cell->OnClick = [this, key](TWordBankCell *) {
            if (HasStarted)
                TypedKey(key);
        };
    }
    pnDiacritics->hide();
}

void TExerciseForm::SetRewardCells(int m, const QPoint &first, const QSize &size, int step)
{
    // Earlier cells are deleted first, so the layout can be set again. Cell i sits at first.x() +
    // i * step: with step 50 and first.x() 10, the third cell (i = 2) is at x 110 and has ID 1002.
    qDeleteAll(RewardCells);
    RewardCells.clear();
    for (int i = 0; i < m; ++i) {
        auto *cell = new TWordBankCell(this);
        cell->setObjectName(u"Reward%1"_s.arg(i));
        cell->SetCellID(QString::number(1000 + i));
        cell->setGeometry(first.x() + i * step, first.y(), size.width(), size.height());
        cell->SetTransparentBackColor(true);
        cell->SetLineStyle(lx::cells::psClear);
        // No picture yet: the module's own (RewardPicture) is given when a cell is shown, as
        // the cells are made before the module's part of the form exists.
        cell->hide();
        RewardCells.append(cell);
    }
}

QImage TExerciseForm::RewardPicture(bool coloured) const
{
    // ShowRewards gives the grey picture to every shown cell; RewardRightItem gives the coloured
    // one to the cell it fills.
    return coloured ? pictures::RewardColoured() : pictures::RewardGrey();
}

void TExerciseForm::OpenTables()
{
    Pupils = std::make_unique<lx::db::TTable>(Aliases::CentralInModules, u"pupils"_s);
    Pupils->SetSession(ModuleSession());
    Pupils->SetReadOnly(true);
    Pupils->SetIndexFieldNames(u"PupilNo"_s);
    Pupils->Open();

    tbPupilSettings = std::make_unique<lx::db::TTable>(Aliases::Product, u"PSettings"_s);
    tbPupilSettings->SetSession(ModuleSession());
    tbPupilSettings->SetIndexFieldNames(u"PupilNo"_s);
    // Linked to Pupils on PupilNo: ReadWordList locates the pupil in Pupils and then reads
    // tbPupilSettings as that pupil's row.
    tbPupilSettings->SetMasterSource(Pupils.get());
    tbPupilSettings->SetMasterFields(u"PupilNo"_s);
    tbPupilSettings->Open();

    Exercises = std::make_unique<lx::db::TTable>(Aliases::Product, u"Exer"_s);
    Exercises->SetSession(ModuleSession());
    Exercises->SetReadOnly(true);
    Exercises->SetIndexFieldNames(u"ExerciseNo"_s);
    Exercises->Open();
}

void TExerciseForm::LoadPictures()
{
    // One background per module number; a missing file leaves Image1 without a picture.
    const QString background = XDos::MainDir() + u"/images/praxmod %1.bmp"_s.arg(FModuleNo);
    if (QFile::exists(background))
        Image1->setPixmap(QPixmap(background));
    // The word puzzles have the girl on the left, looking into the form.
    const QString girl = XDos::MainDir() + (FModuleNo == 7 ? u"/images/meisje links.bmp"_s : u"/images/meisje.bmp"_s);
    if (QFile::exists(girl)) {
        QImage figure(girl);
        // White around the figure is its transparent colour.
        QImage masked = figure.convertToFormat(QImage::Format_ARGB32);
        // The ARGB32 copy gives each pixel an alpha channel; the test looks only at the colour
        // bits, and a matching pixel becomes fully transparent.
        for (int y = 0; y < masked.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x) {
                if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF)
                    line[x] = 0;
            }
        }
        TransparentBitMap1->setPixmap(QPixmap::fromImage(masked));
    }
}

// ReadWordList comes first because PrepareFirstItem and GetItemCount work from WordList, and the
// later steps read the Exercises row it located.
void TExerciseForm::SetPupilNo(int value)
{
    lx::ui::Hourglass hourglass;
    FPupilNo = value;
    ReadWordList();
    lbNamePupil->setText(FirstName);
    // Only typing modules load the pupil's stored personal words into PList, which
    // StorePersonalWords writes back.
    if (TypingModule() && tbPupilSettings->Active() && !tbPupilSettings->IsEmpty())
        PList->SetText(tbPupilSettings->FieldByName(u"PersonalWords"_s).AsString());
    // An exercise number of 0 counts as no exercise, so no voice is used.
    UseVoice = Exercises->Active() && Exercises->FieldByName(u"ExerciseNo"_s).AsInteger() != 0
               && Exercises->FieldByName(u"UseVoice"_s).AsBoolean();
    if (UseVoice) {
        // Opened only when voice is used; Speak returns false while tbVoice is null.
        tbVoice = std::make_unique<lx::db::TTable>(Aliases::Speech, u"VOICE"_s);
        tbVoice->SetSession(ModuleSession());
        tbVoice->SetReadOnly(true);
        tbVoice->SetIndexFieldNames(u"TextStr"_s);
        tbVoice->Open();
        btRepeat->show();
    }
    ReportList.clear();
    ReportList.append(report::Heading(Exercises->FieldByName(u"Name"_s).AsString(), lx::Clock::today()));
    TextBalloon->SetCellText(InstructionText() + u"\nKlik hier om te beginnen."_s);
    PrepareFirstItem();
    // Nothing to practise: the first activation says so; no start text shows meanwhile.
    if (GetItemCount() == 0)
        TextBalloon->hide();
    // Taken after the setup above, so WorkedTime counts from here.
    FStartTime = lx::Clock::now().time();
    lbPageNum->setText(Exercises->FieldByName(u"Page"_s).AsString());
}

void TExerciseForm::ReadWordList()
{
    // Cleared first, so a missing pupil, settings row or exercise returns early with no name and
    // an empty word list.
    WordList.clear();
    FirstName.clear();
    if (!Pupils->Locate(u"PupilNo"_s, FPupilNo))
        return;
    FirstName = Pupils->FieldByName(u"FirstName"_s).AsString();
    if (tbPupilSettings->IsEmpty())
        return;
    const int exerciseNo = tbPupilSettings->FieldByName(u"ExerciseNo"_s).AsInteger();
    if (!Exercises->Locate(u"ExerciseNo"_s, exerciseNo))
        return;
    // Opened and closed on each call; the pointer stays, so the destructor checks whether it is
    // active.
    Lists = std::make_unique<lx::db::TTable>(Aliases::Product, u"LISTS"_s);
    Lists->SetSession(ModuleSession());
    Lists->SetReadOnly(true);
    Lists->SetIndexFieldNames(u"WordListNo"_s);
    Lists->Open();
    if (Lists->Locate(u"WordListNo"_s, Exercises->FieldByName(u"WordListNo"_s).AsInteger())) {
        // Exercise tables without an ExercisePageNo field use the module number as page.
        const int page = Exercises->FindField(u"ExercisePageNo"_s)
                             ? Exercises->FieldByName(u"ExercisePageNo"_s).AsInteger()
                             : FModuleNo;
        const WordListRules rules = RulesForModule(FModuleNo, page);
        WordList = WordListItems(Lists->FieldByName(u"Lines"_s).AsString(), rules);
        // The module's rules pick the shuffle; any other setting keeps the list's stored order.
        if (rules.shuffle == WordListRules::Shuffle::RandomizeList)
            Misc::RandomizeList(WordList);
        else if (rules.shuffle == WordListRules::Shuffle::ParserShuffle)
            Parser::ShuffleList(WordList);
    }
    Lists->Close();
}

int TExerciseForm::GetItemCount() const
{
    // MaxItems comes from the pupil settings and is 0 when there are none.
    return ItemCountFor(FModuleNo, static_cast<int>(WordList.size()),
                        ModuleSetting(u"MaxItems"_s));
}

int TExerciseForm::ModuleSetting(const QString &setting) const
{
    if (!tbPupilSettings || !tbPupilSettings->Active() || tbPupilSettings->IsEmpty())
        return 0;
    // Field names join module number and setting: module 8 with "MaxItems" reads Ex8MaxItems. No
    // table, no row or no such field gives 0.
    const auto *field = tbPupilSettings->FindField(u"Ex%1%2"_s.arg(FModuleNo).arg(setting));
    return field ? field->AsInteger() : 0;
}

int TExerciseForm::Norm() const
{
    // The PercCorrect setting of this module, so a pupil without settings has norm 0.
    return ModuleSetting(u"PercCorrect"_s);
}

QString TExerciseForm::ExerciseName() const
{
    return Exercises->FieldByName(u"Page"_s).AsString() + u". "_s + Exercises->FieldByName(u"Name"_s).AsString();
}

void TExerciseForm::Pause(int milliseconds)
{
    Zibrel::Pause(milliseconds);
}

// Non-modal leaves the balloon up; modal shows the remark form under the balloon, waits until it
// closes, then hides the balloon.
void TExerciseForm::TalkBalloon(const QString &text, bool modal)
{
    TextBalloon->SetCellText(text);
    TextBalloon->show();
    TextBalloon->raise();
    if (!modal)
        return;
    TRemarkForm arrow(this);
    PlaceUnderBalloon(arrow, this, TextBalloon->geometry());
    arrow.exec();
    TextBalloon->hide();
}

void TExerciseForm::TextBalloonClick()
{
    TextBalloon->hide();
    // Every click hides the balloon; only the first one before the run, while the balloon may
    // start it, goes on.
    if (HasStarted || !FBalloonStarts)
        return;
    if (GetItemCount() == 0) {
        NoItemsToPractise();
        return;
    }
    for (auto *button : {btHelpExercise, btHelp, btDia, btRepeat})
        button->setEnabled(true);
    HasStarted = true;
    // Lets the hidden balloon and enabled buttons be painted before the module's StartRun takes
    // over.
    QCoreApplication::processEvents();
    StartRun();
}

// A list without items would leave the pupil in a form that can never be finished: say so and
// let him leave without a result, so the launcher keeps the exercise for the teacher to mend.
// The exercise never began: the launcher judges no turn and calls nothing unfinished.
void TExerciseForm::NoItemsToPractise()
{
    FBalloonStarts = false;
    TextBalloon->hide();
    ModuleStart::MarkFailed();
    ResultsWritten = true;  // nothing to store; also not twice, from a click while the box shows
    lx::ui::information(u"Bij deze oefening staan geen woorden om te oefenen. "
                        u"Waarschuw de meester of juf."_s, this);
    close();
}

void TExerciseForm::HelpButtonClick()
{
    if (!HasStarted)
        return;
    ReportList.append(report::HelpAsked(FirstName));
    TalkBalloon(InstructionText(), false);
}

void TExerciseForm::btRepeatClick()
{
    // Needs a started run, voice and a current item; anything else is ignored.
    if (!HasStarted || !UseVoice || CurrentItem().isEmpty())
        return;
    Speak(CurrentItem());
    ReportList.append(report::Repeated(FirstName, CurrentItem()));
}

void TExerciseForm::btDiaClick()
{
    if (!HasStarted)
        return;
    pnDiacritics->setVisible(!pnDiacritics->isVisible());
}

void TExerciseForm::ExitButtonClick()
{
    if (ResultsWritten) {
        close();
        return;
    }
    // DecideStop weighs items done against the item count and whether this pupil may abort.
    switch (DecideStop(cDone, GetItemCount(), CanAbortExercises)) {
    case StopAction::Nothing:
        return;
    case StopAction::Abort:
        ReportList.append(report::Aborted());
        // An aborted turn is stored with no item counted as correct.
        cCorrect = 0;
        WriteResults();
        close();
        return;
    case StopAction::ShowAdvice:
        // Advice only: the run goes on after the pupil closes the remark.
        TalkBalloon(GetStopAdvice(cDone, GetItemCount(), cCorrect, FirstName), true);
        return;
    }
}

bool TExerciseForm::Speak(const QString &text)
{
    if (!UseVoice || !tbVoice)
        return false;
    // The player is made on first use and kept for later words.
    if (!mp)
        mp = std::make_unique<lx::sound::TMediaWavPlayer>();
    try {
        return lx::speech::PlayVoice(text, *tbVoice, *mp);
    } catch (const lx::db::EDBEngineError &e) {
        // Only an unreachable server or a refused log-on is caught; any other database error goes
        // on to the caller.
        if (e.ErrorCode() != lx::db::ErrorCodes::ServerUnreachable && e.ErrorCode() != lx::db::ErrorCodes::LogOnRefused)
            throw;
        // The pupil goes on without the spoken word; the next word tries the server again.
        if (!ServerAwayShown) {
            ServerAwayShown = true;
            lx::ui::warning(e.Message(), this);
        }
        return false;
    }
}

// Stores the turn once. The guard below sets ResultsWritten and closes Results on every way out,
// also after a failure the pupil was told of, so closing never tries again.
void TExerciseForm::WriteResults()
{
    // One row per turn: a turn the session's end stored does not store again as it unwinds.
    if (ResultsWritten)
        return;
    struct MarkWritten
    {
        TExerciseForm *form;
        ~MarkWritten()
        {
            form->ResultsWritten = true;
            if (form->Results && form->Results->Active())
                form->Results->Close();
        }
    } markWritten{this};

    // Without the school's server the turn is kept until it answers again, or until the pupil
    // stops trying: then the pupil is told it was not saved.
    bool rowStored = false;
    // Repeats until the store succeeds, a non-server error ends it, or the pupil gives up waiting.
    for (;;) {
        try {
            // rowStored lives across tries: once the Results row is posted, a retry stores only
            // the personal words.
            StoreResults(rowStored);
            return;
        } catch (const lx::db::EDBEngineError &e) {
            // The row being appended stays for the next try, which asks the server whether the
            // last one was stored when its answer was lost.
            if (Results && Results->State() != lx::db::TDataSetState::Insert)
                Results.reset();
            // A row held elsewhere after the wait is tried again like a server away; any other
            // error ends the closing step here, as one leaving it would take the exercise down.
            const bool rowHeld = e.ErrorCode() == lx::db::ErrorCodes::RecordLocked;
            if (e.ErrorCode() != lx::db::ErrorCodes::ServerUnreachable && !rowHeld) {
                lx::ui::warning((rowStored ? u"Je beurt is opgeslagen, maar je moeilijke woorden niet.\n\n%1"_s
                                           : u"Je beurt is niet opgeslagen.\n\n%1"_s)
                                        .arg(e.Message())
                                    + lx::db::TellTheTeacher(e),
                                this);
                return;
            }
            const QString why = rowHeld         ? u"je juf of meester werkt nu aan jouw gegevens"_s
                                : e.ServerBusy() ? u"de server van de school is nu te druk"_s
                                                 : u"de server van de school is niet bereikbaar"_s;
            // Once the Results row is in, only the difficult words are still to go: saying the
            // turn was lost would be untrue.
            const QString question = rowStored
                                         ? u"Je beurt is opgeslagen, maar je moeilijke woorden nog niet: %1.\n\n"
                                           u"Opnieuw proberen?"_s
                                         : u"Je beurt is misschien nog niet opgeslagen: %1.\n\nOpnieuw proberen?"_s;
            // "Stoppen" in the wait, or its time running out, is the pupil's "Nee".
            if (!lx::ui::askYesNo(question.arg(why), this) || !ServerWait::WaitForSchoolServer(this)) {
                // The message follows how far it got: row stored, a post whose outcome is unknown,
                // or nothing stored.
                lx::ui::warning(rowStored ? u"Je beurt is opgeslagen, maar je moeilijke woorden niet. Zeg het "
                                            u"tegen je juf of meester."_s
                                : Results && Results->PostOutcomeUnknown()
                                    ? u"Het is niet zeker of je beurt is opgeslagen. Zeg het tegen je juf of meester."_s
                                    : u"Je beurt is niet opgeslagen. Zeg het tegen je juf of meester."_s,
                                this);
                return;
            }
        }
    }
}

void TExerciseForm::StoreResults(bool &rowStored)
{
    // A retry after the row is stored skips straight to the personal words.
    if (rowStored) {
        StorePersonalWords();
        return;
    }
    // A row left in insert state by a failed try is posted again instead of a new one being
    // appended.
    if (!Results)
        AppendResultsRow();
    Results->Post();
    Results->FlushBuffers();
    // Set only after post and flush return, so a throw in either leaves the row to be tried again.
    rowStored = true;
    StorePersonalWords();
}

void TExerciseForm::AppendResultsRow()
{
    Results = std::make_unique<lx::db::TTable>(Aliases::Product, u"Results"_s);

    Results->SetSession(ModuleSession());
    Results->SetIndexFieldNames(u"PupilNo"_s);
    Results->Open();
    Results->Append();
    // Worked out before the fields are filled; ResultsOK below judges the same value against Norm.
    const int perc = ResultPercentage();
    Results->FieldByName(u"PupilNo"_s).SetAsInteger(FPupilNo);
    Results->FieldByName(u"ExerciseName"_s).SetAsString(ExerciseName());
    // Time since FStartTime; a turn past midnight gives a negative difference, stored as zero.
    // Start 23:59:00, end 00:01:00: msecsTo is -86280000, so 0 is stored.
    Results->FieldByName(u"WorkedTime"_s).SetAsTime(
        QTime::fromMSecsSinceStartOfDay(qMax(0, FStartTime.msecsTo(lx::Clock::now().time()))));
    Results->FieldByName(u"ItemCount"_s).SetAsInteger(ResultItemCount());
    Results->FieldByName(u"CorrectCount"_s).SetAsInteger(cCorrect);
    Results->FieldByName(u"Date"_s).SetAsDate(lx::Clock::today());
    Results->FieldByName(u"PercCorrect"_s).SetAsInteger(perc);
    // A cut-off turn never passes, whatever its percentage.
    Results->FieldByName(u"ResultsOK"_s).SetAsBoolean(!FCutOff && ResultsOK(perc, Norm()));
    Results->FieldByName(u"ExerciseNo"_s).SetAsInteger(Exercises->FieldByName(u"ExerciseNo"_s).AsInteger());
    Results->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(Exercises->FieldByName(u"ExerciseMapNo"_s).AsInteger());
    // A full report needs a settings row that asks for one; otherwise the Report field is empty
    // unless the turn was cut off.
    const bool makeReport = !tbPupilSettings->IsEmpty() && tbPupilSettings->FieldByName(u"MakeReport"_s).AsBoolean();
    // The line of a cut-off turn is stored also without a report: the judges of the row read it.
    Results->FieldByName(u"Report"_s)
        .SetAsString(makeReport ? ReportList.join(u"\r\n"_s) : FCutOff ? report::CutOff() : QString());
}

void TExerciseForm::StorePersonalWords()
{
    if (TypingModule() && !tbPupilSettings->IsEmpty()) {
        // Edit is given RowLockWaitMs to get the row; WriteResults treats a RecordLocked error
        // like a server away.
        try {
            // An edit whose store got no answer is posted again: the table asks first.
            if (tbPupilSettings->State() != lx::db::TDataSetState::Edit)
                tbPupilSettings->Edit(lx::db::RowLockWaitMs);
            tbPupilSettings->FieldByName(u"PersonalWords"_s).SetAsString(PList->Text());
            tbPupilSettings->Post();
        } catch (const lx::db::EDBEngineError &e) {
            // With the server away the edit is kept so the retry posts it again; any other failure
            // cancels it, and the retry starts with a fresh Edit.
            if (e.ErrorCode() != lx::db::ErrorCodes::ServerUnreachable)
                CancelPersonalWords();
            throw;
        } catch (...) {
            CancelPersonalWords();
            throw;
        }
        tbPupilSettings->FlushBuffers();
    }
}

void TExerciseForm::CancelPersonalWords()
{
    if (tbPupilSettings->State() != lx::db::TDataSetState::Browse)
        tbPupilSettings->Cancel(); // tried again from the start
}

int TExerciseForm::ResultPercentage()
{
    // Correct items measured against GetItemCount, the items of the whole run, not just those
    // done.
    return PercCorrect(cCorrect, GetItemCount());
}

void TExerciseForm::ShowRewards()
{
    const int m = static_cast<int>(RewardCells.size());
    // Shown cells follow RewardCellsShown for items done out of all items; each starts grey, and
    // the rest are hidden.
    const int shown = RewardCellsShown(m, cDone, GetItemCount());
    for (int i = 0; i < m; ++i) {
        RewardCells[i]->SetPicture(RewardPicture(false));
        RewardCells[i]->setVisible(i < shown);
    }
}

// Fills reward cells in turn and starts over: with 5 cells, the sixth right item recolours cell 0,
// as iReward 5 is reset before use.
void TExerciseForm::RewardRightItem()
{
    const int m = static_cast<int>(RewardCells.size());
    if (m == 0)
        return;
    if (iReward >= m)
        iReward = 0;
    TWordBankCell *cell = RewardCells[iReward];
    cell->SetPicture(RewardPicture(true));
    cell->show();
    cell->repaint();
    // Holds 200 ms so the pupil sees the new picture.
    Pause(200);
    ++iReward;
}

bool TExerciseForm::RewardRowFull() const
{
    // True whenever cCorrect is a multiple of the row size, 0 included: with 5 cells at 0, 5 and
    // 10 correct items. A row size of 0 is never full.
    return FTraits.rewardCount > 0 && cCorrect % FTraits.rewardCount == 0;
}

// Three lit-then-dark cycles, each painted at once and followed by a pause; FBusy is set for the
// whole blink.
void TExerciseForm::Blink(TWordBankCell *cell, const std::function<void(bool lit)> &light, int litMs, int darkMs)
{
    FBusy = true;
    for (int i = 0; i < 3; ++i) {
        light(true);
        cell->repaint();
        Pause(litMs);
        light(false);
        cell->repaint();
        Pause(darkMs);
    }
    FBusy = false;
}

void TExerciseForm::BlinkFrame(TWordBankCell *cell)
{
    // Frame on for 350 ms and off for 300 ms, three times: 1950 ms in all.
    Blink(cell, [cell](bool lit) { cell->SetLineStyle(lit ? lx::cells::psSolid : lx::cells::psClear); }, 350, 300);
}

void TExerciseForm::PutButtonsInBottomRow()
{
    WordBankCell2->setGeometry(9, 709, 100, 49);
    btHelpExercise->setGeometry(114, 709, 100, 49);
    btHelp->setGeometry(219, 709, 100, 49);
    btRepeat->setGeometry(324, 709, 100, 49);
}

void TExerciseForm::EndRun(const QString &closingText)
{
    // The balloon can no longer start a run, and its click handler is dropped so the closing text
    // cannot trigger anything.
    FBalloonStarts = false;
    TextBalloon->OnClick = nullptr;
    WriteResults();
    TalkBalloon(closingText, true);
    // Queued: the close runs from the event loop after this call returns, and closeEvent lets it
    // through because WriteResults has set ResultsWritten.
    QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
}

void TExerciseForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;  // the pupil leaves through "Stop" only
    if (!HasStarted)
        return;
    // Backspace reaches the module as character 8, like the erase cell.
    if (event->key() == Qt::Key_Backspace) {
        TypedKey(QChar(8));
        return;
    }
    const QString text = event->text();
    // Keys without text or with several characters are dropped.
    if (text.size() == 1)
        TypedKey(text.at(0));
}

void TExerciseForm::closeEvent(QCloseEvent *event)
{
    // When the session ends, an unfinished turn is cut off and stored before the close is judged.
    if (!ResultsWritten && lx::ui::sessionEnding())
        CutOffAtSessionEnd();
    if (!ResultsWritten) {
        // Until results are written the form refuses to close; Stop is the way out.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TExerciseForm::CutOffAtSessionEnd()
{
    // Unlike "Stop", nobody chose to give up: the row keeps the items done right, out of all
    // items, so the teacher reads what was really done; it is marked as cut off and never passes,
    // also where the module counts only the items done. A turn with nothing done leaves no row.
    if (cDone == 0) {
        // Nothing done: marked written without a row, so the close goes through.
        ResultsWritten = true;
        return;
    }
    FCutOff = true;
    ReportList.append(report::CutOff());
    WriteResults();
}

void TExerciseForm::showEvent(QShowEvent *event)
{
    ShowRewards();
    QDialog::showEvent(event);
}

bool TExerciseForm::event(QEvent *event)
{
    const bool result = QDialog::event(event);
    // Only the first activation counts; queued, so Activated runs after the activation event is
    // finished.
    if (event->type() == QEvent::WindowActivate && !FActivated) {
        FActivated = true;
        QMetaObject::invokeMethod(this, &TExerciseForm::Activated, Qt::QueuedConnection);
    }
    return result;
}

// Every module meets a list without items here, before anything of its own begins.
void TExerciseForm::Activated()
{
    if (ResultsWritten)
        return;  // already told, or cut off
    if (GetItemCount() == 0) {
        NoItemsToPractise();
        return;
    }
    FirstActivation();
}

void TExerciseForm::FirstActivation()
{
    if (TypingModule())
        ShowDifficultWordNotice();
}

void TExerciseForm::ShowDifficultWordNotice()
{
    if (tbPupilSettings->IsEmpty())
        return;
    TShowTopPForm notice(this);
    notice.MaxWords = GetItemCount();
    notice.SetPracticeListStr(tbPupilSettings->FieldByName(u"PersonalWords"_s).AsString());
    notice.WordList = &WordList;
    // No notice when GetTopPWord finds no word and returns a negative index.
    notice.TopPWord = notice.GetTopPWord();
    if (notice.TopPWord < 0)
        return;
    PlaceNotice(notice, this);
    notice.exec();
}

} // namespace lx::exercise
