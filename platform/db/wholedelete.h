#pragma once

#include "platform/db/database.h"

#include <QString>

#include <functional>
#include <vector>

namespace lx::db {

class TTable;

// A delete of rows of some tables of one database that goes whole or not at all (a folder with
// its rows, a group with its pupils), with the store of a row being edited that goes with it (a
// pupil's new folder). Every row is locked first and held until this object goes, so no other
// user takes one half-way; Run then deletes them in one transaction over the tables locked or
// included, in the order they were. The cursors must outlive this object.
class TWholeDelete
{
public:
    explicit TWholeDelete(TDatabase &db) : m_db(db) {}
    ~TWholeDelete();
    TWholeDelete(const TWholeDelete &) = delete;
    TWholeDelete &operator=(const TWholeDelete &) = delete;

    // Every row within the cursor's range, filter and link (Lock), or its current row
    // (LockCurrent). False when another user holds a row: that row is then current, for the
    // message that names it, and nothing of this cursor is held.
    bool Lock(TTable &rows);
    bool LockCurrent(TTable &row);
    // A cursor whose edit is stored inside Run: its row is already held by the edit.
    void Include(TTable &edited);

    // Runs the deletes in one transaction. On any failure everything is rolled back, the locked
    // cursors show the rows as they are stored (an included edit stays for its owner), and an
    // engine error is thrown again with nothingDone after its message.
    void Run(const std::function<void()> &deletes, const QString &nothingDone = NothingDeleted());

    static QString NothingDeleted();
    static QString NothingChanged();

private:
    void add(TTable &table);

    TDatabase &m_db;
    std::vector<TTable *> m_tables;
};

// Deletes every row within the cursor's range, filter and link, whole or not at all: false, with
// nothing deleted, when another user holds one of them (that row is then current).
bool DeleteAllRows(TTable &rows);

} // namespace lx::db
