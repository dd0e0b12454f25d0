#include "tests/fuzz/fuzzsupport.h"

#include "platform/db/sqliterepairpages.h"

#include <algorithm>

// A damaged table file as the repair walks its pages: nothing in it is trusted, every row found
// has at most the table's columns, and the highest row identity is that of a row found.
LX_FUZZ_TARGET(tablepages)
{
    const QString folder = lx::fuzz::writeInputFile(QStringLiteral("items.dat"), data, size);
    if (folder.isEmpty())
        return 0;
    constexpr int columns = 4;
    const lx::db::sqlite::PageScan scan =
        lx::db::sqlite::scanLeafPages(folder + QStringLiteral("/items.dat"), {3}, columns);
    qint64 highest = 0;
    for (const lx::db::sqlite::PageRow &row : scan.rows) {
        lx::fuzz::check(row.values.size() <= columns, "tablepages: a row with more values than the table has columns");
        highest = std::max(highest, row.rowId);
    }
    lx::fuzz::check(scan.highestRowId == highest, "tablepages: the highest row identity is of no row found");
    lx::fuzz::check(scan.readable || scan.rows.empty(), "tablepages: rows from a file without a header");
    return 0;
}
