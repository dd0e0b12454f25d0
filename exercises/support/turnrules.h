#pragma once

#include <QDate>
#include <QString>

// The rules every exercise module shares around its items: the score of a run, whether the pupil
// may stop, what the balloon says when he may not, how many reward cells stand in the row, and
// the lines of the marked-up report.
namespace lx::exercise {

// Round(correct / items x 100) with halves to even; 0 when there were no items.
int PercCorrect(int correctCount, int itemCount);
// The run passes when its percentage reaches the pupil's norm for the module.
bool ResultsOK(int percCorrect, int norm);

enum class StopAction {
    Nothing,     // the run is already complete: the stop button does nothing
    Abort,       // the run is cut off and written
    ShowAdvice,  // the pupil must go on: the balloon shows the stop advice
};
StopAction DecideStop(int done, int itemCount, bool canAbortExercises);

// The encouragement shown when a pupil may not stop yet (band by the share of items done).
QString GetStopAdvice(int done, int itemCount, int right, const QString &firstName);

// How many of the m reward cells are shown (grey) when the row is drawn.
int RewardCellsShown(int m, int done, int itemCount);

// Report lines of the markup the readers of a Results row understand.
namespace report {
QString Heading(const QString &exerciseName, const QDate &date);
QString Item(const QString &item);
QString HelpAsked(const QString &firstName);
QString Repeated(const QString &firstName, const QString &word);
QString PromptedTimes(const QString &word, const QString &firstName, int times);
QString Wrong(const QString &answer);
QString Aborted();
// The closing line of a turn cut off by the end of the desktop session.
QString CutOff();
} // namespace report

} // namespace lx::exercise
