/*
 * Carries out the database assistant's upkeep on a table: repair, compaction, holding it as an
 * open would, checking a local file against copies by digest, and deleting the older rows per key.
 * Repair and compaction take an ExclusiveHold, which checks that the table exists and locks it
 * exclusively without waiting; it unlocks and releases the table when it goes out of scope.
 * TTableHold takes the same kind of lock, shared or exclusive, waiting up to HoldWaitMs, and
 * checks file access first. Row trimming builds one selection query, which counts the rows or
 * serves as the subquery of the DELETE.
 */
#include "platform/db/maintenance.h"
#include "platform/db/backend.h"
#include "platform/db/sqliteinplace.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lx::db {
namespace {

// How long a hold waits for a lock another user holds, as an open of the table does.
constexpr int HoldWaitMs = 2000;

// The refusal used when a lock cannot be had, or when a shared hold is asked to repair.
EDBEngineError inUse(const QString &tableName)
{
    return EDBEngineError(ErrorCodes::TableInUse, u"De tabel %1 is in gebruik door een andere gebruiker."_s.arg(tableName),
                          tableName);
}

// Holds a table exclusively for one repair or compaction.
class ExclusiveHold
{
public:
    // Existence is tested first, so a missing table reports TableMissing rather than TableInUse. A
    // wait of 0 makes a lock held by another user fail at once instead of waiting.
    ExclusiveHold(Backend &backend, const QString &base, const QString &tableName)
        : m_backend(backend)
        , m_base(base)
    {
        if (!backend.tableExists(base))
            throw backend.tableMissing(tableName);
        if (backend.tableHeld(base) || !backend.lockTable(base, true, 0))
            throw inUse(tableName);
    }
    // Undoes the constructor in reverse order: the lock first, then the table itself.
    ~ExclusiveHold()
    {
        m_backend.unlockTable(m_base, true);
        m_backend.releaseTable(m_base);
    }
    ExclusiveHold(const ExclusiveHold &) = delete;
    ExclusiveHold &operator=(const ExclusiveHold &) = delete;

private:
    Backend &m_backend;
    QString m_base;
};

} // namespace

TRepairResult RepairTable(TDatabase &db, const QString &tableName, const TTableDef *definition,
                          const TKeepFindings &keepFindings)
{
    Backend &b = db.backend();
    const QString base = baseTableName(tableName);
    // The hold lives until repairTable returns, so the table stays locked for the whole repair.
    ExclusiveHold hold(b, base, tableName);
    return b.repairTable(base, tableName, definition, keepFindings);
}

TTableHold::TTableHold(TDatabase &db, const QString &tableName, bool exclusive)
    : m_db(db)
    , m_tableName(tableName)
    , m_base(baseTableName(tableName))
    , m_exclusive(exclusive)
{
    Backend &b = db.Session().backendFor(db);
    if (!b.tableExists(m_base))
        throw b.tableMissing(tableName);
    // As an open says it, without reading the file: an account outside the school's group is told
    // whom to ask.
    const QString location = b.tableLocation(m_base);
    // AT_EACCESS tests with the effective ids, as an open would. Only EACCES and EPERM count as
    // refused; any other failure is left for the lock to report.
    if (!b.isRemote()
        && ::faccessat(AT_FDCWD, QFile::encodeName(QDir::fromNativeSeparators(location)).constData(), R_OK, AT_EACCESS) != 0
        && (errno == EACCES || errno == EPERM))
        throw EDBEngineError(ErrorCodes::AccessDenied,
                             u"De tabel %1 kan niet gelezen worden: u hebt geen leesrechten op %2. Vraag de beheerder u "
                             u"toe te laten tot de groep van de school."_s.arg(tableName, location),
                             tableName);
    // An exclusive hold needs write access to take the table's lock.
    if (exclusive && !b.tableWritable(m_base))
        throw EDBEngineError(ErrorCodes::AccessDenied,
                             u"De tabel %1 kan niet exclusief worden geopend: u hebt geen schrijfrechten op %2."_s.arg(
                                 tableName, location),
                             tableName);
    // A constructor that throws never runs its destructor, so each failing path here releases the
    // table itself.
    bool held = false;
    try {
        held = b.lockTable(m_base, exclusive, HoldWaitMs);
    } catch (...) {
        b.releaseTable(m_base);
        throw;
    }
    if (!held) {
        b.releaseTable(m_base);
        throw inUse(tableName);
    }
}

TTableHold::~TTableHold()
{
    Backend &b = m_db.backend();
    b.unlockTable(m_base, m_exclusive);
    b.releaseTable(m_base);
}

TRepairResult TTableHold::Repair(const TTableDef *definition, const TKeepFindings &keepFindings)
{
    // A shared hold cannot repair, because other users may still hold the table.
    if (!m_exclusive)
        throw inUse(m_tableName);
    return m_db.backend().repairTable(m_base, m_tableName, definition, keepFindings);
}

namespace {

// The digest of a local table's file, after the engine rolled back a write cut off; empty on the
// server or when it cannot be read.
QByteArray tableDigest(Backend &b, const QString &tableName)
{
    const QString base = baseTableName(tableName);
    if (b.isRemote() || !b.tableExists(base))
        return {};
    return sqlite::contentDigest(QDir::fromNativeSeparators(b.tableLocation(base)), true);
}

} // namespace

bool TableHolds(TDatabase &db, const QString &tableName, const QString &copy)
{
    const QByteArray table = tableDigest(db.backend(), tableName);
    // An empty digest (server, missing or unreadable table) never matches, so two empty digests do
    // not count as equal.
    return !table.isEmpty() && table == sqlite::contentDigest(copy, false);
}

TEarlierRepair EarlierRepair(TDatabase &db, const QString &tableName, const QString &damagedCopy,
                             const QByteArray &repairedDigest)
{
    // Without a digest of the repaired table, or without a readable table, nothing can be told
    // apart. The repaired digest is tested before the damaged copy.
    const QByteArray table = repairedDigest.isEmpty() ? QByteArray() : tableDigest(db.backend(), tableName);
    if (table.isEmpty())
        return TEarlierRepair::Unknown;
    if (table == repairedDigest)
        return TEarlierRepair::TookEffect;
    if (!damagedCopy.isEmpty() && table == sqlite::contentDigest(damagedCopy, false))
        return TEarlierRepair::NeverBegan;
    return TEarlierRepair::Unknown;
}

void OptimizeTable(TDatabase &db, const QString &tableName)
{
    Backend &b = db.backend();
    const QString base = baseTableName(tableName);
    ExclusiveHold hold(b, base, tableName);
    b.optimizeTable(base, tableName);
}

namespace {

// The rows KeepLastRows would delete, as the row identities and the query that selects them.
struct OlderRows
{
    QString query;
    QVariantList params;
    std::vector<qint64> ids;
};

OlderRows olderRows(Backend &b, const QString &tableName, const QString &keyField, const QVariant &key,
                    const QString &orderField, int keep)
{
    const QString base = baseTableName(tableName);
    if (!b.tableExists(base))
        throw b.tableMissing(tableName);
    const QString rowId = b.rowIdColumn();
    // Newest first; every row after the first `keep` goes.
    OlderRows older;
    // The row id breaks ties in orderField, so the order is total. OFFSET skips the newest `keep`
    // rows, and no limit applies to the rest: for example, with 5 matching rows and keep = 3, the
    // 2 oldest are returned. SQLite writes no limit as LIMIT -1, PostgreSQL as LIMIT ALL.
    older.query = u"SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 DESC, %1 DESC LIMIT %5 OFFSET ?"_s.arg(
        rowId, quoteIdent(base), quoteIdent(keyField), quoteIdent(orderField), b.isRemote() ? u"ALL"_s : u"-1"_s);
    // A negative keep becomes 0, so every row with the key is selected.
    older.params = {key, std::max(keep, 0)};
    QSqlQuery &q = b.run(base, tableName, older.query, older.params);
    while (q.next())
        older.ids.push_back(q.value(0).toLongLong());
    q.finish();
    return older;
}

} // namespace

int RowsBeyondLast(TDatabase &db, const QString &tableName, const QString &keyField, const QVariant &key,
                   const QString &orderField, int keep)
{
    return int(olderRows(db.backend(), tableName, keyField, key, orderField, keep).ids.size());
}

int KeepLastRows(TDatabase &db, const QString &tableName, const QString &keyField, const QVariant &key,
                 const QString &orderField, int keep)
{
    Backend &b = db.backend();
    const QString base = baseTableName(tableName);
    const OlderRows older = olderRows(b, tableName, keyField, key, orderField, keep);
    const std::vector<qint64> &ids = older.ids;
    if (ids.empty())
        return 0;
    // Every selected row is checked for another user's lock before the DELETE runs, so a locked
    // row stops the call with nothing deleted.
    const std::set<qint64> locked = b.rowsLockedByOthers(base);
    for (qint64 id : ids) {
        if (locked.count(id))
            throw EDBEngineError(ErrorCodes::RecordLocked,
                                 u"Een rij van tabel %1 wordt door een andere gebruiker bewerkt."_s.arg(tableName),
                                 tableName);
    }
    // The selection query and its parameters become the DELETE's subquery, so the statement picks
    // its rows by the same rule that built `ids`.
    QSqlQuery &q = b.run(base, tableName, u"DELETE FROM %1 WHERE %2 IN (%3)"_s.arg(quoteIdent(base), b.rowIdColumn(), older.query),
                         older.params);
    const int deleted = q.numRowsAffected();
    q.finish();
    return deleted;
}

} // namespace lx::db
