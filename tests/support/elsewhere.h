#pragma once

// Another program that does not know the suite's locks: one statement on a connection of its
// own, straight to a table file or a server database.

#include "platform/db/database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace lx::test {

class Elsewhere
{
public:
    // A table file of a local school.
    static Elsewhere TableFile(const QString &path)
    {
        Elsewhere e;
        e.m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        e.m_db.setDatabaseName(path);
        return e;
    }
    // A database on a server.
    static Elsewhere ServerDatabase(const lx::db::TServerAccount &account, const QString &database)
    {
        Elsewhere e;
        e.m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name());
        e.m_db.setHostName(account.host);
        e.m_db.setPort(account.port);
        e.m_db.setUserName(account.user);
        e.m_db.setPassword(account.password);
        e.m_db.setDatabaseName(database);
        return e;
    }

    ~Elsewhere()
    {
        if (!m_db.isValid())
            return;
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name());
    }
    Elsewhere(Elsewhere &&other) noexcept : m_db(other.m_db) { other.m_db = QSqlDatabase(); }
    Elsewhere(const Elsewhere &) = delete;
    Elsewhere &operator=(const Elsewhere &) = delete;
    Elsewhere &operator=(Elsewhere &&) = delete;

    // The statement ("%1" stands for the first table of a table file); true when it changed
    // exactly one row.
    bool changeOneRow(const QString &sql, const QVariantList &values = {})
    {
        if (!m_db.open())
            return false;
        QSqlQuery query(m_db);
        if (!query.prepare(sql.contains(QStringLiteral("%1")) ? sql.arg(m_db.tables().value(0)) : sql))
            return false;
        for (const QVariant &value : values)
            query.addBindValue(value);
        return query.exec() && query.numRowsAffected() == 1;
    }

private:
    Elsewhere() = default;
    static QString name() { return QStringLiteral("lxtest-elsewhere"); }

    QSqlDatabase m_db;
};

} // namespace lx::test
