/*
 * Keeps sessions, their named databases and their open tables, and builds each database's back end
 * only when it is first used. A TSession owns TDatabase objects keyed by lower-cased alias and
 * tracks open TTable pointers through tableOpened and tableClosed; deactivating it closes every
 * table and drops every back end. A TDatabase builds a PostgreSQL or SQLite back end from the
 * session's type and account, or reuses the back end of another database in the session that names
 * the same server database. Every live session sits in a mutex-guarded set, so a routine added
 * through qAddPostRoutine can close them all when the application object goes.
 */
#include "platform/db/database.h"
#include "platform/db/backend.h"
#include "platform/db/table.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

using namespace Qt::StringLiterals;

namespace lx::db {
namespace {
// Numbers every session in the process: an unnamed session made when the counter is at 4 is named
// s5, and one named default at that point default-5.
std::atomic<int> sessionSerial{0};

// Every live session of this copy of the engine. Qt's database layer is gone once the
// application object is, while the program's session is a static that outlives it: the
// connections of every session close as the application object goes, whatever the program does.
std::mutex sessionsMutex;
std::set<TSession *> &liveSessions()
{
    static std::set<TSession *> sessions;
    return sessions;
}
// Guarded by sessionsMutex, and cleared when the routine runs, so the next connection registers it
// again.
bool closeRoutineRegistered = false;

void closeEverySession()
{
    // The set is copied under the lock and the sessions are closed outside it, because closing
    // runs table and back-end code that need not hold the mutex.
    std::vector<TSession *> sessions;
    {
        std::lock_guard lock(sessionsMutex);
        closeRoutineRegistered = false;
        sessions.assign(liveSessions().begin(), liveSessions().end());
    }
    for (TSession *session : sessions) {
        try {
            session->SetActive(false);
        } catch (...) {
            // A table that cannot close cleanly still lets go of its connection.
        }
    }
}

// Qt empties its list of closing routines once it ran them: a later application object (a test
// run) gets it again at the next connection.
void registerCloseRoutine()
{
    std::lock_guard lock(sessionsMutex);
    if (closeRoutineRegistered)
        return;
    closeRoutineRegistered = true;
    qAddPostRoutine(closeEverySession);
}
} // namespace

// An empty name gives s plus the serial. Any other name gets a dash and the serial appended, so
// two sessions given the same name still differ.
TSession::TSession(const QString &name)
    : m_name(name.isEmpty() ? u"s%1"_s.arg(++sessionSerial) : name + u'-' + QString::number(++sessionSerial))
{
    std::lock_guard lock(sessionsMutex);
    liveSessions().insert(this);
}

TSession::~TSession()
{
    {
        std::lock_guard lock(sessionsMutex);
        // The session leaves the live set before closing, so closeEverySession no longer lists a
        // session that is being destroyed.
        liveSessions().erase(this);
    }
    SetActive(false);
    // Databases are destroyed only after their tables have closed and their back ends have been
    // dropped.
    m_databases.clear();
}

TSession &TSession::Default()
{
    static TSession session(u"default"_s);
    return session;
}

void TSession::SetSessionType(TSessionType type)
{
    // Keeping the same type keeps the connections. A change first closes every table and back end.
    if (type == m_type)
        return;
    SetActive(false);
    m_type = type;
}

void TSession::SetRemoteAccount(const TServerAccount &account)
{
    // The connections of another server or login go; the same account keeps them.
    if (m_type == TSessionType::Remote
        && (m_host != account.host || m_port != account.port || m_user != account.user || m_password != account.password))
        SetActive(false);
    // Switching from a local session closes everything here. A remote session keeps its
    // connections when the account is unchanged.
    SetSessionType(TSessionType::Remote);
    m_host = account.host;
    m_port = account.port;
    m_user = account.user;
    m_password = account.password;
}

void TSession::CloseTables()
{
    // Closing a table removes it from the list.
    while (!m_openTables.empty())
        m_openTables.back()->Close();
}

void TSession::SetActive(bool active)
{
    // Tables close before back ends are dropped, so their locks go with their connections.
    // Activating only sets the flag; back ends are built on demand.
    if (!active) {
        CloseTables();
        for (auto &[alias, db] : m_databases)
            db->dropBackend();
    }
    m_active = active;
}

TDatabase &TSession::Database(const QString &alias)
{
    // Aliases match without regard to case. The first request creates the database and keeps the
    // alias as it was given.
    const QString key = alias.toLower();
    auto it = m_databases.find(key);
    if (it == m_databases.end())
        it = m_databases.emplace(key, std::make_unique<TDatabase>(*this, alias)).first;
    return *it->second;
}

TDatabase *TSession::FindDatabase(const QString &alias) const
{
    auto it = m_databases.find(alias.toLower());
    return it == m_databases.end() ? nullptr : it->second.get();
}

Backend &TSession::backendFor(TDatabase &db)
{
    // Asking for a back end, like opening a table, marks the session active.
    m_active = true;
    return db.backend();
}

void TSession::tableOpened(TTable *table)
{
    m_active = true;
    m_openTables.push_back(table);
}

void TSession::tableClosed(TTable *table)
{
    // Removes every occurrence of the pointer, so a table registered twice is fully removed.
    m_openTables.erase(std::remove(m_openTables.begin(), m_openTables.end(), table), m_openTables.end());
}

TDatabase::TDatabase(TSession &session, const QString &alias)
    : m_session(session)
    , m_alias(alias)
{
}

TDatabase::~TDatabase() = default;

void TDatabase::SetDirectory(const QString &folder)
{
    if (folder.isEmpty() && m_directory.isEmpty())
        return; // a database on the server keeps its connection
    // A folder change closes this database's tables and drops its back end. The folder is then
    // stored in cleaned form, or empty.
    SetConnected(false);
    m_directory = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

void TDatabase::SetRemoteDatabase(const QString &name)
{
    if (name == m_remoteDatabase && m_backend)
        return; // the same database: its connection stays
    SetConnected(false);
    m_remoteDatabase = name;
}

void TDatabase::SetConnected(bool connected)
{
    if (!connected) {
        // Tables of this database close first; their locks go with their connections.
        std::vector<TTable *> mine;
        // Tables are collected first because Close() removes them from m_openTables, which would
        // otherwise change under the loop. A table belongs here when its DatabaseName matches the
        // alias in any case.
        for (TTable *t : m_session.m_openTables) {
            if (t->DatabaseName().compare(m_alias, Qt::CaseInsensitive) == 0)
                mine.push_back(t);
        }
        for (TTable *t : mine)
            t->Close();
        dropBackend();
    } else {
        // Connecting just builds the back end, which throws when no folder or server database is
        // set.
        backend();
    }
}

QString TDatabase::Location() const
{
    // A remote database reads as address:port/database, so dbhost, 5432 and lx give
    // dbhost:5432/lx. A local one reads as its folder with native separators.
    if (m_session.SessionType() == TSessionType::Remote)
        return u"%1:%2/%3"_s.arg(m_session.RemoteAddress()).arg(m_session.RemotePort()).arg(m_remoteDatabase);
    return QDir::toNativeSeparators(m_directory);
}

Backend &TDatabase::backend()
{
    if (m_backend)
        return *m_backend;
    // Registering happens before each back end is built; the flag keeps it to one registration per
    // application object.
    registerCloseRoutine();
    if (m_session.SessionType() == TSessionType::Remote) {
        if (m_remoteDatabase.isEmpty())
            throw EDBEngineError(ErrorCodes::InvalidRequest,
                                 u"Voor database %1 is geen database op de server ingesteld."_s.arg(m_alias));
        // Databases of one session that name the same server database share one back end, found
        // from whichever of them built it first.
        for (const auto &[alias, other] : m_session.m_databases) {
            if (other.get() != this && other->m_backend && other->m_remoteDatabase == m_remoteDatabase) {
                m_backend = other->m_backend;
                m_connected = true;
                return *m_backend;
            }
        }
        m_backend = makePostgresBackend(m_session.RemoteAddress(), m_session.RemotePort(), m_session.RemoteUser(),
                                        m_session.m_password, m_remoteDatabase, m_session.SessionName());
    } else {
        if (m_directory.isEmpty())
            throw EDBEngineError(ErrorCodes::InvalidRequest,
                                 u"Voor database %1 is geen map ingesteld."_s.arg(m_alias));
        m_backend = makeSqliteBackend(m_directory, m_session.SessionName());
    }
    m_connected = true;
    return *m_backend;
}

void TDatabase::dropBackend()
{
    m_backend.reset();
    m_connected = false;
}

bool TDatabase::TableExists(const QString &tableName)
{
    return backend().tableExists(baseTableName(tableName));
}

bool TDatabase::MayWriteRows(const QString &tableName)
{
    return backend().rowsWritable(baseTableName(tableName));
}

bool TDatabase::CreateTable(const TTableDef &def)
{
    Backend &b = backend();
    // Returns false without changing anything when the table already exists.
    if (b.tableExists(baseTableName(def.name)))
        return false;
    b.createTable(def);
    return true;
}

void TDatabase::PrepareForSharing(const QString &tableName)
{
    Backend &b = backend();
    const QString base = baseTableName(tableName);
    if (b.tableExists(base))
        b.prepareForSharing(base);
}

QStringList TDatabase::TableNames()
{
    return backend().tableNames();
}

void TDatabase::StartTransaction(const QStringList &tableNames)
{
    Backend &b = backend();
    // Only one transaction runs at a time. If any table fails to begin, those begun before it are
    // rolled back and the error rethrown.
    if (b.inTransaction())
        throw EDBEngineError(ErrorCodes::InvalidRequest,
                             u"Database %1 heeft al een lopende transactie."_s.arg(m_alias));
    try {
        for (const QString &name : tableNames)
            b.beginTransaction(baseTableName(name), name);
    } catch (...) {
        b.rollbackTransactions();
        throw;
    }
}

void TDatabase::Commit()
{
    // Commit and Rollback do nothing before a back end exists, rather than building one.
    if (m_backend)
        m_backend->commitTransactions();
}

void TDatabase::Rollback()
{
    if (m_backend)
        m_backend->rollbackTransactions();
}

bool TDatabase::InTransaction() const
{
    return m_backend && m_backend->inTransaction();
}

} // namespace lx::db
