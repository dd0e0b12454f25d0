#pragma once

#include "exercises/praxmod_3/sentencegap.h"
#include "exercises/support/exerciseform.h"

#include <QLabel>

#include <array>
#include <functional>

class QTimer;

namespace lx::exercise {

// A sentence line: dots in the gap until answered; a click picks it.
class TSentenceLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag)
public:
    explicit TSentenceLabel(QWidget *parent = nullptr) : QLabel(parent) {}
    int Tag() const { return FTag; }
    int FTag = 0;
    std::function<void(TSentenceLabel *)> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Sentence gap: up to ten sentences, each with a gap in one word; the pupil picks a sentence and
// types the missing part, and the whole word holding the gap is judged.
class TExercise_3Form : public TExerciseForm
{
    Q_OBJECT
public:
    static constexpr int kLines = 10;

    explicit TExercise_3Form(QWidget *parent = nullptr);

    // A click on a line: the active line is judged first, then the line is picked.
    void ClickLabel(TSentenceLabel *sender);
    // The form's key handler: one typed character (8 = backspace, 13 = Enter).
    void FormKeyPress(QChar key);
    void btHelpExerciseClick();

    QString InstructionText() const override;
    QString CurrentItem() const override;

    std::array<TSentenceLabel *, kLines> Labels{};
    std::array<QLabel *, kLines> Pencils{};
    std::array<lx::cells::TWordBankCell *, kLines> ResultCells{};
    std::array<QString, kLines> Answers{};
    std::array<int, kLines> Mistakes{};
    std::array<int, kLines> Helps{};
    std::array<sentencegap::Gap, kLines> Gaps{};
    QStringList ExpectedWords;  // one per line, for the difficult-word notice
    TSentenceLabel *ActiveLine = nullptr;
    QString CaptionAtPick;

    QLabel *Panel1 = nullptr;
    QLabel *TextCursor = nullptr;
    QTimer *TextCursorTimer = nullptr;

protected:
    void PrepareFirstItem() override;
    void HelpExerciseClick() override { btHelpExerciseClick(); }
    void TypedKey(QChar key) override { FormKeyPress(key); }
    void FirstActivation() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Pick(TSentenceLabel *line);
    // Judges the active line; returns the line to pick instead (the same after a wrong answer
    // that is not skipped), or nullptr.
    TSentenceLabel *Judge(TSentenceLabel *line);
    TSentenceLabel *NextOpenLine(TSentenceLabel *after) const;
    void ShowInput();
    void StopCursor();
    void CursorTick();
    void ResetRewards();
};

} // namespace lx::exercise
