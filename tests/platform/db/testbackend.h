#pragma once

// The two back ends the engine's cases run on, and a test table set. PostgreSQL cases need the
// server that scripts/test starts (LX_PG_HOST and friends).

#include "platform/db/database.h"
#include "platform/db/table.h"

#include <QString>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <unistd.h>

namespace lxtest {

using namespace Qt::StringLiterals;
using namespace lx::db;

inline bool serverAvailable() { return !qEnvironmentVariableIsEmpty("LX_PG_HOST"); }

inline TServerAccount serverAccount()
{
    return {qEnvironmentVariable("LX_PG_HOST"), qEnvironmentVariableIntValue("LX_PG_PORT"),
            qEnvironmentVariable("LX_PG_USER"), qEnvironmentVariable("LX_PG_PASSWORD")};
}

// Where a test's database lives: a folder, or a database on the server.
struct Place
{
    bool remote = false;
    QString location; // folder or remote database name

    void configure(TSession &session, const QString &alias) const
    {
        TDatabase &db = session.Database(alias);
        if (remote) {
            session.SetRemoteAccount(serverAccount());
            db.SetRemoteDatabase(location);
        } else {
            db.SetDirectory(location);
        }
    }
    QStringList arguments() const { return {remote ? u"remote"_s : u"local"_s, location}; }
    static Place fromArguments(const QStringList &args) { return {args.at(0) == u"remote"_s, args.at(1)}; }
};

// What opening the table says: empty when it opens.
inline QString openRefusal(TTable &table)
{
    try {
        table.Open();
        return {};
    } catch (const EDBEngineError &e) {
        return e.Message();
    }
}

inline QString uniqueDatabaseName()
{
    static int serial = 0;
    return u"lxtest_%1_%2_%3"_s.arg(::getpid()).arg(++serial).arg(QRandomGenerator::global()->bounded(1000000));
}

inline TTableDef itemsTable()
{
    return {u"Items"_s,
            {{u"Id"_s, TFieldType::Integer},
             {u"Grp"_s, TFieldType::Integer, 0, false, 0},
             {u"Name"_s, TFieldType::String, 10},
             {u"Score"_s, TFieldType::Smallint, 0, false, 7},
             {u"Ok"_s, TFieldType::Boolean, 0, false, false},
             {u"Price"_s, TFieldType::Float},
             {u"Day"_s, TFieldType::Date},
             {u"At"_s, TFieldType::Time},
             {u"Notes"_s, TFieldType::Memo},
             {u"Data"_s, TFieldType::Blob},
             {u"Code"_s, TFieldType::String, 5, true}},
            {{QString(), {u"Id"_s}, true},
             {u"ind_Grp"_s, {u"Grp"_s, u"Name"_s}, false},
             {u"ind_Name"_s, {u"Name"_s}, false}}};
}

inline TTableDef groupsTable()
{
    return {u"Groups"_s, {{u"Grp"_s, TFieldType::Integer}, {u"Title"_s, TFieldType::String, 20}},
            {{QString(), {u"Grp"_s}, true}}};
}

inline TTableDef counterTable()
{
    return {u"NEXTNO.DAT"_s, {{u"No"_s, TFieldType::Integer}}, {}};
}

} // namespace lxtest
