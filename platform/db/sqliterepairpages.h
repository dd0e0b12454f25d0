#pragma once

// Internal to the repair of a local table: rows read straight from the pages of its file, as
// SQLite's own recovery reads them. The table's tree is walked from its root; after the walk
// every page of the file is a page of a tree, of an overflow chain or of the free list, and a
// table page nobody reached is searched for the table's rows. Pages are read one at a time, so
// the memory used does not grow with the table.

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
    // Where it was found, as the evidence of its number: its leaf page, whether the table's tree
    // names that page (then `low` < rowId <= `high` holds, the keys its parent gives the page),
    // and whether the page's own cell pointers name the row, so that its place among the page's
    // rows tells whether its number is in order.
    qint64 page = 0;
    bool ofTree = false;
    bool named = true;
    qint64 low = 0;
    qint64 high = 0;
    bool textUndecodable = false; // a text value whose bytes are no text in the file's encoding
};

// An entry of one of the table's indexes: the values it lists for the row `rowId`.
struct IndexEntry
{
    int index = 0;       // the position of its tree among TableTrees' full, then partial indexes
    qint64 rowId = 0;
    QVariantList values; // the indexed values, without the row identity that ends the entry
    bool sound = false;  // its page is read whole and its entries are in the index's order
};

// The root page of a tree and its name in the schema.
struct IndexTree
{
    qint64 root = 0;
    QString name;
};

// Where the file's trees start (root page numbers, as the schema lists them).
struct TableTrees
{
    qint64 table = 0;
    std::vector<IndexTree> fullIndexes;    // the table's indexes that list every row
    std::vector<IndexTree> partialIndexes; // those with a WHERE, which list only some
    std::vector<qint64> others;            // every other tree of the file; page 1 is always one
};

// A tree as its top page shows it: a table's or an index's, with the values of the first rows of
// its leftmost leaf (of an index: the entries, each ending with its row's identity).
struct TreeTop
{
    enum class Kind { None, Table, Index };
    qint64 page = 0;
    Kind kind = Kind::None;
    std::vector<QVariantList> rows;
};

// The tree at `page`, with at most `rows` of its rows.
TreeTop lookAtTree(const QString &path, qint64 page, int rows);

// Gives `each` every tree of the file whose top page no interior page names, apart from the
// schema's (page 1) and pages of the free list: the trees a damaged schema may no longer find.
// One at a time, so the memory used does not grow with the file; `each` returns false when it
// needs no more.
void findTreeTops(const QString &path, int rows, const std::function<bool(const TreeTop &)> &each);

struct PageScan
{
    bool readable = false; // the file header was there to say how the pages are laid out
    // Every row of the table was seen, kept or not: each page of its tree was reached once and
    // every cell it holds was read, or a whole index listing every row lay in the file.
    bool complete = false;
    // The highest row identity the table is known to have given: of a row read whole, of a row
    // whose number keys of the tree above it bound, or listed by a whole index. A number read
    // from a row that could not be read, past every key of the tree, proves nothing.
    qint64 highestRowId = 0;
    // The key ranges (low, high] of the parts of the tree that could not be read, in order and
    // apart; the lowest and highest possible numbers stand for no bound.
    std::vector<std::pair<qint64, qint64>> lostKeys;
    // Per index, numbered as IndexEntry::index: every page of its tree was reached once and read whole.
    std::vector<bool> indexesWhole;
};

// Gives `keep` every row of the table whose record lies whole in the file: on a leaf page of its
// tree, or on a table leaf page no tree reached (while the free list is damaged, such a page may
// be a free page of deleted rows: only rows of parts of the tree that could not be read are taken
// from it then). A row is not given when its record or overflow
// chain reaches past the file's end or onto a page of a tree or the free list, when its chain is
// not as long as its record needs, when another chain as long as its own row needs reaches one
// of its pages, or when it has more than `columns` values. Rows of the tree come before rows of
// pages no tree reached; the same row identity may come twice. Gives `seen` the identity of every
// row found on a table leaf page, kept or not, before the row itself; more than once when found
// more than once. Gives `entry` every entry of the table's indexes that could be read. What
// the rows are worth is not judged here: `keep` gets what the pages hold.
PageScan scanTablePages(const QString &path, const TableTrees &trees, int columns,
                        const std::function<void(const PageRow &)> &keep, const std::function<void(qint64)> &seen,
                        const std::function<void(const IndexEntry &)> &entry);

} // namespace lx::db::sqlite
