// A pupil's turn in the launcher, in a process of its own: launcherprobe [as=UID:GID:GROUP]
// PRODUCTDIR REGISTRYDIR GROUP PUPIL. The launcher starts on the pupil, "Oefenen." is clicked, and
// every message box the launcher shows is printed, one a line. A turn that really starts ends the
// probe with exit code 3 after a while: this probe is for refused turns only. With as=..., it
// first becomes that account (primary group GID, one extra group), with umask 022.

#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/settings.h"
#include "platform/desktop/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"
#include "foundation/cells/wordbankcell.h"
#include "tests/support/otheraccount.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strncmp(argv[1], "as=", 3) == 0) {
        if (!lx::test::BecomeUser(QString::fromLatin1(argv[1]).mid(3)))
            return 5;
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }
    lx::ui::Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    XDos::SetMainDir(args.at(1));
    lx::desktop::setRegistryFolder(args.at(2));
    {
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, args.at(3).toInt());
        registry->setValue(u"LastPupilWorked"_s, args.at(4).toInt());
    }
    QTimer::singleShot(60000, [] { std::_Exit(3); });
    Fonems::ReadFonemStrings(args.at(1));
    lx::ui::ScriptedBoxes boxes;
    lx::pupil::TMainFormLXNETPupil form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) || form.CurrentPupilNo() != args.at(4).toInt())
        return 4;
    QTest::mouseClick(form.btOK, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(); // the turn starts once the click is over
    for (const QString &text : boxes.texts())
        std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
    return 0;
}
