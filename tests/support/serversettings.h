#pragma once

// Points an installation folder at a PostgreSQL server through its dbsrvr.ini, as a school does,
// and lets a test or benchmark reach that server on a connection of its own.

#include "platform/db/database.h"
#include "platform/text/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace lx::test {

inline bool WriteServerSettings(const QString &base, const lx::db::TServerAccount &account)
{
    using namespace Qt::StringLiterals;
    QDir().mkpath(base + u"/dbsrvr"_s);
    lx::IniFile server(base + u"/dbsrvr/dbsrvr.ini"_s);
    server.writeString(u"setup"_s, u"database"_s, u"remote"_s);
    server.writeString(u"Server Parameters"_s, u"Server Address"_s, account.host);
    server.writeString(u"Server Parameters"_s, u"Server Port"_s, QString::number(account.port));
    server.writeString(u"Server Parameters"_s, u"Server User"_s, account.user);
    server.writeString(u"Server Parameters"_s, u"Server Password"_s, account.password);
    return server.save();
}

// The server that scripts/test starts for the run (LX_PG_*).
inline lx::db::TServerAccount RunServerAccount()
{
    return {qEnvironmentVariable("LX_PG_HOST"), qEnvironmentVariableIntValue("LX_PG_PORT"),
            qEnvironmentVariable("LX_PG_USER"), qEnvironmentVariable("LX_PG_PASSWORD")};
}

// Names a test process gives its own databases on the run's server end in this: the process id
// alone comes back within a run once the ids wrap, and the server keeps every database of the run.
inline QString ProcessTag()
{
    static const QString tag = QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid())
                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return tag;
}

// Names the school's three databases on the server in productDir's database.ini, each followed
// by `tail`, so that a school on the run's server has databases of its own.
inline bool NameServerDatabases(const QString &productDir, const QString &tail)
{
    using namespace Qt::StringLiterals;
    QDir().mkpath(productDir);
    lx::IniFile names(productDir + u"/database.ini"_s);
    names.writeString(u"remotedatabase"_s, u"cdbzandor"_s, u"Centraal "_s + tail);
    names.writeString(u"remotedatabase"_s, u"pupils"_s, u"Lexvane "_s + tail);
    names.writeString(u"remotedatabase"_s, u"spraak"_s, u"Spraak "_s + tail);
    return names.save();
}

// A connection of the test's own to the server, beside the programs' own: what another process
// sees. An existing connection of that name is taken again (and not opened).
inline QSqlDatabase AddServerConnection(const QString &name, const lx::db::TServerAccount &account,
                                        const QString &database)
{
    using namespace Qt::StringLiterals;
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(u"QPSQL"_s, name);
    db.setHostName(account.host);
    db.setPort(account.port);
    db.setUserName(account.user);
    db.setPassword(account.password);
    db.setDatabaseName(database);
    return db;
}

// A statement the server cannot prepare (roles, rights), on a connection of its own; whether it ran.
inline bool TellServer(const lx::db::TServerAccount &account, const QString &database, const QString &sql)
{
    using namespace Qt::StringLiterals;
    bool done = false;
    {
        QSqlDatabase db = AddServerConnection(u"lxtest-tell"_s, account, database);
        if (db.open()) {
            QSqlQuery q(db);
            done = q.exec(sql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"lxtest-tell"_s);
    return done;
}

// The first column of a query on a connection of its own, opened for it and closed again: what
// another process sees.
inline QStringList AskServer(const lx::db::TServerAccount &account, const QString &database, const QString &sql,
                             const QVariantList &values = {})
{
    using namespace Qt::StringLiterals;
    QStringList column;
    {
        QSqlDatabase db = AddServerConnection(u"lxtest-ask"_s, account, database);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &value : values)
                q.addBindValue(value);
            q.exec();
            while (q.next())
                column << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"lxtest-ask"_s);
    return column;
}

} // namespace lx::test
