#pragma once

// Internal to the engine: what a back end (SQLite folder or PostgreSQL database) offers the
// cursors of one session.

#include "platform/db/dberror.h"
#include "platform/db/maintenance.h"
#include "platform/db/tabledef.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <memory>
#include <optional>
#include <vector>

namespace lx::db {

class Backend
{
public:
    virtual ~Backend() = default;

    virtual bool isRemote() const = 0;
    // Where the tables are, for messages.
    virtual QString location() const = 0;
    // The column that identifies a row: SQLite's rowid or PostgreSQL's lx_rowid.
    virtual QString rowIdColumn() const = 0;

    // Where one table is, for messages: its file, or the server's database.
    virtual QString tableLocation(const QString &) const { return location(); }

    virtual bool tableExists(const QString &base) = 0;
    virtual QStringList tableNames() = 0;
    // Fields and indexes as the database holds them; throws TableMissing or TableCorrupt.
    virtual TTableDef describe(const QString &base, const QString &tableName) = 0;
    virtual void createTable(const TTableDef &def) = 0;

    // A connection that serves this table, opened on first use.
    virtual QSqlDatabase connection(const QString &base, const QString &tableName) = 0;
    // Called when the last cursor of this session on the table closed.
    virtual void releaseTable(const QString &base) = 0;

    // False when this user may only read the table (a read-only folder or file): it then opens
    // for reading only, and needs no lock it cannot take.
    virtual bool tableWritable(const QString &) { return true; }
    // True when this user may store rows in the table: the table and, locally, its lock file
    // (or the folder, where the lock file is still to be made).
    virtual bool rowsWritable(const QString &base) { return tableWritable(base); }
    // Gives a table what several accounts need to share it (its lock file, writable by the
    // folder's group). Nothing to do on a server.
    virtual void prepareForSharing(const QString &) {}

    // Repair and compaction (TDatabase::RepairTable, OptimizeTable). The caller holds the
    // table's exclusive lock and no cursor of this session has it open.
    virtual TRepairResult repairTable(const QString &base, const QString &tableName, const TTableDef *definition,
                                      const TKeepFindings &keepFindings) = 0;
    virtual void optimizeTable(const QString &base, const QString &tableName) = 0;
    // True when a cursor of this session has the table open.
    virtual bool tableHeld(const QString &base) const = 0;
    // The rows of the table that another session holds locked.
    virtual std::set<qint64> rowsLockedByOthers(const QString &base) = 0;

    // Table locks: shared for every open, exclusive for an exclusive open. False when another
    // session holds a conflicting lock, which is only briefly held at most for `waitMs`: the
    // lock is tried again until then. A lock that cannot be taken for want of rights throws
    // ErrorCodes::AccessDenied.
    virtual bool lockTable(const QString &base, bool exclusive, int waitMs) = 0;
    virtual void unlockTable(const QString &base, bool exclusive) = 0;
    // A row lock another session holds is waited for, for at most `waitMs`.
    virtual bool lockRow(const QString &base, qint64 rowId, int waitMs) = 0;
    virtual void unlockRow(const QString &base, qint64 rowId) = 0;
    virtual bool rowLockedByOther(const QString &base, qint64 rowId) = 0;
    // Whether a row lock this session took is still its own, asked before an edit is stored.
    // A lock file keeps it; a server's lock goes with the connection and is taken again with
    // the next one: `Retaken`, and the row may have changed meanwhile. `Lost` when another
    // user took it first (this session then no longer counts it as held).
    enum class RowLockState { Held, Retaken, Lost };
    virtual RowLockState rowLockState(const QString &, qint64) { return RowLockState::Held; }

    // Transactions: every statement on this table's connection belongs to one transaction
    // from begin to commit or rollback. Tables that share a connection share the transaction.
    void beginTransaction(const QString &base, const QString &tableName);
    // Commits every begun transaction in the order begun; a failure rolls back those not yet
    // committed and throws.
    void commitTransactions();
    void rollbackTransactions();
    bool inTransaction() const { return !m_transactions.empty(); }

    // A write of its own whose commit's answer can be lost on the way (a server's): it runs in a
    // transaction of its own, named by the server before COMMIT, so that a later try asks
    // whether it was committed rather than store it twice. A local file commits where it runs.
    struct TCommitCheck
    {
        qint64 transaction = 0;
        qint64 serverProcess = 0;
    };
    virtual bool commitAnswerCanBeLost() const { return false; }
    // Begins the write's own transaction; one that met a dropped connection is begun once more.
    void beginOwnWrite(const QString &base, const QString &tableName);
    // Commits it. When the server's answer to COMMIT is lost, `unsure` is set and
    // ServerUnreachable thrown: the write may or may not be stored.
    void commitOwnWrite(std::optional<TCommitCheck> &unsure);
    // Whether the transaction of a lost answer was committed, asked on a connection of its own;
    // throws ServerUnreachable while the server cannot tell.
    virtual bool wasCommitted(const TCommitCheck &, const QString & /*tableName*/) { return false; }
    // True while this connection's transaction is neither committed nor rolled back.
    bool connectionInTransaction(const QString &connectionName) const;

    // Values to and from the database for a field of this type.
    virtual QVariant toStorage(const TFieldDef &def, const QVariant &value) const = 0;
    QVariant fromStorage(const TFieldDef &def, const QVariant &stored) const;

    // Prepared statements, kept per connection and SQL text.
    QSqlQuery &prepared(const QString &base, const QString &tableName, const QString &sql);
    // Runs a prepared statement with its values; throws with a Dutch message naming the table.
    QSqlQuery &run(const QString &base, const QString &tableName, const QString &sql, const QVariantList &params);

    // True when a statement that failed so may run once more (on a connection opened again);
    // `executed` when it failed running rather than being prepared.
    virtual bool retryAfterFailure(const QSqlQuery &, const QString &, bool /*executed*/) { return false; }

    // The error for a failed statement: busy, locked, corrupt or other.
    virtual EDBEngineError errorFor(const QSqlQuery &query, const QString &tableName) const;
    // The errors both back ends report alike; a back end may say why a table cannot be found.
    virtual EDBEngineError tableMissing(const QString &tableName) const;
    static EDBEngineError keyViolation(const QString &tableName);
    static EDBEngineError requiredFieldEmpty(const QString &tableName);
    // A new row refused because the table's counter has given its highest number.
    static EDBEngineError counterUsedUp(const QString &tableName);
    // A failed read or write: the Dutch cause first (empty when none is known), then the
    // driver's own text.
    static EDBEngineError failure(const QString &tableName, const QString &cause, const QString &driverText);

protected:
    // SQLite takes the write lock at the start, so a busy table fails before any row is written.
    virtual QString beginStatement() const { return QStringLiteral("BEGIN"); }
    void dropStatements(const QString &base);
    // Called before a kept statement runs: a back end whose connection went opens it again.
    virtual void beforeStatement(const QString & /*sql*/) {}
    // Kept statements belong to a connection: a back end that uses several keeps them apart.
    virtual QString statementScope(const QString &base) { return base; }
    // One call of the driver that waits for the database (a prepare, a statement, a transaction
    // step): a back end on a server bounds how long it waits for the answer.
    virtual bool driverCall(QSqlQuery &, const std::function<bool()> &call) { return call(); }
    // A statement reads its rows one by one as they come; a back end whose every wait is bounded
    // reads the whole answer in the statement, so that reading its rows waits for nothing.
    virtual bool rowsAsTheyCome() const { return true; }
    // Called before the first table of a transaction begins it.
    virtual void transactionStarting() {}
    // What the server calls the open transaction on this connection, asked before its COMMIT.
    virtual TCommitCheck commitCheck(const QString & /*tableName*/) { return {}; }
    // commitCheck, with every transaction rolled back when it cannot be asked.
    TCommitCheck commitCheckOrRollback(const QString &tableName);
    virtual EDBEngineError commitAnswerLost(const QString &tableName) const;
    // A transaction's COMMIT got no answer, and the server cannot be asked about it now.
    EDBEngineError commitOutcomeUnknown(const QString &tableName) const;
    // Called once every transaction has ended: what the tables kept for them may go now.
    virtual void transactionsEnded() {}
    struct OpenTransaction
    {
        QString connectionName;
        QString tableName;
    };
    std::vector<OpenTransaction> m_transactions;
    std::map<QString, std::unordered_map<QString, std::unique_ptr<QSqlQuery>>> m_statements; // per base
};

std::unique_ptr<Backend> makeSqliteBackend(const QString &folder, const QString &sessionName);
std::unique_ptr<Backend> makePostgresBackend(const QString &host, int port, const QString &user,
                                             const QString &password, const QString &database,
                                             const QString &sessionName);

// A Qt SQL connection name no other connection of this process has. Qt keeps connection names
// process-wide, while every exercise module carries its own copy of this engine: the address of
// this copy's counter tells the copies apart.
QString uniqueConnectionName(const QString &prefix);

QString quoteIdent(const QString &name);
QString sqlIndexName(const QString &base, const QString &indexName);
// Reads a default value as the database reports it ("0", "'text'", "'x'::character varying").
QVariant parseDefault(const TFieldDef &def, const QString &text);
// The value a field of an index holds instead of empty.
QVariant zeroValue(TFieldType type);

// Table creation and description, alike on both back ends. Index fields are NOT NULL (they hold
// zero instead of empty), so only a NOT NULL field outside every index is a required field.
QString columnDefinition(const TFieldDef &f, const QStringList &indexedFields, const QString &type,
                         QString (*literal)(const QVariant &));
QStringList indexedFields(const TTableDef &def);
// A non-unique index ends with the tie-breaker column when one is given.
QString createIndexStatement(const QString &base, const TIndexDef &index, const QString &tieBreaker = {});
void markRequired(TTableDef &def, const QStringList &notNull);

} // namespace lx::db
