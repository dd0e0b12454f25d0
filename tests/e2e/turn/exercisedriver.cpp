#include "tests/e2e/turn/exercisedriver.h"

#include "exercises/support/spellingerror.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <string>

namespace {
constexpr int kSettleMs = 600;
}

using namespace Qt::StringLiterals;

ExerciseDriver::ExerciseDriver(QStringList words)
    : m_words(std::move(words))
{
    m_timer.setInterval(25);
    connect(&m_timer, &QTimer::timeout, this, &ExerciseDriver::tick);
}

ExerciseDriver::~ExerciseDriver()
{
    stop();
}

void ExerciseDriver::start()
{
    m_stallMs = stallMs;
    m_sinceChange.start();
    m_lastAction = u"nothing yet"_s;
    m_watchdog.start(kTurnLimitMs, {});
    watchFrom(0);
    m_timer.start();
}

void ExerciseDriver::stop()
{
    m_timer.stop();
    m_watchdog.stop();
}

// The process ends when the turn did not end kGraceMs after the give-up, or at the turn's limit.
void ExerciseDriver::watchFrom(qint64 changedMs)
{
    const qint64 stalled = changedMs + m_stallMs + kGraceMs;
    if (stalled < kTurnLimitMs)
        m_watchdog.moveLimit(stalled, "the turn did not end " + std::to_string((m_stallMs + kGraceMs) / 1000)
                                          + " s after the exercise stopped moving");
    else
        m_watchdog.moveLimit(kTurnLimitMs, "the turn did not end within " + std::to_string(kTurnLimitMs / 1000) + " s");
}

void ExerciseDriver::noteProgress(const QString &state)
{
    if (state == m_lastState)
        return;
    m_lastState = state;
    m_sinceChange.restart();
    watchFrom(m_watchdog.elapsed());
}

// What the report of a stuck turn needs: the windows up, the board, and what the driver did last.
void ExerciseDriver::noteSeen(const QString &board)
{
    QStringList windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            windows << (top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className()) : top->objectName());
    }
    const QWidget *modal = QApplication::activeModalWidget();
    m_watchdog.note(u"windows [%1], modal %2, board \"%3\", words seen %4, popups answered %5, step %6, "
                    u"last action: %7"_s
                        .arg(windows.join(u", "_s), modal ? modal->objectName() : u"none"_s, board)
                        .arg(wordsSeen.size())
                        .arg(boxesShown.size() + arrowsClicked + noticesClosed)
                        .arg(m_busy ? u"running"_s : u"idle"_s, m_lastAction));
}

// Ends the exercise form from outside the tick: "Stop" may only show advice that waits for its
// arrow, and the tick must stay free to answer it.
void ExerciseDriver::giveUp(QWidget *form)
{
    gaveUp = true;
    m_lastAction = u"gave up: ended the exercise form"_s;
    QTimer::singleShot(0, this, [form = QPointer<QDialog>(qobject_cast<QDialog *>(form))] {
        if (form)
            form->done(QDialog::Rejected);
    });
}

namespace {

// What a pupil sees change on the exercise: the grid and the balloon.
QString boardState(QWidget *form)
{
    QString state;
    if (auto *balloon = form->findChild<QWidget *>(u"TextBalloon"_s))
        state += balloon->isVisible() ? u"B"_s : u"b"_s;
    auto *grid = form->findChild<QTableWidget *>(u"StringGrid1"_s);
    if (!grid || !grid->isVisible())
        return state;
    state += u'|' + QString::number(grid->rowCount()) + u'|' + QString::number(grid->currentColumn());
    for (int c = 0; c < grid->columnCount(); ++c)
        state += u'|' + (grid->item(0, c) ? grid->item(0, c)->text() : QString());
    return state;
}

} // namespace

void ExerciseDriver::tick()
{
    m_watchdog.tick();
    step();
    noteSeen(m_lastState);
}

void ExerciseDriver::step()
{
    // The exercise may open straight into a box of its own (no words to practise): it was seen.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == u"TExercise_5Form"_s && !exerciseSeen) {
            m_clock.start();
            exerciseSeen = true;
        }
    }
    if (answerPopups()) {
        noteProgress(u"popup %1"_s.arg(boxesShown.size() + arrowsClicked + noticesClosed));
        return;
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == u"TExercise_5Form"_s) {
            noteProgress(QString::number(wordsSeen.size()) + boardState(top));
            if (gaveUp)
                return;
            if (m_sinceChange.elapsed() > stallMs) {
                giveUp(top);
                return;
            }
            if (m_busy || m_clock.elapsed() < kSettleMs)
                return;  // let the form finish its first activation, as a pupil would look first
            // The action runs from its own timer: a long one (pauses, speech, popups) must not
            // keep this tick from answering the popups that come up meanwhile.
            m_busy = true;
            QTimer::singleShot(0, this, [this, form = QPointer<QWidget>(top)] {
                if (form)
                    play(form);
                m_busy = false;
            });
            return;
        }
    }
}

// Popups come first, also while an action is still running underneath them.
bool ExerciseDriver::answerPopups()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto *box = qobject_cast<QMessageBox *>(top)) {
            boxesShown << QString(box->text().constData(), box->text().size());  // a copy that outlives the module
            m_lastAction = u"answered the box \"%1\""_s.arg(boxesShown.last());
            QAbstractButton *yes = nullptr;
            for (QAbstractButton *button : box->buttons())
                yes = button->text() == u"Ja"_s ? button : yes;
            if (yes && yesAnswers > 0) {
                --yesAnswers;
                yes->click();
                return true;
            }
            box->accept();
            return true;
        }
        if (top->objectName() == u"RemarkForm"_s) {
            if (auto *arrow = top->findChild<QWidget *>(u"imArrow"_s)) {
                ++arrowsClicked;
                m_lastAction = u"clicked the arrow"_s;
                arrow->show();
                QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(4, 4));
                return true;
            }
        }
        if (top->objectName() == u"ShowTopPForm"_s) {
            if (auto *ok = top->findChild<QAbstractButton *>(u"BitBtn1"_s)) {
                ++noticesClosed;
                m_lastAction = u"closed the notice"_s;
                ok->click();
                return true;
            }
        }
    }
    return false;
}

void ExerciseDriver::play(QWidget *form)
{
    auto *balloon = form->findChild<QWidget *>(u"TextBalloon"_s);
    auto *grid = form->findChild<QTableWidget *>(u"StringGrid1"_s);
    if (!m_started) {
        if (runPlan == Plan::StopAtStart) {
            m_started = true;
            m_lastAction = u"clicked Stop"_s;
            QTest::mouseClick(form->findChild<QWidget *>(u"WordBankCell2"_s), Qt::LeftButton);
            return;
        }
        if (balloon && balloon->isVisible()) {
            m_started = true;
            m_lastAction = u"clicked the balloon to begin"_s;
            QTest::mouseClick(balloon, Qt::LeftButton);
        }
        return;
    }
    if (!grid || !grid->isVisible() || !grid->currentItem())
        return;
    if (grid->currentItem()->text() != u"."_s) {
        // Letters left standing after a wrong answer: erase them, as a pupil would.
        for (qsizetype i = grid->currentItem()->text().size(); i > 0; --i)
            typeChar(form, QChar(8));
        return;
    }
    int column = -1;
    const QString word = recognise(grid, &column);
    if (word.isEmpty())
        return;
    if (word != m_currentWord) {
        wordsSeen << word;
        m_currentWord = word;
        if (onWord)
            onWord(static_cast<int>(wordsSeen.size()) - 1);
    }
    const int index = static_cast<int>(wordsSeen.size()) - 1;
    const Plan plan = plans.count(index) ? plans.at(index) : Plan::Right;
    const QString unit = lx::exercise::LetterUnits(word).at(column);
    if (plan == Plan::Idle)
        return;
    if (plan == Plan::SayFor) {
        m_lastAction = u"clicked Zeg voor"_s;
        QTest::mouseClick(form->findChild<QWidget *>(u"btHelpExercise"_s), Qt::LeftButton);
        return;
    }
    if (plan == Plan::WrongFirst && !m_wrongDone[word]) {
        m_wrongDone[word] = true;
        // A wrong unit of the same length, then erase it again.
        QString wrong = unit.left(unit.size() - 1) + (unit.endsWith(u'q') ? u'x' : u'q');
        typeUnit(form, wrong);
        for (int i = 0; i < wrong.size(); ++i)
            typeChar(form, QChar(8));
        return;
    }
    typeUnit(form, unit);
}

void ExerciseDriver::typeUnit(QWidget *form, const QString &unit)
{
    for (const QChar c : unit)
        typeChar(form, c);
}

void ExerciseDriver::typeChar(QWidget *form, QChar c)
{
    m_lastAction = c.unicode() == 8 ? u"typed backspace in \"%1\""_s.arg(m_currentWord)
                                    : u"typed \"%1\" in \"%2\""_s.arg(c).arg(m_currentWord);
    if (c.unicode() == 8) {
        QTest::keyClick(form, Qt::Key_Backspace);
        return;
    }
    // Accented letters do not pass QTest::keyClicks: they go as plain key events with their text.
    QTest::sendKeyEvent(QTest::KeyAction::Click, form, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString ExerciseDriver::recognise(QTableWidget *grid, int *hiddenColumn) const
{
    QStringList shown;
    for (int c = 0; c < grid->columnCount(); ++c) {
        shown << grid->item(0, c)->text();
        if (grid->item(0, c)->text() == u"."_s)
            *hiddenColumn = c;
    }
    for (const QString &word : m_words) {
        const QStringList units = lx::exercise::LetterUnits(word);
        if (units.size() != shown.size())
            continue;
        bool match = true;
        for (int c = 0; c < units.size() && match; ++c)
            match = c == *hiddenColumn || units.at(c) == shown.at(c);
        if (match)
            return word;
    }
    return {};
}
