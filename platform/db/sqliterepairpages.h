#pragma once

// Internal to the repair of a local table: rows read straight from the leaf pages of its file, as
// SQLite's own recovery reads them. A row on an intact leaf page is found this way even when a
// page above it in the table's tree is damaged, so the engine itself can no longer reach it.

#include <QString>
#include <QVariantList>

#include <vector>

namespace lx::db::sqlite {

struct PageRow
{
    qint64 rowId = 0;
    // The record's values as stored (integer, real, text, blob or null), in column order; fewer
    // than the table's columns when columns were added after the row was written.
    QVariantList values;
};

struct PageScan
{
    bool readable = false;     // the file header was there to say how the pages are laid out
    std::vector<PageRow> rows; // in page order; a row identity may come twice from a stale page
    qint64 highestRowId = 0;   // of the rows found
};

// Every row on the table leaf pages of the file at `path` that belong to no other tree: the
// trees of `otherRoots` (the schema table's page 1 is always one of them) and the free pages are
// left out. A record with more than `columns` values is no row of the table and is skipped.
PageScan scanLeafPages(const QString &path, const std::vector<qint64> &otherRoots, int columns);

} // namespace lx::db::sqlite
