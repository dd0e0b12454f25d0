// A second real process for the desktop tests.
//   lx_desktop_probe copy KEY     claims the single running copy; prints "first" or "second";
//                                 a first copy then waits for "restore" and prints "restored"
//   lx_desktop_probe window TITLE announces the window title, prints "ready" and waits
// Both end by themselves after 20 seconds.
#include "platform/desktop/instance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });

    if (args[1] == u"copy"_s) {
        lx::desktop::SingleInstance instance(args[2]);
        if (!instance.claim()) {
            say("second");
            return 0;
        }
        QObject::connect(&instance, &lx::desktop::SingleInstance::restoreRequested, &app, [] {
            say("restored");
            QCoreApplication::exit(0);
        });
        say("first");
        return app.exec();
    }
    if (args[1] == u"window"_s) {
        lx::desktop::WindowBeacon beacon(args[2]);
        say(beacon.isListening() ? "ready" : "failed");
        return app.exec();
    }
    return 2;
}
