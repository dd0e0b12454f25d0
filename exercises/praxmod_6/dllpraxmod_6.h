#pragma once

#include "exercises/support/flashing.h"
#include "exercises/support/exerciseform.h"

#include <array>
#include <functional>

class QFrame;
class QTimer;

namespace lx::exercise {

// Flashed syllables: a word is flashed in parts, one syllable after the other (a word of one
// syllable letter unit by letter unit) in four balloons spread over the screen, each part also
// spoken when the exercise uses speech; then the pupil types the whole word.
class TExercise_6Form : public TExerciseForm
{
    Q_OBJECT
public:
    explicit TExercise_6Form(QWidget *parent = nullptr);

    void SyllableTimerTimer();
    void btHelpExerciseClick();
    void RepeatButtonClick();
    void PencilPaintBoxClick();
    // The form's key handler: one typed character (8 = backspace, 13 = Enter).
    void FormKeyPress(QChar key);
    // A flash is under way: keys and buttons wait for its end.
    bool Flashing() const { return FFlashing; }

    QString InstructionText() const override;
    QString CurrentItem() const override;

    int WordIndex = 0;
    flashing::Parts Parts;
    int Step = 0;
    int PrevBalloon = 0;
    int cMistakes = 0;
    QString UserStr;

    std::array<lx::cells::TWordBankCell *, 4> FlashBalloons{};
    QFrame *Panel2 = nullptr;
    QLabel *UserStrLabel = nullptr;
    QLabel *TextCursor = nullptr;
    QLabel *imFlag = nullptr;
    QTimer *SyllableTimer = nullptr;
    QTimer *TextCursorTimer = nullptr;

protected:
    void PrepareFirstItem() override;
    void StartRun() override;
    void HelpExerciseClick() override { btHelpExerciseClick(); }
    void TypedKey(QChar key) override { FormKeyPress(key); }
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PrepareParts();
    void Present();
    void EndOfFlash();
    void Judge();
    void Wrong(const QString &typed);
    void Right();
    void NextWord();
    void Finish();
    void SetButtonsEnabled(bool enabled);
    void HideFlashBalloons();
    void ShowUserStr();
    void StopCursor();
    void StartCursor();
    void CursorTick();
    // A modal balloon or box while a flash runs holds the flash still until it is answered.
    void HoldFlash(const std::function<void()> &modal);

    bool FFlashing = false;
};

} // namespace lx::exercise
