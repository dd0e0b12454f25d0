#pragma once

// Where a soak runs its tables: a temporary folder, or a fresh database on the PostgreSQL server
// named by LX_PG_HOST, LX_PG_PORT, LX_PG_USER and LX_PG_PASSWORD (as scripts/test sets them).

#include "platform/db/database.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace soak {

using namespace Qt::StringLiterals;

inline bool serverAvailable() { return !qEnvironmentVariableIsEmpty("LX_PG_HOST"); }

inline lx::db::TServerAccount serverAccount()
{
    return {qEnvironmentVariable("LX_PG_HOST"), qEnvironmentVariableIntValue("LX_PG_PORT"),
            qEnvironmentVariable("LX_PG_USER"), qEnvironmentVariable("LX_PG_PASSWORD")};
}

struct Place
{
    bool remote = false;
    QString location; // folder or database name

    QString name() const { return remote ? u"PostgreSQL"_s : u"SQLite"_s; }
    QStringList arguments() const { return {remote ? u"remote"_s : u"local"_s, location}; }
    static Place fromArguments(const QStringList &args) { return {args.at(0) == u"remote"_s, args.at(1)}; }

    // Points the session's database with this alias here.
    void configure(lx::db::TSession &session, const QString &alias) const
    {
        lx::db::TDatabase &db = session.Database(alias);
        if (remote) {
            session.SetRemoteAccount(serverAccount());
            db.SetRemoteDatabase(location);
        } else {
            db.SetDirectory(location);
        }
    }

    static Place newRemote(const QString &prefix)
    {
        Place place{true, u"%1_%2_%3"_s.arg(prefix).arg(::getpid()).arg(QRandomGenerator::global()->bounded(1000000))};
        lx::db::CreateRemoteDatabase(serverAccount(), place.location);
        return place;
    }
};

} // namespace soak
