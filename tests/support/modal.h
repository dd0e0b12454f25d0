#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lx::test {

// Runs the action on the next modal dialog of type T that a form opens (poll every 20 ms). When
// none shows within the time limit the test fails and the modal that is up, if any, is closed; a
// dialog the action leaves open is closed after the limit, with a failure. So a test never hangs
// in a dialog nobody answers.
template <class T>
void OnModal(std::function<void(T *)> action, int limitMs = 30000)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, limitMs] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
            QPointer<QWidget> left(dialog);
            QTimer::singleShot(limitMs, [left] {
                if (left && left->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open after the test's answer";
                    left->close();
                }
            });
        } else if (clock->elapsed() > limitMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog of the expected kind was shown";
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start(20);
}

} // namespace lx::test
