#pragma once

// Upkeep of tables for the database assistant: repair, compaction, and trimming a table's rows
// per key. Each works on a table that no cursor of the calling session has open.

#include "platform/db/database.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace lx::db {

// What a repair found: a damaged table is rebuilt from the rows that could still be read.
struct TRepairResult
{
    bool damaged = false;
    qint64 rowsKept = 0; // rows in the table after the repair (counted only when damaged)
    // Rows the damaged table listed but could not give; when `rowsLostKnown` is false some part
    // of the table could not even be listed, so more rows than this may be gone.
    qint64 rowsLost = 0;
    bool rowsLostKnown = true;
    qint64 rowsLostAtMost = -1; // when not known: as many may be gone at most; -1 when no bound is known
    // Rows kept in the table that the evidence of the damaged file could neither prove right nor
    // show wrong: they may not be as they were written.
    qint64 rowsUnproven = 0;
    QString backupFile;  // the damaged file as it was, beside the table; empty when none
    // What the repaired table holds as it takes its place (locally), so that a run cut off before
    // it told the repair can still learn from the table whether it took effect.
    QByteArray repairedDigest;

    bool lostRows() const { return rowsLost > 0 || !rowsLostKnown; }
};

// Keeps what a repair found beside the damaged file it kept (`backupFile`), after that file is
// there and before the repaired table takes its place, so that a run cut off then still has it;
// returns the file it wrote, which is removed again when the repaired table cannot take its
// place. An exception stops the repair and leaves the table as it was.
using TKeepFindings = std::function<QString(const TRepairResult &)>;

// Repair: an integrity check; a damaged local table is rebuilt, indexes included, from every
// row that can still be read, and the damaged file stays beside it as "<table>-<time>.beschadigd"
// (a copy where the folder lets no other account's table be replaced: the repaired content is
// then written into the table file itself, in one transaction of the engine, which rolls back a
// write cut off when the table is next opened). A table whose structure itself is unreadable fails
// with ErrorCodes::TableCorrupt and is left as it is. On the server: the indexes are rebuilt
// (REINDEX), and `keepFindings` is never called.
// With the program's `definition` of the table, the rebuilt table is made from it, every index
// included, whatever the damaged file says of itself; a table file whose definition differs from
// it (a column's name, type, NOT NULL, default or key, or an index) counts as damaged. Without
// one, the damaged file's own structure is kept.
// Fails with ErrorCodes::TableInUse while any session (this one too) has the table open.
TRepairResult RepairTable(TDatabase &db, const QString &tableName, const TTableDef *definition = nullptr,
                          const TKeepFindings &keepFindings = {});

// Holds a table as an open of it does, shared or exclusively, without reading its file: a lock
// table such as "gp", whose file may be damaged, is held while it is repaired. Throws
// ErrorCodes::TableInUse while another session holds it (exclusively, or at all for an exclusive
// hold), TableMissing without the table, AccessDenied where its lock cannot be taken. No cursor of
// the session may open the table while it is held.
class TTableHold
{
public:
    TTableHold(TDatabase &db, const QString &tableName, bool exclusive);
    ~TTableHold();
    TTableHold(const TTableHold &) = delete;
    TTableHold &operator=(const TTableHold &) = delete;

    // Repairs the table, held exclusively, as RepairTable does.
    TRepairResult Repair(const TTableDef *definition = nullptr, const TKeepFindings &keepFindings = {});

private:
    TDatabase &m_db;
    QString m_tableName;
    QString m_base;
    bool m_exclusive;
};

// What became of a local repair that was cut off before it was told, as its table shows now:
// the table holds what the repair made of it (`repairedDigest`), or still what its damaged copy
// holds, or neither (changed since). A write the engine left in its journal is rolled back first.
enum class TEarlierRepair { TookEffect, NeverBegan, Unknown };
TEarlierRepair EarlierRepair(TDatabase &db, const QString &tableName, const QString &damagedCopy,
                             const QByteArray &repairedDigest);

// Whether the local table holds what the file `copy` holds, apart from the engine's counters, once
// a write the engine left in its journal is rolled back: such a copy is no copy of anything else.
bool TableHolds(TDatabase &db, const QString &tableName, const QString &copy);

// The steps of a table written into its own file (another account's table in a folder with the
// sticky bit), at each of which a run may be cut off. The program watches none; tests stop a run
// at each one to show that the table is whole wherever it stops.
using TInPlaceWatch = std::function<void(const QString &tableFile, const QString &step)>;
void SetInPlaceWatch(TInPlaceWatch steps);

// Compaction: a local table is rewritten without free space and the file as it was stays
// beside it as "<table>.dbk" (written in place and copied as the repair does); on the server,
// VACUUM FULL. In use: ErrorCodes::TableInUse.
void OptimizeTable(TDatabase &db, const QString &tableName);

// Of the rows whose `keyField` equals `key`, keeps the `keep` last in the order of
// `orderField` and deletes the others, in one statement (inside the database's transaction when
// one runs). Returns how many went. Fails with ErrorCodes::RecordLocked, deleting nothing, when
// another session holds one of them. The field names are the caller's own, never outside input.
int KeepLastRows(TDatabase &db, const QString &tableName, const QString &keyField, const QVariant &key,
                 const QString &orderField, int keep);

// How many rows KeepLastRows would delete with the same arguments; deletes nothing.
int RowsBeyondLast(TDatabase &db, const QString &tableName, const QString &keyField, const QVariant &key,
                   const QString &orderField, int keep);

} // namespace lx::db
