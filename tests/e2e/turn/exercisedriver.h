#pragma once

#include "tests/support/watchdog.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>

class QTableWidget;
class QWidget;

// Plays the phoneme-grid exercise the way a pupil does, from outside the module: it sees only the
// widgets on the screen (by their object names), clicks and types. It answers the continue arrow,
// notices and message boxes the module shows, and records what it did.
//
// When the exercise stops moving (the same board for kStallMs) the driver gives up: it ends the
// exercise form itself, as "Stop" may only give advice, and the test fails on gaveUp. Should even
// that not end the turn (or a turn last beyond kTurnLimitMs), a watchdog thread ends the test
// process instead of letting it hang, saying what the driver last saw and where every thread was.
class ExerciseDriver : public QObject
{
    Q_OBJECT
public:
    // Idle: the word is left alone, as by a pupil who walked away.
    enum class Plan { Right, WrongFirst, SayFor, Idle, StopAtStart };

    // Far above the few seconds a pupil's step takes on a loaded machine, and far below the
    // test's own time limit.
    static constexpr int kStallMs = 60000;
    static constexpr int kGraceMs = 30000;
    static constexpr int kTurnLimitMs = 600000;  // also a turn that keeps moving ends some time
    int stallMs = kStallMs;

    // words: the exercise's word list, to recognise the word behind the grid.
    explicit ExerciseDriver(QStringList words);
    ~ExerciseDriver() override;
    void start();
    void stop();

    // The plan for the n-th word that comes up (0-based); words without a plan are typed right.
    std::map<int, Plan> plans;
    Plan runPlan = Plan::Right;  // StopAtStart: press "Stop" before the first word
    // Called as the n-th word (0-based) comes up, before it is answered.
    std::function<void(int)> onWord;

    QStringList wordsSeen;       // in the order they came up
    QStringList boxesShown;      // texts of message boxes the module showed
    int yesAnswers = 0;          // the first questions this many get "Ja"; the others are closed
    int arrowsClicked = 0;
    int noticesClosed = 0;
    bool exerciseSeen = false;
    bool gaveUp = false;

private:
    void tick();
    void step();
    bool answerPopups();
    void noteProgress(const QString &state);
    void giveUp(QWidget *form);
    void play(QWidget *form);
    void typeUnit(QWidget *form, const QString &unit);
    void typeChar(QWidget *form, QChar c);
    QString recognise(QTableWidget *grid, int *hiddenColumn) const;
    void noteSeen(const QString &board);
    void watchFrom(qint64 changedMs);

    QStringList m_words;
    QTimer m_timer;
    QElapsedTimer m_clock;       // since the exercise showed itself
    QElapsedTimer m_sinceChange; // since the board last changed
    QString m_lastState;
    bool m_busy = false;
    bool m_started = false;
    QString m_currentWord;
    std::map<QString, bool> m_wrongDone;
    QString m_lastAction;        // the driver's last step, for the watchdog's report
    int m_stallMs = kStallMs;
    lx::test::Watchdog m_watchdog{"ExerciseDriver"};
};
