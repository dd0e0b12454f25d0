#pragma once

#include "exercises/support/exerciseform.h"

class QTimer;

namespace lx::exercise {

// Look, erase, type: a word is written on the board; the pupil looks at it, wipes it out with the
// eraser and types it from memory. A wrong answer is explained and the word comes back in
// syllables; after too many wrong tries it is skipped.
class TExercise_11Form : public TExerciseForm
{
    Q_OBJECT
public:
    explicit TExercise_11Form(QWidget *parent = nullptr);

    void btTypeOverClick();
    void btHelpExerciseClick();
    void RepeatButtonClick();
    // The form's key handler: one typed character (8 = backspace, 13 = Enter).
    void FormKeyPress(QChar key);

    QString InstructionText() const override;
    QString CurrentItem() const override;

    int WordIndex = 0;
    int cTries = 0;     // wrong tries on the current word
    QString UserStr;    // what the pupil typed
    bool Wiped = false; // the board was wiped: keys type

    QLabel *lbFlash = nullptr;
    lx::cells::TWordBankCell *btTypeOver = nullptr;
    QLabel *UserStrLabel = nullptr;
    QLabel *TextCursor = nullptr;
    QLabel *imFlag = nullptr;
    QTimer *TextCursorTimer = nullptr;

protected:
    void PrepareFirstItem() override;
    void HelpExerciseClick() override { btHelpExerciseClick(); }
    void TypedKey(QChar key) override { FormKeyPress(key); }
    QImage RewardPicture(bool coloured) const override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowWord();
    void CheckAnswer();
    void NextWord();
    void ShowUserStr();
    void StopCursor();
    void CursorTick();
};

} // namespace lx::exercise
