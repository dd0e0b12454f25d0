/*
 * Collects the cursors that a whole delete locks or whose edit it stores, each kept once in the
 * order first given. Run turns them into the transaction's table list, runs the caller's deletes
 * inside a TTransaction and, on failure, refreshes the browsing cursors before passing the error
 * on. The destructor unlocks every collected cursor, so the locks last until the object goes,
 * whether Run succeeded, failed or never ran.
 */
#include "platform/db/wholedelete.h"

#include "platform/db/table.h"
#include "platform/db/transaction.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lx::db {

TWholeDelete::~TWholeDelete()
{
    // Included cursors get UnlockRows as well as locked ones.
    for (TTable *table : m_tables)
        table->UnlockRows();
}

void TWholeDelete::add(TTable &table)
{
    // A cursor added twice stays one entry, so it is unlocked once and keeps its first place in
    // the order.
    if (std::find(m_tables.begin(), m_tables.end(), &table) == m_tables.end())
        m_tables.push_back(&table);
}

bool TWholeDelete::Lock(TTable &rows)
{
    // A failed lock adds nothing, so the destructor never unlocks rows this cursor did not get.
    if (!rows.LockRows())
        return false;
    add(rows);
    return true;
}

bool TWholeDelete::LockCurrent(TTable &row)
{
    if (!row.LockCurrentRow())
        return false;
    add(row);
    return true;
}

void TWholeDelete::Include(TTable &edited)
{
    add(edited);
}

QString TWholeDelete::NothingDeleted()
{
    return u"Er is niets verwijderd."_s;
}

QString TWholeDelete::NothingChanged()
{
    return u"Er is niets gewijzigd."_s;
}

void TWholeDelete::Run(const std::function<void()> &deletes, const QString &nothingDone)
{
    QStringList tableNames;
    for (TTable *table : m_tables) {
        // Two cursors over one table give one name, compared without case: "Pupils" and "PUPILS"
        // yield one entry.
        if (!tableNames.contains(table->TableName(), Qt::CaseInsensitive))
            tableNames << table->TableName();
    }
    const auto showStored = [this] {
        for (TTable *table : m_tables) {
            // A refresh would store an edit still pending, outside the transaction.
            if (table->State() != TDataSetState::Browse)
                continue;
            // A failed refresh is swallowed, so the error rethrown below stays the original one.
            try {
                table->Refresh();
            } catch (const EDBEngineError &) {
                // The failure below says what matters.
            }
        }
    };
    try {
        // The transaction is destroyed, and so rolled back, before either catch runs, so
        // showStored reads the rows as they were before the deletes.
        TTransaction transaction(m_db, tableNames);
        deletes();
        transaction.Commit();
    } catch (const EDBEngineError &e) {
        showStored();
        // The error code and table name are kept; only the message gains a blank line and
        // nothingDone.
        throw EDBEngineError(e.ErrorCode(), e.Message() + u"\n\n"_s + nothingDone, e.TableName());
    } catch (...) {
        showStored();
        throw;
    }
}

bool DeleteAllRows(TTable &rows)
{
    TWholeDelete deletion(rows.Session().Database(rows.DatabaseName()));
    if (!deletion.Lock(rows))
        return false;
    deletion.Run([&rows] {
        // Going back to First before each Delete ends the loop only when the range is empty,
        // wherever Delete leaves the cursor.
        while (!rows.IsEmpty()) {
            rows.First();
            rows.Delete();
        }
    });
    return true;
}

} // namespace lx::db
