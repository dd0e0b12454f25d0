#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The rules by which the text report and the pupil's progress view judge a pupil's turns and
// pick his difficult words. Both read the same rows and must reach the same verdicts.
namespace Reports {

// What the judgement of one Results row needs.
struct TTurnFacts
{
    QString exerciseName;
    int itemCount = 0;
    int correctCount = 0;
    bool resultsOK = false;
};

// The dictation exercise ("Typ het woord dat de juffrouw zegt"), known by its name.
bool IsDictation(const QString &exerciseName);

// A dictation turn passes when its rounded percentage right (0 without items) reaches the
// pupil's dictation norm; any other turn when the module marked it passed.
bool CountsAsPassed(const TTurnFacts &turn, int dictationNorm);
int CountPassed(const QList<TTurnFacts> &turns, int dictationNorm);
// The pupil's progress view is stricter: a dictation turn without items never passes, also
// when the pupil's dictation norm is 0.
int CountPassedWithItems(const QList<TTurnFacts> &turns, int dictationNorm);

// 0 to 4 for the rounded pass rates 0-20, 21-50, 51-60, 61-80 and 81-100.
int DifficultyBand(int passedPercentage);

// True when more than five dictation turns were made and more than 40 % of them had fewer than
// eight words.
bool TypesFewDictationWords(const QList<TTurnFacts> &turns);

// Turns before a difficulty judgement is made.
inline constexpr int TurnsForJudgement = 8;

struct TDifficultWord
{
    int errorCount = 0;
    QString word;
    QString answer;
};

// The words of a personal word list ("ErrorCount|WordStr|Date|AnswerStr|CAangeboden|" lines)
// that are at most 28 days old on the given day, most mistakes first (equal counts keep the
// list's order). A line that cannot be read (no date, no count) is left out; the rest counts.
QList<TDifficultWord> CurrentDifficultWords(const QString &personalWords, const QDate &today);

} // namespace Reports
