// Starts one program of the suite the way its main() does, in a process of its own, and prints
// what the user would have seen, so a test can check a start that cannot reach its tables.
//   lx_start_probe [as=UID:GID:GROUP] PROGRAM MAINDIR HOME [ja|nee ...]
// PROGRAM is lxpupil, lxadmin, cdbzandor, halvet or lxassistent; the answers go to the questions
// in order. Prints "waiting" when the window that waits for the server shows, one line per box
// ("box KIND TEXT", line ends as "\n"), then "window" when the main window was built and shown
// (and "works" when its work is on) or "ended" when the program ended without one. An escaping exception ends the process as it would
// end the program: by terminate.

#include "admin/start/mainformlxnet.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/startup.h"
#include "platform/db/dberror.h"
#include "platform/desktop/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"
#include "tests/support/otheraccount.h"
#include "utilities/assistant/lxassistem.h"
#include "utilities/care/halvetform.h"
#include "utilities/manager/maincdbzandor.h"

#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void readProgramSettings()
{
    Misc::ReadSettings(XDos::MainDir());
    Fonems::ReadFonemStrings(XDos::MainDir());
}

// What each program's main() builds inside its start.
std::function<std::unique_ptr<QWidget>()> starter(const QString &program)
{
    if (program == u"lxpupil"_s)
        return [] {
            readProgramSettings();
            return std::make_unique<lx::pupil::TMainFormLXNETPupil>();
        };
    if (program == u"lxadmin"_s)
        return [] {
            readProgramSettings();
            return std::make_unique<lx::admin::TMainFormLXNET>();
        };
    if (program == u"cdbzandor"_s)
        return [] { return std::make_unique<Zandor::TMainCDBZANDOR>(); };
    if (program == u"halvet"_s)
        return [] { return std::make_unique<THalvetForm>(); };
    if (program == u"lxassistent"_s)
        return [] { return std::make_unique<TLXAssistemForm>(QStringList{}); };
    return {};
}

// Whether the window opened with its work on, not as the frame a failed start leaves.
bool worksOn(QWidget *window)
{
    if (auto *care = dynamic_cast<THalvetForm *>(window))
        return care->DBGrid3->model() != nullptr;
    if (auto *assistant = dynamic_cast<TLXAssistemForm *>(window))
        return assistant->btStart->isEnabled();
    if (auto *manager = dynamic_cast<Zandor::TMainCDBZANDOR *>(window))
        return manager->centralWidget() && manager->centralWidget()->isEnabled();
    return window->isEnabled();
}

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!args.isEmpty() && args.first().startsWith(u"as="_s)) {
        if (!lx::test::BecomeUser(args.takeFirst().mid(3))) {
            say(u"cannot become the user"_s);
            return 3;
        }
    }
    if (args.size() < 3) {
        say(u"usage: lx_start_probe [as=UID:GID:GROUP] PROGRAM MAINDIR HOME [ja|nee ...]"_s);
        return 2;
    }
    const auto start = starter(args.at(0));
    if (!start) {
        say(u"unknown program"_s);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", QFile::encodeName(args.at(2)));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(args.at(2)));
    lx::ui::Application app(argc, argv);
    QApplication::setApplicationName(args.at(0));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, args.at(2));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, args.at(2));
    lx::desktop::setRegistryFolder(args.at(2));
    XDos::SetMainDir(args.at(1));
    if (args.at(0) == u"lxpupil"_s)
        lx::db::SetAudience(lx::db::Audience::Pupils);

    lx::ui::ScriptedBoxes boxes;
    for (const QString &answer : args.mid(3))
        boxes.queue(answer == u"ja"_s ? lx::ui::Answer::Yes : lx::ui::Answer::No);

    // The wait for the server after "ja" is said once, so a test can bring the server back then.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->objectName() == u"ServerWait"_s) {
                say(u"waiting"_s);
                watch.stop();
            }
        }
    });
    watch.start(50);

    std::unique_ptr<QWidget> window;
    const bool started = Startup::Run([&] { window = start(); });
    if (started) {
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        // The steps a window queues for its first moments (activation, first show).
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
    }
    for (const lx::ui::ShownBox &box : boxes.shown()) {
        const char *kind = box.kind == lx::ui::BoxKind::Question ? "question"
                           : box.kind == lx::ui::BoxKind::Error  ? "error"
                                                                  : "other";
        say(u"box %1 %2"_s.arg(QString::fromLatin1(kind), QString(box.text).replace(u'\n', u"\\n"_s)));
    }
    say(started ? u"window"_s : u"ended"_s);
    if (started && worksOn(window.get()))
        say(u"works"_s);
    window.reset();
    return 0;
}
