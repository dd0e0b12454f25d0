// A second user in its own process for the engine's lock and durability cases.
//   lxdb_testhelper local|remote LOCATION hold|holdex|edit ID|post ID
// It prints "ready" (or "posted") once it holds what was asked and then waits to be killed.

#include "tests/platform/db/testbackend.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

using namespace lxtest;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3)
        return 2;
    TSession session(u"helper"_s);
    Place::fromArguments(args).configure(session, u"Test"_s);
    TTable items(u"Test"_s, u"Items"_s);
    items.SetSession(session);
    const QString command = args.at(2);
    try {
        items.SetExclusive(command == u"holdex"_s);
        items.Open();
        if (command == u"edit"_s) {
            if (!items.FindKey({args.at(3).toInt()}))
                return 3;
            items.Edit();
        } else if (command == u"post"_s) {
            items.Append();
            items.FieldByName(u"Id"_s).SetAsInteger(args.at(3).toInt());
            items.FieldByName(u"Code"_s).SetAsString(u"kill"_s);
            items.Post();
            std::printf("posted\n");
            std::fflush(stdout);
            for (;;)
                ::pause();
        }
    } catch (const EDBEngineError &e) {
        std::printf("error %d\n", e.ErrorCode());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
