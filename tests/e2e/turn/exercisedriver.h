#pragma once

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
class ExerciseDriver : public QObject
{
    Q_OBJECT
public:
    enum class Plan { Right, WrongFirst, SayFor, StopAtStart };

    // words: the exercise's word list, to recognise the word behind the grid.
    explicit ExerciseDriver(QStringList words);
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }

    // The plan for the n-th word that comes up (0-based); words without a plan are typed right.
    std::map<int, Plan> plans;
    Plan runPlan = Plan::Right;  // StopAtStart: press "Stop" before the first word

    QStringList wordsSeen;       // in the order they came up
    QStringList boxesShown;      // texts of message boxes the module showed
    int arrowsClicked = 0;
    int noticesClosed = 0;
    bool exerciseSeen = false;
    bool gaveUp = false;

private:
    void tick();
    bool answerPopups();
    void play(QWidget *form);
    void typeUnit(QWidget *form, const QString &unit);
    void typeChar(QWidget *form, QChar c);
    QString recognise(QTableWidget *grid, int *hiddenColumn) const;

    QStringList m_words;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_busy = false;
    bool m_started = false;
    QString m_currentWord;
    std::map<QString, bool> m_wrongDone;
};
