#pragma once

#include "exercises/support/puzzlelayout.h"
#include "foundation/homework/pupildat.h"
#include "pupil/home/ltimer.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <optional>

class QLabel;
class QListWidget;
class QProgressBar;
class QStackedWidget;
class QTimer;

namespace lx::cells {
class TWordBankCell;
}
namespace lx::exercise {
class TUpAndDown;
class TFindTheWord;
class TFindThisSyllable;
class TFindTheVowels;
}

namespace lx::home {

constexpr int SlotCount = 10;

// lxhome's one window: the pupil practises the stick's word list in five kinds, one after the
// other, and every run is logged in "results.txt" for the teacher. It works on the files of its
// own folder, the stick folder, and on nothing else.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Handlers, as the buttons, slots and timers call them.
    void btPracticeClick();
    void btPupilDataClick();
    void btProgressClick();
    void btExitClick();
    void btExitExerciseClick();
    void btHelpExerciseClick();
    void btRepeatClick();
    void btLettersClick();
    void btShowBarClick();
    void btDiacriticClick(QChar character);
    // Closes the current slot (judging what was typed) and makes the target current; 0: none.
    void ClickLabel(int target);
    void TextCursorTimerTimer();
    void FlashTimerTimer();

    int SheetWordCount() const;
    int Kind() const { return Record.HomeKind; }

    // State of the program run and of the current run.
    PupilDat::TPupilRecord Record;
    bool Loaded = false;
    bool Running = false;
    bool Ended = false;
    QStringList WordList;  // lines of "0.txt" as drawn, with their "-"
    QStringList SheetList; // the same words without "-"
    std::array<int, SlotCount + 1> WrongCount{};
    std::array<int, SlotCount + 1> HelpCount{};
    int cFinished = 0;
    int cRightFirst = 0;
    int CurrentSlot = 0;
    int HelpStep = 0;
    QString SlotTextAtStart;
    QStringList Log;
    // What a run left to write when the stick could not take it: written at the next try.
    QStringList PendingResults;
    std::optional<PupilDat::TPupilRecord> PendingRecord;
    int PendingError = 0; // the system's refusal of the last try, 0 for none or a stick that is gone
    lx::exercise::TVowelGlyphs Glyphs;

    // Controls.
    lx::cells::TWordBankCell *btExit = nullptr;
    lx::cells::TWordBankCell *btPractice = nullptr;
    lx::cells::TWordBankCell *btPupilData = nullptr;
    lx::cells::TWordBankCell *btProgress = nullptr;
    lx::cells::TWordBankCell *btHelpExercise = nullptr;
    lx::cells::TWordBankCell *btRepeat = nullptr;
    lx::cells::TWordBankCell *btLetters = nullptr;
    lx::cells::TWordBankCell *btShowBar = nullptr;
    lx::cells::TWordBankCell *btExitExercise = nullptr;
    QStackedWidget *Notebook = nullptr;
    QWidget *pgDefault = nullptr;
    QWidget *pgResults = nullptr;
    QListWidget *lbResults = nullptr;
    std::array<QLabel *, SlotCount + 1> Slots{};                       // Tag 1 to 10
    std::array<lx::cells::TWordBankCell *, SlotCount + 1> Ticks{};     // CellID "1" to "10"
    std::array<QLabel *, SlotCount> BankLabels{};                      // Tag 11 to 20
    QLabel *pnInput = nullptr;
    QLabel *TextCursor = nullptr;
    QLabel *MetricsLabel = nullptr;
    QLabel *pnStartHere = nullptr;
    QLabel *FlashPanel = nullptr;
    QProgressBar *TimerBar = nullptr;
    lx::exercise::TUpAndDown *UpAndDown = nullptr;
    lx::exercise::TFindTheWord *FindTheWord = nullptr;
    lx::exercise::TFindThisSyllable *FindThisSyllable = nullptr;
    lx::exercise::TFindTheVowels *FindTheVowels = nullptr;
    QLabel *imNote = nullptr;
    QWidget *pnDiac = nullptr;
    QLabel *lbPageNum = nullptr;
    QTimer *TextCursorTimer = nullptr;
    QTimer *FlashTimer = nullptr;
    TTaskTimer TaskTimer;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildButtons(QWidget *client);
    void BuildExercisePage();
    void BuildResultsPage();

    void ResetExercise();
    void ClearSlots();
    void LoadPupilRecord();
    bool LoadWordList();
    void SetUpExerciseKind();
    void ReadVowelGlyphs();
    void ShowWordBank(bool visible);
    void EnableExerciseButtons(bool on);
    void EnableMainButtons(bool on);
    void ShowIdle();
    int NextOpenSlot() const;
    void CloseCurrentSlot(int &target);
    bool JudgeWrong(int slot, const QString &typed);
    bool AcceptPattern(int slot, const QString &typed);
    void StrikeBankWord(const QString &word);
    void SwapExpectedWord(const QString &typed, int slot);
    void MakeCurrent(int slot);
    void ShowPuzzle(int slot);
    void FlashWord();
    void TypeKey(QChar key);
    void Backspace();
    void PlaceCaret();
    void ShowMessageWindow(const QString &text);
    void EndExercise();
    // Writes what a run left pending; false when the stick cannot take it yet, and then
    // PendingProblem() says why.
    bool WritePending();
    QString PendingProblem() const;
    QString WriteProblem(int error, const QString &what) const;
    QString DotsFor(int slot) const;
    QString SlotWord(int slot) const;
    QString SlotLine(int slot) const;
    QString StickFolder() const;

    bool FCaretShown = false;
};

} // namespace lx::home
