#pragma once

#include "exercises/praxmod_8/typingrun.h"
#include "exercises/support/exerciseform.h"

#include <QFrame>

class QLabel;
class QTimer;

namespace lx::exercise {

// Where the dictation word is flashed: the text centred, or nothing.
class TFlashBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text)
public:
    explicit TFlashBox(QWidget *parent = nullptr);
    QString Text() const { return FText; }
    // Shows the text with its left edge at `left` (-1: centred) and paints it at once.
    void ShowText(const QString &text, int left = -1);
    void Clear();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString FText;
    int FLeft = -1;
};

// The dictation: a word is flashed (or spoken), then the pupil types it from memory. Each pupil
// keeps a typing list of words with a streak of right typings; a word leaves the list once its
// streak reaches the pupil's norm, and the exercise is passed when enough of the list is
// mastered, after which the list is emptied for a fresh one next time.
class TExercise_8Form : public TExerciseForm
{
    Q_OBJECT
public:
    explicit TExercise_8Form(QWidget *parent = nullptr);
    ~TExercise_8Form() override;

    // Handlers, public so the exercise can be driven as a pupil would.
    void PencilPaintBoxClick();
    void FormKeyPress(QChar key);
    void RepeatButtonClick();
    void FlashTimerTimer();
    void TextCursorTimerTimer();
    void TextBalloonClick8();

    // The pupil's typing list as stored: word and streak.
    QList<TTypeListRow> TypeListRows();
    int MasteryPercentage();

    TRunList RunList;
    int cMistakes = 0;
    QString UserStr;
    bool Flashing() const;

    TFlashBox *PaintBox1 = nullptr;
    QFrame *Shape2 = nullptr;
    QLabel *imSpeaker = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *UserStrLabel = nullptr;
    QLabel *TextCursor = nullptr;
    QLabel *imFlag = nullptr;
    QTimer *FlashTimer = nullptr;
    QTimer *TextCursorTimer = nullptr;
    std::unique_ptr<lx::db::TTable> tbTypeList;

    QString InstructionText() const override;
    QString CurrentItem() const override;
    int GetItemCount() const override;

protected:
    void PrepareFirstItem() override;
    void StartRun() override;
    void TypedKey(QChar key) override { FormKeyPress(key); }
    int ResultItemCount() const override { return cDone; }
    int ResultPercentage() override;
    void NoItemsToPractise() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildRunList();
    bool ReadNewWords(QStringList &words);
    void CreateTypeList(const QStringList &words);
    void DeleteTypeList();
    void ClearPassedTypeList();
    void UpdateRow(const QString &rowWord, bool right);
    void Present();
    void StartTyping();
    void ShowUserStr();
    void StopCursor();
    void Judge();
    void WrongAnswer(const QString &typed);
    void RightAnswer();
    void FinishRun();
    void HideFullRewardRow();
    double SettingFloat(const QString &field) const;

    bool FStarted = false;      // the first click on the balloon or the girl has started the run
    bool FPresenting = false;   // a word is being shown syllable by syllable
    bool FNothingToDo = false;  // the run list was empty at start
    bool FListMastered = false; // ... because every word of the typing list was mastered
};

} // namespace lx::exercise
