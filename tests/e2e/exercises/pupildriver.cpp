/*
 * Drives a module form from a 25 ms timer: each tick feeds the watchdog, runs one step and notes
 * what is on screen for the watchdog's report. A step first answers message boxes, the arrow of
 * the remark and spelling popups, and the notice. Only when none of these is up does it look for
 * the visible top-level widget named as the module form. After a settle time it queues the play
 * callback on a zero-time single shot, and m_busy keeps at most one such call pending or running.
 * Past the give-up limit it clicks Stop once, then rejects the form if it is a dialog.
 */
#include "tests/e2e/exercises/pupildriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {
// Counted by m_clock from the first tick on which the exercise form was seen.
constexpr int kGiveUpMs = 120000;
constexpr int kForceCloseMs = 10000;  // after "Stop" was refused
// No play step runs within the first 600 ms after the form was first seen.
constexpr int kSettleMs = 600;
// The process ends when even the forced close did not end the run.
constexpr int kWatchdogMs = kGiveUpMs + kForceCloseMs + 60000;
} // namespace

PupilDriver::PupilDriver(QString formName, Play play)
    : m_formName(std::move(formName))
    , m_play(std::move(play))
{
    // The form is polled every 25 ms.
    m_timer.setInterval(25);
    connect(&m_timer, &QTimer::timeout, this, &PupilDriver::tick);
}

void PupilDriver::start()
{
    m_lastAction = u"nothing yet"_s;
    m_watchdog.start(kWatchdogMs, "the run did not end " + std::to_string(kWatchdogMs / 1000)
                                      + " s after the driver began, although it gave up");
    m_timer.start();
}

void PupilDriver::stop()
{
    m_timer.stop();
    m_watchdog.stop();
}

void PupilDriver::tick()
{
    // The step runs before noteSeen, so the note reflects what the step just did.
    m_watchdog.tick();
    step();
    noteSeen();
}

// What the report of a stuck run needs: the windows up and what the driver did last.
void PupilDriver::noteSeen()
{
    // Each visible top-level window is listed by its object name, or by its class name when it has
    // none.
    QStringList windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            windows << (top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className()) : top->objectName());
    }
    const QWidget *modal = QApplication::activeModalWidget();
    // Closed notices are not counted among the popups answered; only boxes and arrows are.
    m_watchdog.note(u"windows [%1], modal %2, popups answered %3, step %4, gave up %5, last action: %6"_s
                        .arg(windows.join(u", "_s), modal ? modal->objectName() : u"none"_s)
                        .arg(boxesShown.size() + arrowsClicked)
                        .arg(m_busy ? u"running"_s : u"idle"_s, gaveUp ? u"yes"_s : u"no"_s, m_lastAction));
}

void PupilDriver::step()
{
    // While any popup is being answered, the module's step waits for a later tick.
    if (answerPopups())
        return;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->objectName() != m_formName)
            continue;
        // The clock starts only once, on the first tick the form is seen.
        if (!exerciseSeen)
            m_clock.start();
        exerciseSeen = true;
        if (m_clock.elapsed() > kGiveUpMs) {
            // Something keeps the run from ending: stop it, and end the form when stopping is refused.
            if (!gaveUp) {
                gaveUp = true;
                m_lastAction = u"gave up: clicked Stop"_s;
                // Stop is clicked on a single tick; later ticks wait kForceCloseMs more before
                // rejecting the form.
                if (auto *stop = top->findChild<QWidget *>(u"WordBankCell2"_s))
                    QTest::mouseClick(stop, Qt::LeftButton);
            } else if (m_clock.elapsed() > kGiveUpMs + kForceCloseMs) {
                // A form that is not a QDialog is left as it is.
                if (auto *dialog = qobject_cast<QDialog *>(top)) {
                    m_lastAction = u"gave up: ended the exercise form"_s;
                    dialog->done(QDialog::Rejected);
                }
            }
            return;
        }
        // The give-up above also runs while a step is stuck in a nested loop of its own.
        if (m_busy)
            return;
        if (m_clock.elapsed() < kSettleMs)
            return;  // a pupil looks first
        // The step runs from its own timer: pauses and popups inside it must not keep this tick
        // from answering the popups.
        m_busy = true;
        // The QPointer skips a form closed before the single shot runs; m_busy is cleared in
        // either case.
        QTimer::singleShot(0, this, [this, form = QPointer<QWidget>(top)] {
            if (form && form->isVisible()) {
                m_lastAction = u"played a step"_s;
                m_play(form);
            }
            m_busy = false;
        });
        return;
    }
}

bool PupilDriver::answerPopups()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto *box = qobject_cast<QMessageBox *>(top)) {
            boxesShown << QString(box->text().constData(), box->text().size());  // outlives the module
            m_lastAction = u"answered the box \"%1\""_s.arg(boxesShown.last());
            // Only one popup is answered per tick.
            box->accept();
            return true;
        }
        if (top->objectName() == u"RemarkForm"_s || top->objectName() == u"ViewSpellingErrorForm"_s) {
            if (auto *arrow = top->findChild<QWidget *>(u"imArrow"_s)) {
                ++arrowsClicked;
                m_lastAction = u"clicked the arrow of "_s + top->objectName();
                // The arrow is made visible and clicked at (4, 4), inside its area.
                arrow->show();
                QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(4, 4));
                return true;
            }
        }
        if (top->objectName() == u"ShowTopPForm"_s) {
            if (auto *ok = top->findChild<QAbstractButton *>(u"BitBtn1"_s)) {
                m_lastAction = u"closed the notice"_s;
                ok->click();
                return true;
            }
        }
    }
    return false;
}

QString textOf(QWidget *widget)
{
    // A null widget gives an empty string; tagOf gives 0.
    return widget ? widget->property("CellText").toString() : QString();
}

int tagOf(QWidget *widget)
{
    return widget ? widget->property("Tag").toInt() : 0;
}

void click(QWidget *widget)
{
    if (widget)
        QTest::mouseClick(widget, Qt::LeftButton);
}

void typeText(QWidget *form, const QString &text)
{
    // Each character goes out as a key click with Key_unknown and the character as its text, so no
    // key code is needed per letter.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, form, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

PupilDriver::Play dictationPupil(QStringList &seenWords, const std::function<QString(const QString &)> &answer)
{
    // Shared pointers let every copy of the returned function share the seen word and idle count;
    // seenWords is held by reference and must outlive the driver.
    auto seen = std::make_shared<QString>();
    auto idleTicks = std::make_shared<int>(0);
    return [&seenWords, answer, seen, idleTicks](QWidget *form) {
        auto *balloon = form->findChild<QWidget *>(u"TextBalloon"_s);
        auto *box = form->findChild<QWidget *>(u"PaintBox1"_s);
        auto *typed = form->findChild<QLabel *>(u"UserStrLabel"_s);
        if (!box || !typed)
            return;
        // While the paint box is hidden the run has not started yet.
        if (box->isHidden()) {
            if (balloon && balloon->isVisible())
                click(balloon);  // starts the run
            return;
        }
        const QString shown = box->property("Text").toString();
        if (!shown.isEmpty()) {
            *seen = QString(shown).remove(u'-');  // after a mistake it comes by syllables
            *idleTicks = 0;
            return;
        }
        if (seen->isEmpty()) {
            // The flash went by unseen: ask for the word again.
            if (++*idleTicks > 40) {
                *idleTicks = 0;
                click(form->findChild<QWidget *>(u"btRepeat"_s));
            }
            return;
        }
        // The word is cleared before typing, so the next step waits for a new flash.
        const QString word = *seen;
        seen->clear();
        seenWords << word;
        typeText(form, answer(word));
        QTest::keyClick(form, Qt::Key_Return);
    };
}
