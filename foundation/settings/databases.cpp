/*
 * Reads the ini files that decide where a program's three databases live and points the session's
 * databases there. ReadServerSettings reads dbsrvr.ini into a TServerSettings value.
 * SetUpDatabases uses it to choose between local folders under the main folder and named server
 * databases, and the server-wait code uses it as well. The Misc helpers read and repair the speech
 * folder kept in the product database's one-row cfg.dat.
 */
#include "foundation/settings/databases.h"

#include "platform/db/table.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using lx::db::EDBEngineError;
using lx::db::TSession;
using lx::db::TSessionType;

namespace {

// The fixed account every program has always used; dbsrvr.ini may name another one.
const QString DefaultServerUser = u"Admin"_s;
const QString DefaultServerPassword = u"QmTelor"_s;
const QString DefaultServerAddress = u"localhost"_s;
const QString DefaultServerPort = u"12005"_s;

} // namespace

namespace Zibrel {

// Each call opens the file anew, so nothing is cached between reads.
QString ReadFromIni(const QString &fileName, const QString &section, const QString &key, const QString &def)
{
    const lx::IniFile ini(fileName);
    return ini.readString(section, key, def);
}

QString GetDatabaseName(const QString &mainDir)
{
    return ReadFromIni(mainDir + u"/database.ini"_s, u"remotedatabase"_s, u"pupils"_s, u"local"_s);
}

QString GetCDatabaseName(const QString &mainDir)
{
    return ReadFromIni(mainDir + u"/database.ini"_s, u"remotedatabase"_s, u"cdbzandor"_s, u"clocal"_s);
}

} // namespace Zibrel

QString RemoteDatabaseName(const QString &mainDir, const TRemoteDatabaseName &name)
{
    return Zibrel::ReadFromIni(mainDir + u"/database.ini"_s, RemoteNames::Section, name.key, name.defaultName);
}

QString DbsrvrIniPath(const QString &mainDir)
{
    return QDir::cleanPath(mainDir + u"/../dbsrvr/dbsrvr.ini"_s);
}

TServerSettings ReadServerSettings(const QString &mainDir)
{
    const lx::IniFile ini(DbsrvrIniPath(mainDir));
    TServerSettings settings;
    // Only the exact, case-sensitive text "remote" selects server mode; "Remote" or any other
    // value means local folders.
    settings.remote = ini.readString(u"setup"_s, u"database"_s, u"local"_s) == u"remote"_s;
    const QString section = u"Server Parameters"_s;
    settings.account.host = ini.readString(section, u"Server Address"_s, DefaultServerAddress);
    // The port is read only for the server: a damaged port must not stop a school that works
    // with local folders.
    settings.account.port = DefaultServerPort.toInt();
    if (settings.remote) {
        const QString port = ini.readString(section, u"Server Port"_s, DefaultServerPort);
        bool ok = false;
        // Leading and trailing spaces are trimmed before the decimal parse, so " 12005 " is
        // accepted, while "12a" fails and throws.
        settings.account.port = port.trimmed().toInt(&ok);
        if (!ok)
            throw EDBEngineError(lx::db::ErrorCodes::InvalidRequest,
                                 u"'%1' is geen geldig geheel getal (Server Port in %2)."_s.arg(port, DbsrvrIniPath(mainDir)));
    }
    settings.account.user = ini.readString(section, u"Server User"_s, DefaultServerUser);
    settings.account.password = ini.readString(section, u"Server Password"_s, DefaultServerPassword);
    return settings;
}

void SetUpDatabases(const QString &mainDir, TSession &session, const QString &centralAlias)
{
    // The settings are read before the session is touched, so a bad port throws while the session
    // is still unchanged.
    const TServerSettings server = ReadServerSettings(mainDir);
    // On the server the connections of the same account and databases stay for the next tables.
    if (server.remote)
        session.CloseTables();
    else
        session.SetActive(false);
    lx::db::TDatabase &central = session.Database(centralAlias);
    lx::db::TDatabase &product = session.Database(Aliases::Product);
    lx::db::TDatabase &speech = session.Database(Aliases::Speech);
    // In local mode each database gets a folder, and its server name is cleared so none is left
    // over from an earlier setup.
    if (!server.remote) {
        session.SetSessionType(TSessionType::Local);
        central.SetDirectory(QDir(mainDir + u"/../cdbzandor/data"_s).absolutePath());
        central.SetRemoteDatabase(QString());
        product.SetDirectory(mainDir + u"/data"_s);
        product.SetRemoteDatabase(QString());
        speech.SetDirectory(mainDir + u"/spraak"_s);
        speech.SetRemoteDatabase(QString());
        return;
    }
    session.SetRemoteAccount(server.account);
    // In remote mode the folders are cleared, so only the server database names decide where the
    // tables are.
    central.SetDirectory(QString());
    product.SetDirectory(QString());
    speech.SetDirectory(QString());
    central.SetRemoteDatabase(RemoteDatabaseName(mainDir, RemoteNames::Central));
    product.SetRemoteDatabase(RemoteDatabaseName(mainDir, RemoteNames::Product));
    speech.SetRemoteDatabase(RemoteDatabaseName(mainDir, RemoteNames::Speech));
}

namespace {

// The product database's one-row "cfg.dat", open on its row.
void openCfg(lx::db::TTable &cfg)
{
    cfg.Open();
    // An empty table is reported here, so callers can read the row without checking for one.
    if (cfg.IsEmpty())
        throw EDBEngineError(lx::db::ErrorCodes::RecordMissing, u"De tabel cfg.dat is leeg."_s, u"cfg.dat"_s);
}

} // namespace

namespace Misc {

QString GetVoicePath()
{
    lx::db::TTable cfg(Aliases::Product, u"cfg.dat"_s);
    openCfg(cfg);
    return cfg.FieldByName(u"CDRomVoicePath"_s).AsString();
}

void SetVoicePath(const QString &folder)
{
    lx::db::TTable cfg(Aliases::Product, u"cfg.dat"_s);
    openCfg(cfg);
    cfg.Edit();
    cfg.FieldByName(u"CDRomVoicePath"_s).SetAsString(folder);
    cfg.Post();
    // Pushes the posted row out of the table's buffers right away.
    cfg.FlushBuffers();
}

void RepairVoicePath(const QString &mainDir)
{
    const QString stored = GetVoicePath();
    // A folder that holds the speech table is a valid speech folder too: it stays.
    const bool valid = !stored.isEmpty()
                       && (QFileInfo(stored).isFile() || QFileInfo(stored + u"/voice.dat"_s).isFile());
    // Example: a stored "D:/cd/voice" holding no voice.dat, with MainDir/spraak/voice.dat present,
    // is replaced by MainDir/spraak. If that file is also missing, nothing changes.
    if (!valid && QFileInfo(mainDir + u"/spraak/voice.dat"_s).isFile())
        SetVoicePath(mainDir + u"/spraak"_s);
}

} // namespace Misc
