#pragma once

// Internal to the repair of a local table: rows read straight from the pages of its file, as
// SQLite's own recovery reads them. The table's tree is walked from its root; a leaf page that a
// damaged page above it cuts off from that tree is still found among the file's pages. Pages are
// read one at a time, so the memory used does not grow with the table.

#include <QString>
#include <QVariantList>

#include <functional>
#include <utility>
#include <vector>

namespace lx::db::sqlite {

struct PageRow
{
    qint64 rowId = 0;
    // The record's values as stored (integer, real, text, blob or null), in column order; fewer
    // than the table's columns when columns were added after the row was written.
    QVariantList values;
};

// Where the file's trees start (root page numbers, as the schema lists them).
struct TableTrees
{
    qint64 table = 0;
    std::vector<qint64> fullIndexes;    // the table's indexes that list every row
    std::vector<qint64> partialIndexes; // those with a WHERE, which list only some
    std::vector<qint64> others;         // every other tree of the file; page 1 is always one
};

struct PageScan
{
    bool readable = false; // the file header was there to say how the pages are laid out
    // Every row of the table was seen, kept or not: its whole tree, or a whole index listing
    // every row, lay in the file.
    bool complete = false;
    qint64 highestRowId = 0; // of the rows seen
    // The key ranges (low, high] of the parts of the tree that could not be read, in order and
    // apart; the lowest and highest possible numbers stand for no bound.
    std::vector<std::pair<qint64, qint64>> lostKeys;
};

// Gives `keep` every row of the table whose record lies whole in the file: on a leaf page of its
// tree, or on a leaf page of no tree holding row identities that a damaged part of the tree
// would have held. A row is not given when its record or overflow chain reaches past the file's
// end or onto a page of a tree, the free list or another row, or when it has more than `columns`
// values. A row of the tree comes before a row of a page cut off from it; the same row identity
// may come twice. Gives `seen` the identity of every row found, kept or not, on the table's pages
// and in its indexes, more than once when found more than once.
PageScan scanTablePages(const QString &path, const TableTrees &trees, int columns,
                        const std::function<void(const PageRow &)> &keep, const std::function<void(qint64)> &seen);

} // namespace lx::db::sqlite
