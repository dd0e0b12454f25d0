// The forms without a folder argument: they work on the running program's own folder.

#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"

namespace Misc {

void ReadRegistry()
{
    ReadRegistry(XDos::MainDir());
}

void ReadSettings()
{
    ReadSettings(XDos::MainDir());
}

void InitSettings()
{
    CFG = TCFG{};
    ReadSettings();
}

} // namespace Misc

namespace Zibrel {

QString GetDatabaseName()
{
    return GetDatabaseName(XDos::MainDir());
}

QString GetCDatabaseName()
{
    return GetCDatabaseName(XDos::MainDir());
}

} // namespace Zibrel

void SetUpDatabases()
{
    SetUpDatabases(XDos::MainDir(), lx::db::TSession::Default());
}
