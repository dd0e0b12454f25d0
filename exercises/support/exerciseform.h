#pragma once

#include "exercises/support/wordlistrules.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace lx::cells {
class TWordBankCell;
}
namespace lx::db {
class TTable;
}
class TPList;

namespace lx::sound {
class TWavPlayer;
}

namespace lx::exercise {

// The skeleton every exercise form shares: it opens its own tables, reads the pupil's current
// exercise and word list, talks in the speech balloon, counts items, lets the pupil stop, and
// writes exactly one Results row with its report before it may close. A module derives from it
// and adds what its exercise does between the first item and the last.
// The parts of the shared controls that differ per module. The base builds its controls in its
// constructor, before the module's part of the form exists, so a module hands them over here;
// a virtual function would still answer with the base's value there.
struct TModuleTraits
{
    bool typing = true; // typed answers: the button for foreign letters, the difficult-word list
    int rewardCount = 9;
    QPoint rewardFirst{300, 10};
    QSize rewardSize{40, 40};
    int rewardStep = 46;
};

// The clicking modules: nothing typed, a row of large reward pictures along the bottom edge.
inline TModuleTraits ClickingModuleTraits(int rewardCount)
{
    return TModuleTraits{.typing = false, .rewardCount = rewardCount, .rewardFirst = {12, 629},
                         .rewardSize = {78, 65}, .rewardStep = 80};
}

class TExerciseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TExerciseForm(int moduleNo, QWidget *parent = nullptr);
    TExerciseForm(int moduleNo, const TModuleTraits &traits, QWidget *parent = nullptr);
    ~TExerciseForm() override;

    int PupilNo() const { return FPupilNo; }
    void SetPupilNo(int value);

    virtual int GetItemCount() const;
    // Shows the text in the balloon; modal waits for the continue arrow and hides it again.
    void TalkBalloon(const QString &text, bool modal);
    void WriteResults();
    void StoreResults(bool &rowStored);
    void AppendResultsRow();
    void StorePersonalWords();
    void CancelPersonalWords();
    void ShowRewards();

    // Handlers of the shared controls, public so the exercise can be driven as a pupil would.
    void TextBalloonClick();
    void ExitButtonClick();
    void HelpButtonClick();
    void btRepeatClick();
    void btDiaClick();

    // Working state.
    bool HasStarted = false;
    bool ResultsWritten = false;
    // The school's server did not answer for a spoken word: said once per turn.
    bool ServerAwayShown = false;
    int cDone = 0;
    int cCorrect = 0;
    int cHelp = 0;
    int iReward = 0;
    bool UseVoice = false;
    QStringList WordList;
    QStringList ReportList;
    std::unique_ptr<TPList> PList;
    QString FirstName;

    // Tables.
    std::unique_ptr<lx::db::TTable> Pupils;
    std::unique_ptr<lx::db::TTable> tbPupilSettings;
    std::unique_ptr<lx::db::TTable> Exercises;
    std::unique_ptr<lx::db::TTable> Lists;
    std::unique_ptr<lx::db::TTable> Results;
    std::unique_ptr<lx::db::TTable> tbVoice;

    // Controls.
    lx::cells::TWordBankCell *WordBankCell2 = nullptr;  // "Stop"
    lx::cells::TWordBankCell *btHelpExercise = nullptr; // "Zeg voor"
    lx::cells::TWordBankCell *btHelp = nullptr;
    lx::cells::TWordBankCell *btRepeat = nullptr;
    lx::cells::TWordBankCell *btDia = nullptr;
    QWidget *pnDiacritics = nullptr;
    lx::cells::TWordBankCell *TextBalloon = nullptr;
    QList<lx::cells::TWordBankCell *> RewardCells;
    QLabel *lbNamePupil = nullptr;
    QLabel *lbPageNum = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *TransparentBitMap1 = nullptr;
    std::unique_ptr<lx::sound::TWavPlayer> mp;  // the hidden media player

protected:
    // What the module adds.
    virtual QString InstructionText() const = 0;
    virtual void PrepareFirstItem() {}
    virtual void StartRun() {}                  // after the balloon click that starts the run
    virtual void HelpExerciseClick() {}         // "Zeg voor"
    virtual QString CurrentItem() const { return {}; }  // the item "Nog eens" repeats
    virtual void TypedKey(QChar key) { Q_UNUSED(key); }
    bool TypingModule() const { return FTraits.typing; }
    // The ItemCount written to Results (the clicking modules write the items finished).
    virtual int ResultItemCount() const { return GetItemCount(); }
    // The PercCorrect written to Results: the share of items done right, unless the module
    // measures otherwise.
    virtual int ResultPercentage();
    // The reward picture of the module: coloured for an item done right, grey while waiting.
    virtual QImage RewardPicture(bool coloured) const;
    // A list without items: say so and let the pupil leave without a result.
    virtual void NoItemsToPractise();

    // Reward for an item done right: the next cell turns coloured.
    void RewardRightItem();
    int RewardCount() const { return FTraits.rewardCount; }
    // The right items have filled the reward row once more (or none yet): the row starts again.
    bool RewardRowFull() const;
    // Points at a cell by lighting it three times; clicks wait meanwhile.
    void Blink(lx::cells::TWordBankCell *cell, const std::function<void(bool lit)> &light, int litMs, int darkMs);
    // The same with the cell's frame, as the hints of the clicking modules do.
    void BlinkFrame(lx::cells::TWordBankCell *cell);
    // "Stop", "Zeg voor", "Help" and "Nog eens" in one row along the bottom edge.
    void PutButtonsInBottomRow();
    // The run is complete: write, say the closing text and close.
    void EndRun(const QString &closingText);
    // The desktop session ends during the turn: what was done is stored as broken off.
    void CutOffAtSessionEnd();
    // Speaks a word from the speech table when the exercise uses speech.
    bool Speak(const QString &text);
    // The pupil's settings field of this module ("Ex5RowCount"), 0 when missing.
    int ModuleSetting(const QString &setting) const;
    virtual int Norm() const;
    QString ExerciseName() const;
    int ModuleNo() const { return FModuleNo; }
    // The pause that swallows left clicks, on the one thread.
    void Pause(int milliseconds);

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    // The form's first activation when there is something to practise.
    virtual void FirstActivation();

    // A reward, a hint or a finished item is being shown: clicks wait.
    bool FBusy = false;

private:
    void BuildControls();
    // A row of m reward cells of the given size, the first at `first`, each `step` further right.
    void SetRewardCells(int m, const QPoint &first, const QSize &size, int step);
    void ReadWordList();
    void OpenTables();
    void LoadPictures();
    void ShowDifficultWordNotice();
    void Activated();

    int FModuleNo;
    TModuleTraits FTraits;
    int FPupilNo = 0;
    QTime FStartTime;
    bool FActivated = false;
    bool FBalloonStarts = true;
    bool FCutOff = false;  // the session's end cut the turn off: it never passes
};

// Runs one exercise form for a pupil the way MakeForm does: sized 1024 x 768, shown modally,
// freed. No exception leaves it.
template <typename Form>
void RunExerciseForm(int pupilNo);

} // namespace lx::exercise
