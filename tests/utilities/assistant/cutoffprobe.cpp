// Does the database assistant's work on a product folder as another account, and kills itself
// at one step of the in-place write of the results table: "cutoffprobe <folder> <uid:gid:group>
// <step>", the steps counted from 0 (-1: none). Prints each step of it as it is reached.

#include "utilities/assistant/assistantwork.h"

#include "tests/support/otheraccount.h"

#include "foundation/settings/databases.h"
#include "platform/db/maintenance.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || !lx::test::BecomeUser(args.at(2)))
        return 64;
    const QString folder = args.at(1);
    const int stopAt = args.at(3).toInt();
    int reached = 0;
    lx::db::SetInPlaceWatch([&](const QString &table, const QString &step) {
        if (!table.endsWith(u"/results.dat"_s))
            return;
        std::printf("%s\n", qPrintable(step));
        std::fflush(stdout);
        if (reached++ == stopAt)
            ::kill(::getpid(), SIGKILL);
    });
    lx::db::TSession &session = lx::db::TSession::Default();
    SetUpDatabases(folder, session);
    Assistant::TProgress progress;
    progress.status = [](const QString &) {};
    progress.start = [](int) {};
    progress.step = [] {};
    progress.processMessages = [] {};
    QList<Assistant::TLostRows> lost;
    Assistant::RepairAndOptimizeTables(session, folder, progress, lost);
    return 0;
}
