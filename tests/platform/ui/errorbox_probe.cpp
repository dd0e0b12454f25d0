// Runs a real lx::ui::Application whose event handlers throw, and prints the texts of the boxes
// that were shown, one a line, so a test can check what a user would have seen.
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

class Thrower : public QObject
{
public:
    int handled = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Het bestand kon niet worden gelezen: é");
        if (event->type() == QEvent::User + 1)
            throw lx::ui::Abort();
        if (event->type() == QEvent::User + 2) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lx::ui::Application app(argc, argv);
    lx::ui::ScriptedBoxes boxes;
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 2)));
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    for (const lx::ui::ShownBox &box : boxes.shown()) {
        const char *kind = box.kind == lx::ui::BoxKind::Error ? "error" : "other";
        std::printf("%s:%s\n", kind, box.text.toUtf8().constData());
    }
    std::printf("handled:%d\n", thrower.handled);
    return 0;
}
