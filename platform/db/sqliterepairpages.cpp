#include "platform/db/sqliterepairpages.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

// The layout read here is SQLite's file format version 4: a 100-byte file header on page 1,
// b-tree pages with an 8-byte (leaf) or 12-byte (interior) header, cells holding a payload size,
// a row identity (table trees) and a record, and payloads too long for their page continued on
// overflow pages. Every length and page number read from the file is checked before it is used:
// the file is damaged, so nothing in it is trusted. A file cut off ends in the middle of a page:
// only the bytes the file holds count, never zeros read past its end.
//
// A page is read whole only when its cells, its free blocks and its counted fragments cover every
// byte of its cell content area, as SQLite's integrity check demands of a sound page: a lowered
// cell count leaves cells it no longer names in that area, and those are damage, not free space.

namespace lx::db::sqlite {
namespace {

constexpr unsigned char TableLeaf = 0x0D;
constexpr unsigned char TableInterior = 0x05;
constexpr unsigned char IndexLeaf = 0x0A;
constexpr unsigned char IndexInterior = 0x02;
constexpr int MaxDepth = 64; // far deeper than any tree of a real file
constexpr qint64 NoBound = std::numeric_limits<qint64>::max();

quint32 be16(const uchar *p)
{
    return quint32(p[0]) << 8 | p[1];
}

quint32 be32(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// A varint of one to nine bytes; 0 when it runs past `end`.
int readVarint(const uchar *p, const uchar *end, qint64 &value)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) {
        if (p + i >= end)
            return 0;
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            value = qint64(v);
            return i + 1;
        }
    }
    if (p + 8 >= end)
        return 0;
    v = (v << 8) | p[8];
    value = qint64(v);
    return 9;
}

// One page as far as the file holds it.
struct Page
{
    qint64 number = 0;
    QByteArray bytes;
    qint64 limit = 0; // the bytes that are the file's own and within the page's usable part

    const uchar *data() const { return reinterpret_cast<const uchar *>(bytes.constData()); }
    const uchar *end() const { return data() + limit; }
    bool holds(qint64 offset, qint64 length) const { return offset >= 0 && length >= 0 && offset + length <= limit; }
    int headerOffset() const { return number == 1 ? 100 : 0; }
    int type() const { return asLeaf ? 0x0D : holds(headerOffset(), 1) ? data()[headerOffset()] : -1; }

    // A table leaf whose type byte alone is wrong: its cells say what it is.
    bool asLeaf = false;
};

// The key range (low, high] of row identities that a part of the table's tree held.
struct KeyRange
{
    qint64 low = std::numeric_limits<qint64>::min();
    qint64 high = NoBound;

    bool holds(qint64 key) const { return key > low && key <= high; }
};

// A cell of a table leaf page: where it lies, its row identity and its payload.
struct Cell
{
    qint64 offset = 0;
    qint64 size = 0; // bytes on the page
    qint64 rowId = 0;
    qint64 payloadSize = 0;
    qint64 payloadOffset = 0;
    bool named = true; // by the page's cell pointers, not only found in its bytes
};

// SQLite's order of index keys (BINARY collation): null, numbers, text, blobs.
int compareValues(const QVariant &a, const QVariant &b)
{
    const auto rank = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Double: return 1;
        case QMetaType::QString: return 2;
        case QMetaType::QByteArray: return 3;
        default: return 0;
        }
    };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb || ra == 0)
        return ra - rb;
    if (ra == 1) {
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
            return a.toLongLong() < b.toLongLong() ? -1 : a.toLongLong() > b.toLongLong() ? 1 : 0;
        return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble() ? 1 : 0;
    }
    const QByteArray x = ra == 2 ? a.toString().toUtf8() : a.toByteArray();
    const QByteArray y = rb == 2 ? b.toString().toUtf8() : b.toByteArray();
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    return c != 0 ? c : int(x.size() > y.size()) - int(x.size() < y.size());
}

int compareEntries(const QVariantList &a, const QVariantList &b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (const int c = compareValues(a.at(i), b.at(i)))
            return c;
    }
    return int(a.size() > b.size()) - int(a.size() < b.size());
}

class PageFile
{
public:
    explicit PageFile(const QString &path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return;
        m_size = m_file.size();
        const QByteArray header = m_file.read(100);
        if (header.size() < 100 || std::memcmp(header.constData(), "SQLite format 3", 16) != 0)
            return;
        const auto *h = reinterpret_cast<const uchar *>(header.constData());
        const qint64 pageSize = be16(h + 16) == 1 ? 65536 : be16(h + 16);
        if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
            return;
        m_pageSize = pageSize;
        m_usable = m_pageSize - h[20];
        if (m_usable < 480)
            return;
        const quint32 encoding = be32(h + 56);
        m_encoding = encoding == 2 || encoding == 3 ? int(encoding) : 1;
        m_pages = (m_size + m_pageSize - 1) / m_pageSize; // a page cut off counts, as far as it goes
        m_firstFreeTrunk = be32(h + 32);
        m_freePages = be32(h + 36);
        m_use.assign(size_t(m_pages + 1), Use::None);
        m_provenChains.assign(size_t(m_pages + 1), 0);
        m_bentChains.assign(size_t(m_pages + 1), 0);
        // The page that holds the file's locks once a file passes 1 GiB is never a page of anything.
        const qint64 lockPage = 0x40000000 / m_pageSize + 1;
        if (lockPage <= m_pages)
            m_use[size_t(lockPage)] = Use::Tree;
        settleUsableSize();
    }

    bool valid() const { return m_pages > 0; }

    // The file header's reserved space at the end of every page against the pages themselves:
    // where table leaves read whole only without it, one damaged header byte is all that says
    // it is there, and the pages win.
    void settleUsableSize()
    {
        if (m_usable == m_pageSize)
            return;
        const auto wholeLeaves = [this] {
            Page p;
            std::vector<Cell> cells;
            qint64 whole = 0;
            for (qint64 number = 1, leaves = 0; number <= m_pages && leaves < 64; ++number) {
                bool all = false;
                if (!read(number, p) || p.type() != TableLeaf || !leafCells(p, cells, all) || cells.empty())
                    continue;
                ++leaves;
                whole += all ? 1 : 0;
            }
            return whole;
        };
        const qint64 stated = m_usable;
        const qint64 withReserve = wholeLeaves();
        m_usable = m_pageSize;
        if (wholeLeaves() <= withReserve)
            m_usable = stated;
    }

    // What a page is known to be. A page of a tree or the free list is claimed once, by the
    // first to reach it; an overflow page by every chain that reaches it.
    enum class Use : uchar { None, Tree, Free, FreeLeaf, Overflow, Orphan, OrphanOverflow };

    bool read(qint64 number, Page &page)
    {
        if (number < 1 || number > m_pages)
            return false;
        page.number = number;
        page.asLeaf = m_asLeaf.contains(number);
        page.bytes.resize(m_pageSize);
        if (!m_file.seek((number - 1) * m_pageSize))
            return false;
        const qint64 got = m_file.read(page.bytes.data(), m_pageSize);
        page.limit = std::min(std::max<qint64>(got, 0), m_usable);
        return page.limit > 0;
    }

    bool claim(qint64 number, Use use)
    {
        if (number < 1 || number > m_pages || m_use[size_t(number)] != Use::None)
            return false;
        m_use[size_t(number)] = use;
        return true;
    }

    // Marks the pages of a tree that is not the table's; an index of the table gives `entry`
    // every entry it lists, numbered `index`, and `highest` the highest row identity it lists.
    // True when the whole tree was read.
    bool markTree(qint64 root, const std::function<void(const IndexEntry &)> *entry = nullptr, int index = 0,
                  qint64 *highest = nullptr)
    {
        return markBranch(root, entry, index, highest, 0);
    }

    // The free pages: trunk pages and the pages they list, as far as no tree holds them. The
    // list is whole when it names as many pages as the file header counts, each once.
    void markFree()
    {
        qint64 trunk = m_firstFreeTrunk;
        const qint64 perTrunk = m_usable / 4 - 2;
        qint64 found = 0;
        bool whole = true;
        Page p;
        for (qint64 guard = 0; trunk != 0 && guard < m_pages; ++guard) {
            if (!claim(trunk, Use::Free) || !read(trunk, p) || !p.holds(0, 8))
                return;
            ++found;
            const qint64 listed = be32(p.data() + 4);
            if (listed > perTrunk) {
                whole = false; // no trunk: a link bent onto another page, whose bytes name no free pages
                break;
            }
            for (qint64 i = 0; i < listed; ++i) {
                const bool claimed = p.holds(8 + 4 * i, 4) && claim(be32(p.data() + 8 + 4 * i), Use::FreeLeaf);
                whole = whole && claimed;
                found += claimed ? 1 : 0;
            }
            trunk = be32(p.data());
        }
        m_freeListWhole = whole && trunk == 0 && found == m_freePages;
    }

    // A page a damaged link reached as a page of a tree, which is none: it is left to whatever
    // else names it (the chain of a row, the free list, or the search for pages nobody reached).
    void release(qint64 number)
    {
        if (number > 1 && number <= m_pages && m_use[size_t(number)] == Use::Tree)
            m_use[size_t(number)] = Use::None;
    }

    // The table's tree above its leaves: every leaf page it names, in key order with the key
    // range it holds, and the ranges whose pages could not be read.
    struct Leaf
    {
        qint64 page;
        KeyRange keys;
        bool read = true; // false once the page proved not to be the leaf its parent means
    };
    void walkTable(qint64 number, KeyRange keys, int depth, std::vector<Leaf> &leaves)
    {
        Page p;
        // A page reached twice is a leaf or branch of the tree at one place at most: the part
        // of the tree that names it again is not read.
        if (depth > MaxDepth || !claim(number, Use::Tree) || !read(number, p)) {
            lose(keys);
            return;
        }
        if (p.type() == TableLeaf || readsAsLeaf(p, &keys)) {
            leaves.push_back({number, keys});
            return;
        }
        const int h = p.headerOffset();
        if (p.type() != TableInterior || !p.holds(h, 12)) {
            if (p.type() != TableInterior)
                release(number);
            lose(keys);
            return;
        }
        const qint64 cells = cellCount(p, h + 12);
        qint64 low = keys.low;
        bool whole = cells == be16(p.data() + h + 3);
        qint64 highestKey = 0;
        std::vector<std::pair<qint64, qint64>> used;
        for (qint64 i = 0; i < cells; ++i) {
            const qint64 pointer = h + 12 + 2 * i;
            qint64 key = 0;
            if (!p.holds(pointer, 2)) {
                whole = false;
                break;
            }
            const qint64 offset = be16(p.data() + pointer);
            const int n = p.holds(offset, 5) ? readVarint(p.data() + offset + 4, p.end(), key) : 0;
            if (n == 0) {
                whole = false;
                continue;
            }
            used.emplace_back(offset, 4 + n);
            if (key <= low || key > keys.high) {
                whole = false;
                continue;
            }
            walkTable(be32(p.data() + offset), {low, key}, depth + 1, leaves);
            low = key;
            highestKey = std::max(highestKey, key);
        }
        walkTable(be32(p.data() + h + 8), {low, keys.high}, depth + 1, leaves);
        if (whole && accountedFor(p, h + 12 + 2 * cells, used, nullptr))
            m_keyBound = std::max(m_keyBound, highestKey);
        else
            lose(keys); // rows between the keys that could be read may lie on pages cut off
    }

    // First look at a leaf the tree names: a page that is no table leaf, or holds mostly rows
    // outside the keys its parent gives it, is not that leaf, and is searched later as a page nobody
    // reached. The overflow pages of its rows are marked.
    void checkLeaf(Leaf &leaf)
    {
        Page p;
        std::vector<Cell> cells;
        bool whole = false;
        if (!read(leaf.page, p) || !leafCells(p, cells, whole)) {
            lose(leaf.keys);
            leaf.read = false;
            return;
        }
        // A row or two outside the keys is a number the damage changed, which the proof judges;
        // a page whose rows mostly lie outside them is another page.
        const auto inRange = std::count_if(cells.begin(), cells.end(), [&](const Cell &c) { return leaf.keys.holds(c.rowId); });
        if (inRange == 0 || 2 * size_t(inRange) < cells.size()) {
            lose(leaf.keys);
            leaf.read = false;
            m_use[size_t(leaf.page)] = Use::None;
            return;
        }
        if (!whole || size_t(inRange) < cells.size())
            lose(leaf.keys); // cells the page no longer names were found in its bytes, or not all
        for (const Cell &c : cells)
            markChain(p, c, Use::Overflow);
    }

    // A page whose type byte names no table leaf, while its cells are those of a whole table leaf
    // with row numbers in order (and within `keys` when the tree gives the page keys), is a leaf
    // whose type byte alone is damaged: an interior page never reads so, as its cells start with
    // a child's page number, whose first byte would be a payload size of 0.
    bool readsAsLeaf(Page &p, const KeyRange *keys)
    {
        if (p.type() == TableLeaf)
            return false;
        p.asLeaf = true;
        std::vector<Cell> cells;
        bool whole = false;
        bool leaf = leafCells(p, cells, whole) && whole && !cells.empty();
        for (size_t i = 0; leaf && i < cells.size(); ++i)
            leaf = (i == 0 || cells[i - 1].rowId < cells[i].rowId) && (!keys || keys->holds(cells[i].rowId));
        p.asLeaf = leaf;
        if (leaf)
            m_asLeaf.insert(p.number);
        return leaf;
    }

    // Table leaf pages that no tree, chain or list reached: they may hold rows a damaged page
    // above them no longer names. Their overflow pages are marked, after those of the tree's rows.
    void findOrphans(std::vector<qint64> &orphans)
    {
        Page p;
        std::vector<Cell> cells;
        for (qint64 number = 1; number <= m_pages; ++number) {
            bool whole = false;
            if (m_use[size_t(number)] != Use::None || !read(number, p) || (p.type() != TableLeaf && !readsAsLeaf(p, nullptr))
                || !leafCells(p, cells, whole) || cells.empty())
                continue;
            m_use[size_t(number)] = Use::Orphan;
            orphans.push_back(number);
            for (const Cell &c : cells)
                markChain(p, c, Use::OrphanOverflow);
        }
    }

    // The rows of one table leaf page, of the tree or of no tree.
    void readLeaf(qint64 number, const KeyRange *keys, int columns, const std::function<void(const PageRow &)> &keep,
                  const std::function<void(qint64)> &seen)
    {
        const bool ofTree = keys != nullptr;
        Page p;
        std::vector<Cell> cells;
        bool whole = false;
        if (!read(number, p) || !leafCells(p, cells, whole))
            return;
        for (const Cell &c : cells) {
            // With the free list damaged, a page nobody reached may be a free page holding rows
            // deleted long ago: only rows the tree could not account for are taken from it.
            if (!ofTree && !m_freeListWhole && !inLostRange(c.rowId))
                continue;
            seen(c.rowId);
            QByteArray payload;
            PageRow row;
            row.rowId = c.rowId;
            row.page = number;
            row.ofTree = ofTree;
            row.named = c.named;
            if (keys) {
                row.low = keys->low;
                row.high = keys->high;
            }
            if (!readPayload(p, c.payloadOffset, c.payloadSize, true, ofTree ? Use::Overflow : Use::OrphanOverflow,
                             payload)
                || !decodeRecord(payload, row.values, &row.textUndecodable) || row.values.size() > columns) {
                if (c.rowId <= m_keyBound)
                    m_highest = std::max(m_highest, c.rowId);
                continue;
            }
            if (!keys || keys->holds(c.rowId) || c.rowId <= m_keyBound)
                m_highest = std::max(m_highest, c.rowId);
            keep(row);
        }
    }

    bool anyLost() const { return !m_lost.empty(); }
    const std::vector<KeyRange> &lost() const { return m_lost; }
    qint64 highest() const { return m_highest; }
    void raiseHighest(qint64 id) { m_highest = std::max(m_highest, id); }

    // Sorted and merged where they overlap (a page and its parent may both be lost).
    void sortLost()
    {
        std::sort(m_lost.begin(), m_lost.end(), [](const KeyRange &a, const KeyRange &b) { return a.low < b.low; });
        std::vector<KeyRange> merged;
        for (const KeyRange &r : m_lost) {
            if (!merged.empty() && r.low <= merged.back().high)
                merged.back().high = std::max(merged.back().high, r.high);
            else
                merged.push_back(r);
        }
        m_lost = std::move(merged);
    }

    // The kind of tree at `number` and the values of the first `rows` rows (or index entries)
    // of its leftmost leaf. Pages of the free list are not read.
    TreeTop lookAtTree(qint64 number, int rows)
    {
        TreeTop top;
        top.page = number;
        Page p;
        if (!read(number, p))
            return top;
        const int rootType = p.type();
        if (rootType == TableLeaf || rootType == TableInterior)
            top.kind = TreeTop::Kind::Table;
        else if (rootType == IndexLeaf || rootType == IndexInterior)
            top.kind = TreeTop::Kind::Index;
        else
            return top;
        for (int depth = 0; p.type() == TableInterior || p.type() == IndexInterior; ++depth) {
            const int h = p.headerOffset();
            if (depth > MaxDepth || !p.holds(h, 12))
                return top;
            const qint64 child = be16(p.data() + h + 3) > 0 && p.holds(be16(p.data() + h + 12), 4)
                                     ? be32(p.data() + be16(p.data() + h + 12))
                                     : be32(p.data() + h + 8);
            if (m_use[size_t(std::clamp<qint64>(child, 0, m_pages))] == Use::Free || !read(child, p))
                return top;
        }
        const int h = p.headerOffset();
        if (p.type() == TableLeaf) {
            std::vector<Cell> cells;
            bool whole = false;
            leafCells(p, cells, whole);
            for (const Cell &c : cells) {
                QByteArray payload;
                QVariantList values;
                bool undecodable = false;
                if (int(top.rows.size()) < rows
                    && readPayload(p, c.payloadOffset, c.payloadSize, true, Use::Tree, payload)
                    && decodeRecord(payload, values, &undecodable) && !undecodable)
                    top.rows.push_back(values);
            }
        } else if (p.type() == IndexLeaf && p.holds(h, 8)) {
            const qint64 cells = be16(p.data() + h + 3);
            for (qint64 i = 0; i < cells && int(top.rows.size()) < rows && p.holds(h + 8 + 2 * i, 2); ++i) {
                const qint64 offset = be16(p.data() + h + 8 + 2 * i);
                qint64 size = 0;
                const int n = p.holds(offset, 1) ? readVarint(p.data() + offset, p.end(), size) : 0;
                QByteArray payload;
                QVariantList values;
                bool undecodable = false;
                if (n > 0 && size > 0 && readPayload(p, offset + n, size, false, Use::Tree, payload)
                    && decodeRecord(payload, values, &undecodable) && !undecodable)
                    top.rows.push_back(values);
            }
        }
        return top;
    }

    // Gives `each` every page at the top of a tree, until it returns false: a page of a tree
    // that no interior page names, apart from the schema's page 1 and the pages of the free list.
    void findTops(int rows, const std::function<bool(const TreeTop &)> &each)
    {
        markFree();
        std::vector<bool> named(size_t(m_pages + 1), false);
        std::vector<qint64> trees;
        Page p;
        for (qint64 number = 2; number <= m_pages; ++number) {
            if (m_use[size_t(number)] != Use::None || !read(number, p))
                continue;
            const int type = p.type();
            if (type != TableLeaf && type != TableInterior && type != IndexLeaf && type != IndexInterior)
                continue;
            trees.push_back(number);
            if ((type != TableInterior && type != IndexInterior) || !p.holds(0, 12))
                continue;
            const qint64 cells = be16(p.data() + 3);
            for (qint64 i = 0; i < cells && p.holds(12 + 2 * i, 2); ++i) {
                const qint64 offset = be16(p.data() + 12 + 2 * i);
                if (p.holds(offset, 4) && be32(p.data() + offset) <= quint32(m_pages))
                    named[be32(p.data() + offset)] = true;
            }
            if (be32(p.data() + 8) <= quint32(m_pages))
                named[be32(p.data() + 8)] = true;
        }
        for (qint64 number : trees) {
            if (!named[size_t(number)] && !each(lookAtTree(number, rows)))
                return;
        }
    }

private:
    qint64 localSize(qint64 size, bool tableLeaf) const
    {
        const qint64 maxLocal = tableLeaf ? m_usable - 35 : (m_usable - 12) * 64 / 255 - 23;
        if (size <= maxLocal)
            return size;
        const qint64 minLocal = (m_usable - 12) * 32 / 255 - 23;
        const qint64 k = minLocal + (size - minLocal) % (m_usable - 4);
        return k <= maxLocal ? k : minLocal;
    }

    qint64 overflowPages(qint64 size, qint64 local) const { return (size - local + m_usable - 5) / (m_usable - 4); }

    // A table leaf cell at `offset`, lying before `end`.
    bool tableLeafCell(const Page &p, qint64 offset, qint64 end, Cell &c) const
    {
        if (offset < 0 || offset >= end)
            return false;
        const uchar *stop = p.data() + end;
        const int n = readVarint(p.data() + offset, stop, c.payloadSize);
        const int m = n == 0 ? 0 : readVarint(p.data() + offset + n, stop, c.rowId);
        if (m == 0 || c.payloadSize < 1 || c.payloadSize > 1'000'000'000)
            return false;
        const qint64 local = localSize(c.payloadSize, true);
        c.offset = offset;
        c.payloadOffset = offset + n + m;
        c.size = std::max<qint64>(n + m + local + (local < c.payloadSize ? 4 : 0), 4);
        return offset + c.size <= end;
    }

    // The number of cells a page names. Where its count reaches past the start of its cell
    // content, or that start lies past the page, one of the two is damaged; the array of cell
    // pointers then ends where the first cell it names starts, and a raised count reads no cells
    // out of the cells' own bytes.
    qint64 cellCount(const Page &p, qint64 pointers) const
    {
        const int h = p.headerOffset();
        const qint64 stated = be16(p.data() + h + 3);
        const qint64 content = be16(p.data() + h + 5) == 0 ? 65536 : be16(p.data() + h + 5);
        if (pointers + 2 * stated <= content && content <= m_usable)
            return stated;
        qint64 count = 0;
        for (qint64 lowest = p.limit; count < stated && pointers + 2 * (count + 1) <= lowest && p.holds(pointers + 2 * count, 2);
             ++count) {
            const qint64 offset = be16(p.data() + pointers + 2 * count);
            if (offset >= pointers + 2 * (count + 1))
                lowest = std::min(lowest, offset);
        }
        return count;
    }

    // The cells of a table leaf page: those it names and, when its bytes hold more, those that
    // fill the rest of its cell content area one after the other. `whole` when the cells it
    // names account for every byte. False when the page is no table leaf.
    bool leafCells(const Page &p, std::vector<Cell> &cells, bool &whole) const
    {
        cells.clear();
        const int h = p.headerOffset();
        if (p.type() != TableLeaf || !p.holds(h, 8))
            return false;
        const qint64 pointers = h + 8;
        const qint64 count = cellCount(p, pointers);
        whole = count == be16(p.data() + h + 3);
        std::vector<std::pair<qint64, qint64>> used;
        for (qint64 i = 0; i < count; ++i) {
            if (!p.holds(pointers + 2 * i, 2)) {
                whole = false;
                break;
            }
            Cell c;
            if (!tableLeafCell(p, be16(p.data() + pointers + 2 * i), p.limit, c) || c.offset < pointers + 2 * count) {
                whole = false;
                continue;
            }
            cells.push_back(c);
            used.emplace_back(c.offset, c.size);
        }
        std::vector<std::pair<qint64, qint64>> gaps;
        if (accountedFor(p, pointers + 2 * count, used, &gaps))
            return true;
        whole = false;
        // Cells lie one after the other in the content area: a gap they fill exactly held cells
        // the page no longer names.
        for (const auto &[from, to] : gaps) {
            std::vector<Cell> found;
            qint64 at = from;
            Cell c;
            while (to - at >= 4 && tableLeafCell(p, at, to, c)) {
                c.named = false;
                found.push_back(c);
                at += c.size;
            }
            if (to - at < 4)
                cells.insert(cells.end(), found.begin(), found.end());
        }
        return true;
    }

    // True when the cells (offset, size), the free blocks and the fragments the header counts
    // cover the page's cell content area exactly, without overlap. `gaps` gets the stretches of
    // four bytes or more that nothing covers.
    bool accountedFor(const Page &p, qint64 pointersEnd, std::vector<std::pair<qint64, qint64>> used,
                      std::vector<std::pair<qint64, qint64>> *gaps) const
    {
        const int h = p.headerOffset();
        qint64 content = be16(p.data() + h + 5);
        if (content == 0)
            content = 65536;
        const qint64 end = m_usable;
        bool sound = p.limit == end && pointersEnd <= content && content <= end;
        if (content < pointersEnd || content > end)
            content = std::clamp<qint64>(pointersEnd, 0, end);
        qint64 block = be16(p.data() + h + 1);
        for (int guard = 0; block != 0 && guard < 20000; ++guard) {
            if (block < content || !p.holds(block, 4)) {
                sound = false;
                break;
            }
            const qint64 size = be16(p.data() + block + 2);
            const qint64 next = be16(p.data() + block);
            if (size < 4 || block + size > end || (next != 0 && next <= block + size))
                sound = false;
            used.emplace_back(block, size);
            block = next;
        }
        std::sort(used.begin(), used.end());
        qint64 at = content;
        qint64 fragments = 0;
        const auto gap = [&](qint64 from, qint64 to) {
            if (to - from >= 4 && gaps)
                gaps->emplace_back(from, to);
            fragments += to - from;
        };
        for (const auto &[offset, size] : used) {
            if (offset < at) {
                sound = false; // two things claim the same bytes
                at = std::max(at, offset + size);
                continue;
            }
            gap(at, offset);
            at = offset + size;
        }
        if (at > end)
            sound = false;
        else
            gap(at, std::min(end, p.limit));
        return sound && fragments == p.data()[h + 7];
    }

    // Follows a row's overflow chain as far as its record needs, marking each page reached.
    // A chain is the row's own by its length when it reaches as many pages as its record needs;
    // every page of such a chain counts it, so that a page two such chains reach is no one's.
    // The last page's link, which the engine never follows, is 0 unless damaged: a chain whose
    // last link is bent counts apart, and gives way on a page that a chain ending right reaches
    // as well (the bent one may have been led onto it). The record's own header, which says how
    // long its values are, proves the length the cell gives. A chain never goes onto a page of a
    // tree or a table page nobody reached, nor, for a row of such a page, onto a page of a chain
    // of the tree's rows. A page the free list names as well (as a free page or a trunk) is the
    // row's when the whole chain is: the engine only ever frees a chain whole.
    void markChain(const Page &leaf, const Cell &c, Use use)
    {
        const qint64 local = localSize(c.payloadSize, true);
        if (local == c.payloadSize || !leaf.holds(c.payloadOffset + local, 4))
            return;
        const qint64 needed = overflowPages(c.payloadSize, local);
        qint64 next = be32(leaf.data() + c.payloadOffset + local);
        std::vector<qint64> reached;
        std::vector<std::pair<qint64, Use>> wereFree;
        Page p;
        for (qint64 i = 0; i < needed; ++i) {
            if (next < 1 || next > m_pages)
                break;
            const Use was = m_use[size_t(next)];
            const bool free = was == Use::FreeLeaf || was == Use::Free;
            if ((was != Use::None && was != use && !free) || !read(next, p) || !p.holds(0, 4))
                break;
            reached.push_back(next);
            if (free)
                wereFree.emplace_back(next, was);
            m_use[size_t(next)] = use;
            next = be32(p.data());
        }
        if (qint64(reached.size()) != needed) {
            for (const auto &[page, was] : wereFree)
                m_use[size_t(page)] = was;
            return;
        }
        if (!wereFree.empty())
            m_freeListWhole = false; // it names a page of a row: free pages may be named wrong as well
        std::vector<uchar> &counts = next == 0 ? m_provenChains : m_bentChains;
        for (qint64 page : reached) {
            uchar &chains = counts[size_t(page)];
            if (chains < 255)
                ++chains;
        }
    }

    // Whether the chain of pages `pages`, ending in the link `last`, is the row's own alone.
    bool ownChain(const std::vector<qint64> &pages, qint64 last) const
    {
        return std::all_of(pages.begin(), pages.end(), [&](qint64 page) {
            return last == 0 ? m_provenChains[size_t(page)] == 1
                             : m_provenChains[size_t(page)] == 0 && m_bentChains[size_t(page)] == 1;
        });
    }

    using EntryFn = std::function<void(const IndexEntry &)>;

    bool markBranch(qint64 number, const EntryFn *entry, int index, qint64 *highest, int depth)
    {
        Page p;
        if (depth > MaxDepth || !claim(number, Use::Tree) || !read(number, p))
            return false;
        const int type = p.type();
        const int h = p.headerOffset();
        const bool interior = type == TableInterior || type == IndexInterior;
        const bool isIndex = type == IndexLeaf || type == IndexInterior;
        if (!(interior || type == TableLeaf || type == IndexLeaf)) {
            release(number);
            return false;
        }
        if (!p.holds(h, interior ? 12 : 8))
            return false;
        if (!interior && !entry)
            return true;
        bool whole = true;     // the branch below this page
        const qint64 pointers = h + (interior ? 12 : 8);
        const qint64 cells = cellCount(p, pointers);
        bool pageWhole = cells == be16(p.data() + h + 3); // this page's own entries
        std::vector<std::pair<qint64, qint64>> used;
        std::vector<IndexEntry> entries;
        for (qint64 i = 0; i < cells; ++i) {
            if (!p.holds(pointers + 2 * i, 2))
                return false;
            const qint64 offset = be16(p.data() + pointers + 2 * i);
            if (interior) {
                if (!p.holds(offset, 4))
                    return false;
                whole = markBranch(be32(p.data() + offset), entry, index, highest, depth + 1) && whole;
            }
            if (!entry)
                continue;
            qint64 size = 0;
            IndexEntry e;
            if (isIndex && readEntry(p, offset + (interior ? 4 : 0), e, size)) {
                e.index = index;
                if (highest)
                    *highest = std::max(*highest, e.rowId);
                entries.push_back(std::move(e));
            } else {
                pageWhole = false;
            }
            used.emplace_back(offset, std::max<qint64>(size, 4));
        }
        if (interior)
            whole = markBranch(be32(p.data() + h + 8), entry, index, highest, depth + 1) && whole;
        if (!entry)
            return whole;
        pageWhole = pageWhole && accountedFor(p, pointers + 2 * cells, used, nullptr);
        // An entry whose bytes changed mostly stands out of the order of its page.
        for (size_t i = 1; pageWhole && i < entries.size(); ++i) {
            const int c = compareEntries(entries[i - 1].values, entries[i].values);
            pageWhole = c < 0 || (c == 0 && entries[i - 1].rowId < entries[i].rowId);
        }
        for (IndexEntry &e : entries) {
            e.sound = pageWhole;
            (*entry)(e);
        }
        return whole && pageWhole;
    }

    // An index entry: its values and the row identity it ends with; `cellSize` the bytes the
    // entry takes on its page.
    bool readEntry(const Page &p, qint64 offset, IndexEntry &e, qint64 &cellSize)
    {
        qint64 size = 0;
        const int n = p.holds(offset, 1) ? readVarint(p.data() + offset, p.end(), size) : 0;
        QByteArray payload;
        bool undecodable = false;
        if (n == 0 || size < 1 || !readPayload(p, offset + n, size, false, Use::Tree, payload)
            || !decodeRecord(payload, e.values, &undecodable) || undecodable || e.values.isEmpty()
            || e.values.last().typeId() != QMetaType::LongLong)
            return false;
        const qint64 local = localSize(size, false);
        cellSize = (p.type() == IndexInterior ? 4 : 0) + n + local + (local < size ? 4 : 0);
        e.rowId = e.values.takeLast().toLongLong();
        return true;
    }

    void lose(const KeyRange &keys)
    {
        if (!m_lost.empty() && m_lost.back().high == keys.low)
            m_lost.back().high = keys.high; // the leaves come in key order: one range for a run
        else
            m_lost.push_back(keys);
    }

    bool inLostRange(qint64 rowId) const
    {
        const auto after = std::upper_bound(m_lost.begin(), m_lost.end(), rowId,
                                            [](qint64 id, const KeyRange &r) { return id <= r.low; });
        return after != m_lost.begin() && rowId <= std::prev(after)->high;
    }

    // A cell's payload: the part on its page and the rest from its overflow chain. A row's chain
    // (`use` Overflow or OrphanOverflow) is read only when it is the row's own by its length and
    // no other such chain reaches its pages; an index entry's chain (`use` Tree) is claimed as a
    // page of its tree.
    bool readPayload(const Page &p, qint64 offset, qint64 size, bool tableLeaf, Use use, QByteArray &payload)
    {
        if (size > 1'000'000'000)
            return false;
        const qint64 local = localSize(size, tableLeaf);
        if (!p.holds(offset, local))
            return false;
        payload = QByteArray(reinterpret_cast<const char *>(p.data() + offset), local);
        if (local == size)
            return true;
        if (!p.holds(offset + local, 4))
            return false;
        qint64 next = be32(p.data() + offset + local);
        Page overflow;
        std::vector<qint64> pages;
        while (payload.size() < size) {
            const qint64 take = std::min<qint64>(size - payload.size(), m_usable - 4);
            if (next < 1 || next > m_pages)
                return false;
            if (use == Use::Tree ? !claim(next, Use::Tree) : m_use[size_t(next)] != use)
                return false;
            if (!read(next, overflow) || !overflow.holds(0, 4 + take))
                return false;
            pages.push_back(next);
            payload.append(reinterpret_cast<const char *>(overflow.data() + 4), take);
            next = be32(overflow.data());
        }
        return use == Use::Tree || ownChain(pages, next);
    }

    // `undecodable` learns whether a text value's bytes are no text in the file's encoding.
    bool decodeRecord(const QByteArray &record, QVariantList &values, bool *undecodable) const
    {
        const auto *start = reinterpret_cast<const uchar *>(record.constData());
        const uchar *end = start + record.size();
        qint64 headerSize = 0;
        const int n = readVarint(start, end, headerSize);
        if (n == 0 || headerSize < n || headerSize > record.size())
            return false;
        const uchar *type = start + n;
        const uchar *headerEnd = start + headerSize;
        const uchar *body = headerEnd;
        while (type < headerEnd) {
            qint64 serial = 0;
            const int k = readVarint(type, headerEnd, serial);
            if (k == 0 || serial < 0 || serial == 10 || serial == 11)
                return false;
            type += k;
            static constexpr int intSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
            const qint64 length = serial < 10 ? intSizes[serial] : (serial - 12 - (serial & 1)) / 2;
            if (length < 0 || length > end - body)
                return false;
            if (serial == 0) {
                values << QVariant();
            } else if (serial <= 6) {
                qint64 v = (body[0] & 0x80) ? -1 : 0; // sign-extended big-endian
                for (qint64 i = 0; i < length; ++i)
                    v = qint64(quint64(v) << 8 | body[i]);
                values << QVariant(v);
            } else if (serial == 7) {
                quint64 bits = 0;
                for (int i = 0; i < 8; ++i)
                    bits = bits << 8 | body[i];
                double d = 0;
                std::memcpy(&d, &bits, sizeof d);
                values << QVariant(d);
            } else if (serial == 8 || serial == 9) {
                values << QVariant(qint64(serial - 8));
            } else if (serial & 1) {
                values << QVariant(text(body, length, undecodable));
            } else {
                values << QVariant(QByteArray(reinterpret_cast<const char *>(body), length));
            }
            body += length;
        }
        return body == end;
    }

    QString text(const uchar *bytes, qint64 length, bool *undecodable) const
    {
        const auto *chars = reinterpret_cast<const char *>(bytes);
        QStringDecoder decoder(m_encoding == 1   ? QStringDecoder::Utf8
                               : m_encoding == 2 ? QStringDecoder::Utf16LE
                                                 : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString decoded = decoder.decode(QByteArrayView(chars, length));
        if (decoder.hasError())
            *undecodable = true;
        return decoded;
    }

    QFile m_file;
    qint64 m_size = 0;
    qint64 m_pageSize = 0;
    qint64 m_usable = 0;
    qint64 m_pages = 0;
    qint64 m_firstFreeTrunk = 0;
    qint64 m_freePages = 0; // as the file header counts them
    bool m_freeListWhole = false;
    int m_encoding = 1;
    std::vector<Use> m_use;             // one byte per page
    std::vector<uchar> m_provenChains;  // per page: the chains as long as their rows need that reach it
    std::vector<uchar> m_bentChains;    // of those, the ones whose last link is not 0
    std::vector<KeyRange> m_lost;
    std::set<qint64> m_asLeaf; // table leaves whose type byte alone is wrong
    qint64 m_keyBound = 0; // the highest key of a whole interior page of the table's tree
    qint64 m_highest = 0;
};

} // namespace

PageScan scanTablePages(const QString &path, const TableTrees &trees, int columns,
                        const std::function<void(const PageRow &)> &keep, const std::function<void(qint64)> &seen,
                        const std::function<void(const IndexEntry &)> &entry)
{
    PageScan scan;
    PageFile file(path);
    if (!file.valid())
        return scan;
    scan.readable = true;
    file.markTree(1);
    for (qint64 root : trees.others)
        file.markTree(root);
    std::vector<PageFile::Leaf> leaves;
    file.walkTable(trees.table, KeyRange{}, 0, leaves);
    file.markFree();
    for (PageFile::Leaf &leaf : leaves)
        file.checkLeaf(leaf);
    file.sortLost();
    // An index counts rows only where the table's own tree could not: entries it lists beside
    // a tree read whole are no rows of their own.
    bool indexWhole = false;
    int index = 0;
    for (const IndexTree &tree : trees.fullIndexes) {
        qint64 listed = 0;
        const bool whole = file.markTree(tree.root, &entry, index++, &listed);
        scan.indexesWhole.push_back(whole);
        if (whole) {
            indexWhole = true;
            if (file.anyLost())
                file.raiseHighest(listed);
        }
    }
    for (const IndexTree &tree : trees.partialIndexes)
        scan.indexesWhole.push_back(file.markTree(tree.root, &entry, index++));
    std::vector<qint64> orphans;
    file.findOrphans(orphans);
    for (const PageFile::Leaf &leaf : leaves) {
        if (leaf.read)
            file.readLeaf(leaf.page, &leaf.keys, columns, keep, seen);
    }
    for (qint64 page : orphans)
        file.readLeaf(page, nullptr, columns, keep, seen);
    scan.complete = indexWhole || !file.anyLost();
    scan.highestRowId = file.highest();
    for (const KeyRange &keys : file.lost())
        scan.lostKeys.push_back({keys.low, keys.high});
    return scan;
}

} // namespace lx::db::sqlite

namespace lx::db::sqlite {

TreeTop lookAtTree(const QString &path, qint64 page, int rows)
{
    PageFile file(path);
    if (!file.valid())
        return {};
    file.markFree();
    return file.lookAtTree(page, rows);
}

void findTreeTops(const QString &path, int rows, const std::function<bool(const TreeTop &)> &each)
{
    PageFile file(path);
    if (file.valid())
        file.findTops(rows, each);
}

} // namespace lx::db::sqlite
