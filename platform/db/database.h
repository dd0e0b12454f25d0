#pragma once

#include "platform/db/tabledef.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace lx::db {

class TDatabase;
class TTable;
class Backend;

enum class TSessionType { Local, Remote };

// Where the remote server lives, for tools and tests that reach a server without a program's
// settings. The password is kept out of every message.
struct TServerAccount
{
    QString host;
    int port = 12005;
    QString user;
    QString password;
};

// A session is one user of the databases: it owns the connections and the locks of its
// tables. Two sessions, also in one process (the launcher and a module inside it), are two
// users to each other: an exclusive open or a row lock of one is refused to the other.
// All member functions are to be called from the one thread of the program.
class TSession
{
public:
    explicit TSession(const QString &name = {});
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    // The session of this program (each exercise module has its own copy of it).
    static TSession &Default();

    const QString &SessionName() const { return m_name; }

    // Local: tables are files in the databases' folders. Remote: tables live on a
    // PostgreSQL server, one server database per TDatabase::RemoteDatabase().
    void SetSessionType(TSessionType type);
    TSessionType SessionType() const { return m_type; }
    void SetRemoteAddress(const QString &host) { m_host = host; }
    void SetRemotePort(int port) { m_port = port; }
    void SetRemoteUser(const QString &user) { m_user = user; }
    void SetRemotePassword(const QString &password) { m_password = password; }
    // Remote mode on the server of the account, with its login.
    void SetRemoteAccount(const TServerAccount &account);
    const QString &RemoteAddress() const { return m_host; }
    int RemotePort() const { return m_port; }
    const QString &RemoteUser() const { return m_user; }

    // Inactive drops every connection (open tables are closed first). The session becomes
    // active again when the first table opens.
    void SetActive(bool active);
    // Closes every open table of the session; its server connections stay for the next ones.
    void CloseTables();
    bool Active() const { return m_active; }

    // The database with this alias ("Lexvane", "CDBZANDOR", ...), created on first use;
    // aliases ignore case.
    TDatabase &Database(const QString &alias);
    TDatabase *FindDatabase(const QString &alias) const;

    // Internal: the back end that serves a database of this session.
    Backend &backendFor(TDatabase &db);
    void tableOpened(TTable *table);
    void tableClosed(TTable *table);

private:
    friend class TDatabase;
    friend class TTable;
    QString m_name;
    TSessionType m_type = TSessionType::Local;
    QString m_host;
    int m_port = 12005;
    QString m_user;
    QString m_password;
    bool m_active = false;
    std::map<QString, std::unique_ptr<TDatabase>> m_databases; // key: alias in lower case
    std::vector<TTable *> m_openTables;
};

// A database by alias, pointing at a local folder or at a remote database name, as the
// program's start-up decides. Tables name their database by alias only.
class TDatabase
{
public:
    TDatabase(TSession &session, const QString &alias);
    ~TDatabase();

    TSession &Session() const { return m_session; }
    const QString &DatabaseName() const { return m_alias; }

    // Changing the folder or remote name closes the database's open tables first.
    void SetDirectory(const QString &folder);
    const QString &Directory() const { return m_directory; }
    void SetRemoteDatabase(const QString &name);
    const QString &RemoteDatabase() const { return m_remoteDatabase; }

    void SetConnected(bool connected); // false closes its tables and connections
    bool Connected() const { return m_connected; }

    // Where its tables are: the folder, or "server:port/database" in remote mode.
    QString Location() const;

    bool TableExists(const QString &tableName);
    // Whether this user may store rows in the table (an existing one), asked before work that
    // would otherwise be lost at its end.
    bool MayWriteRows(const QString &tableName);
    // Creates the table (fields and indexes) when it is missing; true when it was created.
    // An existing table is never changed.
    bool CreateTable(const TTableDef &def);
    QStringList TableNames(); // the tables the database holds, by SQL name
    // Gives a local table its lock file and lets every member of the folder's group write
    // both when the folder is group-writable, so several accounts of a school share the
    // folder. Nothing to do on a server.
    void PrepareForSharing(const QString &tableName);

    // One transaction over these tables of the database: the rows posted to them until Commit
    // are stored together, or not at all after Rollback (or when the program dies first).
    // Cursors on these tables see their own uncommitted rows; after Rollback they Refresh.
    // Local tables are files of their own: Commit stores them one after the other.
    void StartTransaction(const QStringList &tableNames);
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Internal.
    Backend &backend();
    void dropBackend();

private:
    TSession &m_session;
    QString m_alias;
    QString m_directory;
    QString m_remoteDatabase;
    bool m_connected = false;
    // Shared by the aliases of a session that name one server database: one connection.
    std::shared_ptr<Backend> m_backend;
};

// Creates a database on the server when it is missing (remote installation, tests).
void CreateRemoteDatabase(const TServerAccount &account, const QString &databaseName);

} // namespace lx::db
