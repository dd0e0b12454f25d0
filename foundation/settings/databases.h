#pragma once

#include "platform/db/database.h"

#include <QString>

// Where the three databases of a program are, and the small ini readers that say so.
//   "CDBZANDOR" (central register; "CDZANDOR" inside the exercise modules): ..\cdbzandor\data
//   "Lexvane" (product database): data
//   "SpraakLexvane" (speech database): spraak
// or, in remote mode, databases on the server that ..\dbsrvr\dbsrvr.ini names.

namespace Aliases {
inline const QString Central = QStringLiteral("CDBZANDOR");
inline const QString CentralInModules = QStringLiteral("CDZANDOR");
inline const QString Product = QStringLiteral("Lexvane");
inline const QString Speech = QStringLiteral("SpraakLexvane");
} // namespace Aliases

// The name of each database on the server: its key in [remotedatabase] of MainDir/database.ini
// and the name used when the key is missing. The installer writes these defaults.
struct TRemoteDatabaseName
{
    QString key;
    QString defaultName;
};
namespace RemoteNames {
inline const QString Section = QStringLiteral("remotedatabase");
inline const TRemoteDatabaseName Central{QStringLiteral("cdbzandor"), QStringLiteral("Zandor Centrale Leerlingen Database")};
inline const TRemoteDatabaseName Product{QStringLiteral("pupils"), QStringLiteral("Zandor Lexvane")};
inline const TRemoteDatabaseName Speech{QStringLiteral("spraak"), QStringLiteral("Zandor Spraak Lexvane")};
} // namespace RemoteNames
QString RemoteDatabaseName(const QString &mainDir, const TRemoteDatabaseName &name);

namespace Zibrel {

// The value of the key, or the default when the file, section or key is missing.
QString ReadFromIni(const QString &fileName, const QString &section, const QString &key, const QString &def);
// [remotedatabase] "pupils" of MainDir/database.ini, default "local".
QString GetDatabaseName();
QString GetDatabaseName(const QString &mainDir);
// [remotedatabase] "cdbzandor" of MainDir/database.ini, default "clocal".
QString GetCDatabaseName();
QString GetCDatabaseName(const QString &mainDir);

} // namespace Zibrel

// The server settings of dbsrvr.ini: [setup] "database", [Server Parameters] "Server Address",
// "Server Port" (default 12005), and the account "Server User" / "Server Password", whose
// defaults are the suite's fixed account. A port that is not a decimal number throws the
// conversion error (lx::db::EDBEngineError with a Dutch message naming the text).
struct TServerSettings
{
    bool remote = false;
    lx::db::TServerAccount account;
};
TServerSettings ReadServerSettings(const QString &mainDir);
QString DbsrvrIniPath(const QString &mainDir); // MainDir/../dbsrvr/dbsrvr.ini, normalised

// Points the session's three databases at their folders or server databases. The central
// register's alias is "CDBZANDOR" unless the caller (an exercise module) names "CDZANDOR".
void SetUpDatabases();
void SetUpDatabases(const QString &mainDir, lx::db::TSession &session,
                    const QString &centralAlias = Aliases::Central);

namespace Misc {

// The folder of the speech database kept in "cfg.dat" of the product database.
QString GetVoicePath();
void SetVoicePath(const QString &folder);
// When the stored path is empty, or neither an existing file nor a folder holding "voice.dat",
// and MainDir/spraak/voice.dat exists, stores MainDir/spraak (the teacher program runs it when it
// closes).
void RepairVoicePath(const QString &mainDir);

} // namespace Misc
