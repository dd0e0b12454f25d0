#pragma once

#include "exercises/support/exerciseform.h"

#include <QLabel>

#include <array>
#include <functional>

class QFrame;
class QTimer;

namespace lx::exercise {

class TUpAndDown;
class TFindTheWord;
class TFindThisSyllable;
class TFindTheVowels;

// An answer line: dots until answered, the typed word after; a click picks it.
class TAnswerLine : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag)
public:
    explicit TAnswerLine(QWidget *parent = nullptr) : QLabel(parent) {}
    int Tag() const { return FTag; }
    int FTag = 0;
    std::function<void(TAnswerLine *)> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The word puzzles of pages 7, 9, 12 and 14: up to sixteen answer lines, each a word of the list;
// the pupil picks a line, its word is shown as the page's puzzle and the pupil types the word.
class TExercise_7Form : public TExerciseForm
{
    Q_OBJECT
public:
    static constexpr int kLines = 16;

    explicit TExercise_7Form(QWidget *parent = nullptr);

    // Shows the page's puzzle panel; page 14 reads its glyph settings from lx.ini first.
    void SetExercisePage();
    // A click on a line: the active line is judged first, then the line is picked.
    void ClickLabel(TAnswerLine *sender);
    // The form's key handler: one typed character (8 = backspace, 13 = Enter).
    void FormKeyPress(QChar key);
    void btHelpSpellingClick();
    void BalloonClick();

    QString InstructionText() const override;
    QString CurrentItem() const override;

    int Page = 0;
    std::array<TAnswerLine *, kLines> Lines{};
    std::array<QLabel *, kLines> Pencils{};
    std::array<lx::cells::TWordBankCell *, kLines> ResultCells{};
    std::array<int, kLines> Mistakes{};
    std::array<int, kLines> Helps{};
    TAnswerLine *ActiveLine = nullptr;
    QString CaptionAtPick;
    int HelpStep = 0;
    QString Input;  // what the pupil typed on the active line

    QFrame *PuzzleFrame = nullptr;
    TUpAndDown *UpAndDown = nullptr;
    TFindTheWord *FindTheWord = nullptr;
    TFindThisSyllable *FindThisSyllable = nullptr;
    TFindTheVowels *FindTheVowels = nullptr;
    QLabel *tbNote = nullptr;
    std::array<QLabel *, kLines> BankLabels{};
    QLabel *Panel1 = nullptr;
    QLabel *TextCursor = nullptr;
    QTimer *TextCursorTimer = nullptr;

protected:
    void PrepareFirstItem() override;
    void HelpExerciseClick() override { btHelpSpellingClick(); }
    void TypedKey(QChar key) override { FormKeyPress(key); }
    int Norm() const override;
    void FirstActivation() override;
    void closeEvent(QCloseEvent *event) override;

private:
    TUpAndDown *Puzzle() const;
    QString WordOf(const TAnswerLine *line) const;
    int PageSetting(const QString &setting) const;
    void Pick(TAnswerLine *line);
    // Judges the active line; returns the line to pick instead of the sender (the same line
    // after a wrong answer that is not skipped), or nullptr.
    TAnswerLine *Judge(TAnswerLine *line);
    TAnswerLine *WrongAnswer(TAnswerLine *line, const QString &word, const QString &typed);
    void RightAnswer(TAnswerLine *line, const QString &word, const QString &typed);
    bool AcceptPuzzleWord(int index, const QString &word, const QString &typed);
    void StrikeInBank(const QString &word);
    void FillWordBank();
    void ShowInput();
    void StopCursor();
    void CursorTick();
    void Talk(const QString &text, bool modal);

    std::array<int, kLines> FItemLine{};  // report index of each line's "{b}" line
    bool FCursorWasRunning = false;
};

} // namespace lx::exercise
