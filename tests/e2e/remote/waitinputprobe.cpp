// A window that takes keys, and a call that takes a few seconds through the engine's statement
// wait, as a statement on a slow server does, once the window shows. It prints "waiting" then;
// a second after the wait it prints what was typed and ends: 0 when the keys typed during the
// wait arrived, without any further input, 1 when not.

#include "platform/db/driverwait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Nothing here repaints or posts anything after the wait: what wakes the event loop then is the
// wait's own end.
class KeyField : public QWidget
{
public:
    QString typed;

protected:
    void keyPressEvent(QKeyEvent *event) override { typed += event->text(); }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    KeyField field;
    field.setFocusPolicy(Qt::StrongFocus);
    field.resize(300, 200);
    field.show();
    field.setFocus();
    QTimer::singleShot(1000, &field, [&field] {
        std::printf("waiting\n");
        std::fflush(stdout);
        lx::db::RunBounded([] { return nullptr; }, 60000, [] {
            std::this_thread::sleep_for(std::chrono::seconds(4));
            return true;
        });
        QTimer::singleShot(1000, &field, [&field] {
            std::printf("typed %s\n", qPrintable(field.typed));
            std::fflush(stdout);
            QCoreApplication::exit(field.typed.isEmpty() ? 1 : 0);
        });
    });
    return app.exec();
}
