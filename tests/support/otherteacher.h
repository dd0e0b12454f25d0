#pragma once

// Another teacher of the school on another computer, holding a row as her program does while she
// edits it: a session of her own on a school folder; a connection of her own on a server, which
// takes the server's lock with the key the suite takes it by.

#include "tests/support/serversettings.h"

#include "platform/db/database.h"
#include "platform/db/table.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lx::test {

class OtherTeacher
{
public:
    // remoteDatabase empty: the alias's folder (set up by configure) is a school folder.
    OtherTeacher(const QString &alias, const lx::db::TServerAccount &account, const QString &remoteDatabase,
                 const std::function<void(lx::db::TSession &)> &configure)
        : m_alias(alias)
        , m_account(account)
        , m_database(remoteDatabase)
    {
        configure(m_session);
    }
    ~OtherTeacher() { letGo(); }
    OtherTeacher(const OtherTeacher &) = delete;
    OtherTeacher &operator=(const OtherTeacher &) = delete;

    // Holds the first row of the table whose field has this value. Use inside ASSERT_NO_FATAL_FAILURE.
    void hold(const QString &tableName, const QString &field, const QVariant &value)
    {
        using namespace Qt::StringLiterals;
        m_table = std::make_unique<lx::db::TTable>(m_alias, tableName);
        m_table->SetSession(m_session);
        m_table->Open();
        ASSERT_TRUE(m_table->Locate(field, value)) << tableName.toStdString() << " " << value.toString().toStdString();
        m_table->Edit();
        if (m_database.isEmpty())
            return;
        const QStringList held = rowLocksOnServer();
        m_table->Cancel();
        m_table.reset();
        m_session.SetActive(false);
        ASSERT_EQ(held.size(), 1) << held.join(u' ').toStdString();
        m_connection = AddServerConnection(connectionName(), m_account, m_database);
        ASSERT_TRUE(m_connection.open());
        ASSERT_TRUE(QSqlQuery(m_connection).exec(u"SELECT pg_advisory_lock"_s + held.first()));
        m_lock = held.first();
    }

    // Lets go. On a server her lock is let go before her connection closes (a closed connection's
    // lock goes only once the server has ended its session), and the server is waited for, within
    // a bound, until it no longer has it.
    void letGo()
    {
        using namespace Qt::StringLiterals;
        if (m_table) {
            m_table->Cancel();
            m_table.reset();
        }
        if (m_lock.isEmpty())
            return;
        QSqlQuery(m_connection).exec(u"SELECT pg_advisory_unlock"_s + m_lock);
        m_connection.close();
        m_connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName());
        m_lock.clear();
        EXPECT_TRUE(QTest::qWaitFor([this] { return rowLocksOnServer().isEmpty(); }, 10000))
            << "her lock is still on the server: " << rowLocksOnServer().join(u' ').toStdString();
    }

private:
    static QString connectionName() { return QStringLiteral("lxtest-other-teacher"); }
    // The row locks on the server in the school's database (the server may serve others), "(classid, objid)" as pg_advisory_lock takes them.
    QStringList rowLocksOnServer()
    {
        using namespace Qt::StringLiterals;
        return AskServer(m_account, m_database,
                         u"SELECT '(' || classid::text || ', ' || objid::text || ')' FROM pg_locks WHERE "
                         u"locktype = 'advisory' AND objsubid = 2 AND objid <> 0 AND granted AND database = "
                         u"(SELECT oid FROM pg_database WHERE datname = current_database())"_s);
    }

    QString m_alias;
    lx::db::TServerAccount m_account;
    QString m_database;
    lx::db::TSession m_session{QStringLiteral("other-teacher")};
    std::unique_ptr<lx::db::TTable> m_table;
    QSqlDatabase m_connection;
    QString m_lock;
};

} // namespace lx::test
