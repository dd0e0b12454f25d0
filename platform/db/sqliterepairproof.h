#pragma once

// Internal to the repair of a local table: the proof of the rows the page walk found. The walk
// says what the pages hold; the proof judges each row against the rest of the evidence the file
// and the program hold, and only what it judges goes into the repaired table:
// - the row's number is in order among the rows of its page;
// - its values fit the table's definition (no more values than columns, no text or blob in a
//   numeric column, no null in a column that refuses one, no text with NUL characters or bytes
//   that are no text);
// - every index of the damaged file that can be read lists it with the same values, an entry
//   counting only where its page is read whole and in order;
// - no better proven row claims one of its values that the table's unique indexes hold once.
// A row that nothing contradicts is saved. A row that the evidence shows wrong stays out (it is
// still in the kept damaged file) and is counted as lost. A row that the evidence cannot decide
// is kept and counted as not proven. The rows wait in a scratch table of the new file's temporary
// store, so memory does not grow with the table.

#include "platform/db/maintenance.h"
#include "platform/db/sqliterepairpages.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace lx::db::sqlite {

class RowProof
{
public:
    // `to` is the new file, which holds the table as it is to be: its columns and indexes are
    // the definition the rows are judged by. `from` is the damaged file, `trees` its trees.
    RowProof(QSqlDatabase from, QSqlDatabase to, const QString &base, const TableTrees &trees,
             const QString &tableName);
    ~RowProof();
    RowProof(const RowProof &) = delete;
    RowProof &operator=(const RowProof &) = delete;

    int columns() const;

    // What the walk found: a row, the identity of a row found (read or not), an index entry.
    void row(const PageRow &row);
    void seen(qint64 id);
    void entry(const IndexEntry &entry);

    // Judges every row found, puts those not shown wrong into the table, and counts in
    // `result` what was kept, lost and kept without proof. `counter` is the table's counter
    // (AUTOINCREMENT) as far as it could be read, or 0.
    void judge(const PageScan &scan, qint64 counter, TRepairResult &result);

    // Ends the work in the new file; nothing is kept in it before.
    void commit();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace lx::db::sqlite
