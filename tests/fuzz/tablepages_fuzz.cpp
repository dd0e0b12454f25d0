#include "tests/fuzz/fuzzsupport.h"

#include "platform/db/sqliterepairpages.h"

#include <algorithm>

// A damaged table file as the repair walks its pages: nothing in it is trusted, every row kept
// has at most the table's columns and was seen, the highest row identity is that of a row
// seen, and index entries are of the index asked for.
LX_FUZZ_TARGET(tablepages)
{
    const QString folder = lx::fuzz::writeInputFile(QStringLiteral("items.dat"), data, size);
    if (folder.isEmpty())
        return 0;
    constexpr int columns = 4;
    lx::db::sqlite::TableTrees trees;
    trees.table = 2;
    trees.fullIndexes = {{4, QStringLiteral("items#")}};
    trees.others = {3};
    qint64 highestKept = 0;
    bool anySeen = false;
    qint64 lastSeen = 0;
    bool rowSeenFirst = true;
    const lx::db::sqlite::PageScan scan = lx::db::sqlite::scanTablePages(
        folder + QStringLiteral("/items.dat"), trees, columns,
        [&](const lx::db::sqlite::PageRow &row) {
            lx::fuzz::check(row.values.size() <= columns, "tablepages: a row with more values than the table has columns");
            rowSeenFirst = rowSeenFirst && lastSeen == row.rowId;
            highestKept = std::max(highestKept, row.rowId);
        },
        [&](qint64 id) {
            lastSeen = id;
            anySeen = true;
        },
        [&](const lx::db::sqlite::IndexEntry &entry) {
            lx::fuzz::check(entry.index == 0, "tablepages: an entry of an index not asked for");
        });
    lx::fuzz::check(rowSeenFirst, "tablepages: a row kept whose identity was not seen");
    lx::fuzz::check(highestKept <= scan.highestRowId, "tablepages: a row kept above the highest row identity");
    lx::fuzz::check(scan.readable || !anySeen, "tablepages: rows from a file without a header");
    return 0;
}
