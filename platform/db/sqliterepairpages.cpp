#include "platform/db/sqliterepairpages.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>

// The layout read here is SQLite's file format version 4: a 100-byte file header on page 1,
// b-tree pages with an 8-byte (leaf) or 12-byte (interior) header, cells holding a payload size,
// a row identity (table trees) and a record, and payloads too long for their page continued on
// overflow pages. Every length and page number read from the file is checked before it is used:
// the file is damaged, so nothing in it is trusted. A file cut off ends in the middle of a page:
// only the bytes the file holds count, never zeros read past its end.

namespace lx::db::sqlite {
namespace {

constexpr unsigned char TableLeaf = 0x0D;
constexpr unsigned char TableInterior = 0x05;
constexpr unsigned char IndexLeaf = 0x0A;
constexpr unsigned char IndexInterior = 0x02;
constexpr int MaxDepth = 64; // far deeper than any tree of a real file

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
    int type() const { return holds(headerOffset(), 1) ? data()[headerOffset()] : -1; }
};

// The key range (low, high] of row identities that a part of the table's tree held.
struct KeyRange
{
    qint64 low = std::numeric_limits<qint64>::min();
    qint64 high = std::numeric_limits<qint64>::max();
};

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
        m_use.assign(size_t(m_pages + 1), Use::None);
    }

    bool valid() const { return m_pages > 0; }

    // What a page is known to be; a page is claimed once, by the first tree, list or row to
    // reach it.
    enum class Use : uchar { None, Tree, Free, Overflow };

    bool read(qint64 number, Page &page)
    {
        if (number < 1 || number > m_pages)
            return false;
        page.number = number;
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

    // Marks the pages of a tree that is not the table's; an index of the table gives `seen`
    // the row identity of every entry. True when the whole tree was read.
    bool markTree(qint64 root, const std::function<void(qint64)> *seen)
    {
        return markBranch(root, seen, 0);
    }

    // The free pages: trunk pages and the pages they list, as far as no tree holds them.
    void markFree()
    {
        qint64 trunk = m_firstFreeTrunk;
        const qint64 perTrunk = m_usable / 4 - 2;
        Page p;
        for (qint64 guard = 0; trunk != 0 && guard < m_pages; ++guard) {
            if (!claim(trunk, Use::Free) || !read(trunk, p) || !p.holds(0, 8))
                return;
            const qint64 leaves = std::min<qint64>(be32(p.data() + 4), perTrunk);
            for (qint64 i = 0; i < leaves && p.holds(8 + 4 * i, 4); ++i)
                claim(be32(p.data() + 8 + 4 * i), Use::Free);
            trunk = be32(p.data());
        }
    }

    // The table's tree above its leaves: every leaf page it names, in key order with the key
    // range it holds, and the ranges whose pages could not be read.
    struct Leaf
    {
        qint64 page;
        KeyRange keys;
    };
    void walkTable(qint64 number, KeyRange keys, int depth, std::vector<Leaf> &leaves)
    {
        Page p;
        if (depth > MaxDepth || !claim(number, Use::Tree) || !read(number, p)) {
            lose(keys);
            return;
        }
        if (p.type() == TableLeaf) {
            leaves.push_back({number, keys});
            return;
        }
        const int h = p.headerOffset();
        if (p.type() != TableInterior || !p.holds(h, 12)) {
            lose(keys);
            return;
        }
        const qint64 cells = be16(p.data() + h + 3);
        qint64 low = keys.low;
        bool whole = true;
        for (qint64 i = 0; i < cells; ++i) {
            const qint64 pointer = h + 12 + 2 * i;
            qint64 key = 0;
            if (!p.holds(pointer, 2)) {
                whole = false;
                break;
            }
            const qint64 offset = be16(p.data() + pointer);
            if (!p.holds(offset, 5) || readVarint(p.data() + offset + 4, p.end(), key) == 0 || key <= low
                || key > keys.high) {
                whole = false;
                continue;
            }
            walkTable(be32(p.data() + offset), {low, key}, depth + 1, leaves);
            low = key;
        }
        walkTable(be32(p.data() + h + 8), {low, keys.high}, depth + 1, leaves);
        if (!whole)
            lose(keys); // rows between the keys that could be read may lie on pages cut off
    }

    // The rows of one table leaf page. Within the tree (`keys` set) every row counts; a page of
    // no tree gives only the rows of key ranges the tree lost.
    void readLeaf(qint64 number, const KeyRange *keys, int columns, const std::function<void(const PageRow &)> &keep,
                  const std::function<void(qint64)> &seen, PageScan &scan)
    {
        Page p;
        const int h = number == 1 ? 100 : 0;
        if (!read(number, p) || p.type() != TableLeaf || !p.holds(h, 8)) {
            if (keys)
                lose(*keys);
            return;
        }
        if (!keys && !claim(number, Use::Tree))
            return; // an overflow page of a row read before
        const qint64 cells = be16(p.data() + h + 3);
        const qint64 pointers = h + 8;
        bool whole = true;
        for (qint64 i = 0; i < cells; ++i) {
            if (!p.holds(pointers + 2 * i, 2)) {
                whole = false;
                break;
            }
            const qint64 offset = be16(p.data() + pointers + 2 * i);
            qint64 size = 0;
            qint64 rowId = 0;
            const int n = offset < pointers + 2 * cells || !p.holds(offset, 1)
                              ? 0
                              : readVarint(p.data() + offset, p.end(), size);
            const int m = n == 0 ? 0 : readVarint(p.data() + offset + n, p.end(), rowId);
            if (n == 0 || m == 0) {
                whole = false;
                continue;
            }
            if (!keys && !inLostRange(rowId))
                continue; // a stale page: the tree holds this row, or it was deleted
            seen(rowId);
            scan.highestRowId = std::max(scan.highestRowId, rowId);
            QByteArray payload;
            PageRow row;
            row.rowId = rowId;
            if (size < 1 || !readPayload(p, offset + n + m, size, true, payload) || !decodeRecord(payload, row.values)
                || row.values.size() > columns)
                continue;
            keep(row);
        }
        if (!whole && keys)
            lose(*keys);
    }

    bool anyLost() const { return !m_lost.empty(); }
    const std::vector<KeyRange> &lost() const { return m_lost; }
    qint64 pages() const { return m_pages; }
    Use use(qint64 number) const { return m_use[size_t(number)]; }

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

private:
    bool markBranch(qint64 number, const std::function<void(qint64)> *seen, int depth)
    {
        Page p;
        if (depth > MaxDepth || !claim(number, Use::Tree) || !read(number, p))
            return false;
        const int type = p.type();
        const int h = p.headerOffset();
        const bool interior = type == TableInterior || type == IndexInterior;
        const bool index = type == IndexLeaf || type == IndexInterior;
        if (!(interior || type == TableLeaf || type == IndexLeaf) || !p.holds(h, interior ? 12 : 8))
            return false;
        if (!interior && !seen)
            return true;
        bool whole = true;
        const qint64 cells = be16(p.data() + h + 3);
        const qint64 pointers = h + (interior ? 12 : 8);
        for (qint64 i = 0; i < cells; ++i) {
            if (!p.holds(pointers + 2 * i, 2))
                return false;
            const qint64 offset = be16(p.data() + pointers + 2 * i);
            if (interior) {
                if (!p.holds(offset, 4))
                    return false;
                whole = markBranch(be32(p.data() + offset), seen, depth + 1) && whole;
            }
            if (seen && !(index && listEntry(p, offset + (interior ? 4 : 0), *seen)))
                whole = false;
        }
        if (interior)
            whole = markBranch(be32(p.data() + h + 8), seen, depth + 1) && whole;
        return whole;
    }

    // The row identity an index entry ends with.
    bool listEntry(const Page &p, qint64 offset, const std::function<void(qint64)> &seen)
    {
        qint64 size = 0;
        const int n = p.holds(offset, 1) ? readVarint(p.data() + offset, p.end(), size) : 0;
        QByteArray payload;
        QVariantList values;
        if (n == 0 || size < 1 || !readPayload(p, offset + n, size, false, payload) || !decodeRecord(payload, values)
            || values.isEmpty() || values.last().typeId() != QMetaType::LongLong)
            return false;
        seen(values.last().toLongLong());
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

    // A cell's payload: the part on its page and the rest from overflow pages, each a page of
    // nothing else and wholly in the file.
    bool readPayload(const Page &p, qint64 offset, qint64 size, bool tableLeaf, QByteArray &payload)
    {
        if (size > 1'000'000'000)
            return false;
        const qint64 maxLocal = tableLeaf ? m_usable - 35 : (m_usable - 12) * 64 / 255 - 23;
        qint64 local = size;
        if (size > maxLocal) {
            const qint64 minLocal = (m_usable - 12) * 32 / 255 - 23;
            const qint64 k = minLocal + (size - minLocal) % (m_usable - 4);
            local = k <= maxLocal ? k : minLocal;
        }
        if (!p.holds(offset, local))
            return false;
        payload = QByteArray(reinterpret_cast<const char *>(p.data() + offset), local);
        if (local == size)
            return true;
        if (!p.holds(offset + local, 4))
            return false;
        qint64 next = be32(p.data() + offset + local);
        Page overflow;
        while (payload.size() < size) {
            const qint64 take = std::min<qint64>(size - payload.size(), m_usable - 4);
            if (!claim(next, Use::Overflow) || !read(next, overflow) || !overflow.holds(0, 4 + take))
                return false;
            payload.append(reinterpret_cast<const char *>(overflow.data() + 4), take);
            next = be32(overflow.data());
        }
        return true;
    }

    bool decodeRecord(const QByteArray &record, QVariantList &values) const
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
                values << QVariant(text(body, length));
            } else {
                values << QVariant(QByteArray(reinterpret_cast<const char *>(body), length));
            }
            body += length;
        }
        return body == end;
    }

    QString text(const uchar *bytes, qint64 length) const
    {
        const auto *chars = reinterpret_cast<const char *>(bytes);
        if (m_encoding == 1)
            return QString::fromUtf8(chars, length);
        QStringDecoder decoder(m_encoding == 2 ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return decoder.decode(QByteArrayView(chars, length));
    }

    QFile m_file;
    qint64 m_size = 0;
    qint64 m_pageSize = 0;
    qint64 m_usable = 0;
    qint64 m_pages = 0;
    qint64 m_firstFreeTrunk = 0;
    int m_encoding = 1;
    std::vector<Use> m_use; // one byte per page
    std::vector<KeyRange> m_lost;
};

} // namespace

PageScan scanTablePages(const QString &path, const TableTrees &trees, int columns,
                        const std::function<void(const PageRow &)> &keep, const std::function<void(qint64)> &seen)
{
    PageScan scan;
    PageFile file(path);
    if (!file.valid())
        return scan;
    scan.readable = true;
    file.markTree(1, nullptr);
    for (qint64 root : trees.others)
        file.markTree(root, nullptr);
    std::vector<PageFile::Leaf> leaves;
    file.walkTable(trees.table, KeyRange{}, 0, leaves);
    bool indexWhole = false;
    for (qint64 root : trees.fullIndexes)
        indexWhole = file.markTree(root, &seen) || indexWhole;
    for (qint64 root : trees.partialIndexes)
        file.markTree(root, &seen);
    file.markFree();
    for (const PageFile::Leaf &leaf : leaves)
        file.readLeaf(leaf.page, &leaf.keys, columns, keep, seen, scan);
    scan.complete = indexWhole || !file.anyLost();
    if (!file.anyLost())
        return scan;
    // Leaf pages cut off from the tree by a damaged page above them.
    file.sortLost();
    for (const KeyRange &keys : file.lost())
        scan.lostKeys.push_back({keys.low, keys.high});
    for (qint64 number = 1; number <= file.pages(); ++number) {
        if (file.use(number) == PageFile::Use::None)
            file.readLeaf(number, nullptr, columns, keep, seen, scan);
    }
    return scan;
}

} // namespace lx::db::sqlite
