#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace lx::test {

namespace detail {

// What one OnModal watches: the dialog it waits for, whether it came, and the poll timer.
struct ModalWatch
{
    QTimer timer;
    QElapsedTimer clock;      // since the watch began; limits the wait for the dialog
    QElapsedTimer openClock;  // how long the answered dialog has been up with nothing above it
    QPointer<QWidget> dialog;
    bool seen = false;
    bool answered = false;
    bool reported = false;
    std::string what;
};

// Closes a dialog the test left behind, so its modal loop ends.
inline void closeLeftover(QWidget *widget)
{
    if (auto *dialog = qobject_cast<QDialog *>(widget))
        dialog->reject();
    else
        widget->close();
}

} // namespace detail

// Keeps an OnModal watch alive. At its end (the end of the scope it lives in) it waits for the
// dialog when an earlier action only queued its opening, fails the test when no dialog of the
// kind came, closes one left open, and stops its timer, so nothing of it reaches a later test.
class [[nodiscard]] ModalGuard
{
public:
    ModalGuard(std::shared_ptr<detail::ModalWatch> watch, int limitMs)
        : m_watch(std::move(watch)), m_limitMs(limitMs)
    {
    }
    ModalGuard(ModalGuard &&) noexcept = default;
    ModalGuard &operator=(ModalGuard &&) noexcept = default;
    ModalGuard(const ModalGuard &) = delete;
    ModalGuard &operator=(const ModalGuard &) = delete;

    ~ModalGuard()
    {
        if (!m_watch)
            return;
        Wait();
        m_watch->timer.stop();
        if (!m_watch->seen && !m_watch->reported)
            ADD_FAILURE() << "no " << m_watch->what << " was shown";
        if (m_watch->dialog && m_watch->dialog->isVisible()) {
            ADD_FAILURE() << "the " << m_watch->what << " stayed open after the test's answer";
            detail::closeLeftover(m_watch->dialog);
        }
    }

    // Runs events until the dialog has come and been answered (its modal loop runs inside this
    // wait), or until the limit. For forms whose opening is queued behind the click that asked.
    bool Wait()
    {
        if (!m_watch)
            return false;
        if (!m_watch->answered && !m_watch->reported) {
            auto watch = m_watch;
            const int left = std::max<qint64>(0, m_limitMs - watch->clock.elapsed()) + 1000;
            (void)QTest::qWaitFor([watch] { return watch->answered || watch->reported; }, int(left));
        }
        return m_watch->answered;
    }

    bool Seen() const { return m_watch && m_watch->seen; }

private:
    std::shared_ptr<detail::ModalWatch> m_watch;
    int m_limitMs = 0;
};

namespace detail {

inline ModalGuard watch(std::function<bool(QWidget *)> matches, std::function<void(QWidget *)> action,
                        std::string what, int limitMs, int leftOpenMs)
{
    auto watch = std::make_shared<ModalWatch>();
    watch->what = std::move(what);
    watch->clock.start();
    ModalWatch *w = watch.get();
    QObject::connect(&watch->timer, &QTimer::timeout,
                     [w, matches = std::move(matches), action = std::move(action), limitMs, leftOpenMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!w->seen) {
            if (modal && modal->isVisible() && matches(modal)) {
                w->seen = true;
                w->dialog = modal;
                action(modal);
                w->answered = true;
                w->openClock.start();
            } else if (w->clock.elapsed() > limitMs) {
                w->timer.stop();
                w->reported = true;
                ADD_FAILURE() << "no " << w->what << " was shown";
                if (modal)
                    closeLeftover(modal);
            }
            return;
        }
        if (!w->dialog || !w->dialog->isVisible()) {
            w->timer.stop();
            return;
        }
        if (!w->answered)
            return; // still inside the action
        // Something above the dialog (a box or form the answer opened) is still being answered.
        if (modal != w->dialog) {
            w->openClock.restart();
            return;
        }
        if (w->openClock.elapsed() > leftOpenMs) {
            w->timer.stop();
            ADD_FAILURE() << "the " << w->what << " stayed open after the test's answer";
            closeLeftover(w->dialog);
        }
    });
    watch->timer.start(20);
    return ModalGuard(std::move(watch), limitMs);
}

} // namespace detail

// Runs the action on the next modal dialog of type T that a form opens (polled every 20 ms, so
// the action runs from the dialog's own loop, never inside the handler of the input that opened
// it). Keep the returned guard until the dialog is done. The test fails when no such dialog shows
// within the limit (the modal that is up instead, if any, is closed), and when the dialog stays
// up for a few seconds after the action with nothing above it (it is then closed). So a test never
// hangs in a dialog nobody answers.
template <class T>
ModalGuard OnModal(std::function<void(T *)> action, int limitMs = 30000, int leftOpenMs = 5000)
{
    return detail::watch([](QWidget *widget) { return qobject_cast<T *>(widget) != nullptr; },
                         [action = std::move(action)](QWidget *widget) { action(static_cast<T *>(widget)); },
                         std::string("dialog of type ") + T::staticMetaObject.className(), limitMs, leftOpenMs);
}

// The same for the next modal dialog with this object name.
inline ModalGuard OnModal(const QString &objectName, std::function<void(QDialog *)> action, int limitMs = 30000,
                          int leftOpenMs = 5000)
{
    return detail::watch(
        [objectName](QWidget *widget) { return qobject_cast<QDialog *>(widget) && widget->objectName() == objectName; },
        [action = std::move(action)](QWidget *widget) { action(static_cast<QDialog *>(widget)); },
        "dialog " + objectName.toStdString(), limitMs, leftOpenMs);
}

// Clicks the widget as a user does and then runs what the click queued (a form, a turn), so the
// test goes on once that is over.
inline void ClickAndFinish(QWidget *widget, QPoint pos = {}, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(widget, button, {}, pos);
    QCoreApplication::sendPostedEvents();
}

} // namespace lx::test
