#pragma once

#include "tests/support/watchdog.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Plays an exercise module from outside, as a pupil: it sees the module's form only through the
// widgets on the screen (object names and properties), clicks, and answers the continue arrow,
// notices and message boxes. What it does inside the form is the module's `play` step, called
// again whenever the form is idle. A run that does not end within its limit is stopped and the
// driver reports that it gave up; it never hangs the test: should even that not end the run (a
// step stuck outside the event loop), a watchdog thread ends the process with what the driver
// last saw and every thread's stack. The continue arrow and the
// spelling-error popup are both closed with their arrow.
class PupilDriver : public QObject
{
    Q_OBJECT
public:
    using Play = std::function<void(QWidget *form)>;
    PupilDriver(QString formName, Play play);
    void start();
    void stop();

    QStringList boxesShown;
    int arrowsClicked = 0;
    bool exerciseSeen = false;
    bool gaveUp = false;

private:
    void tick();
    void step();
    bool answerPopups();
    void noteSeen();

    QString m_formName;
    Play m_play;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_busy = false;
    QString m_lastAction;
    lx::test::Watchdog m_watchdog{"PupilDriver"};
};

// A property of a widget of the module read by name ("Tag", "CellText").
QString textOf(QWidget *widget);
int tagOf(QWidget *widget);
void click(QWidget *widget);
// Types the text into the form key by key, accented letters too.
void typeText(QWidget *form, const QString &text);
// A dictation pupil who reads each flashed word; `answer` gives what he types for it, and he
// presses Enter. The words read are added to seenWords.
PupilDriver::Play dictationPupil(QStringList &seenWords, const std::function<QString(const QString &)> &answer);
