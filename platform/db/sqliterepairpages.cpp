#include "platform/db/sqliterepairpages.h"

#include <QFile>
#include <QStringDecoder>

#include <cstring>
#include <set>

// The layout read here is SQLite's file format version 4: a 100-byte file header on page 1,
// b-tree pages with an 8-byte (leaf) or 12-byte (interior) header, cells holding a payload size,
// a row identity and a record, and payloads too long for their page continued on overflow pages.
// Every length and page number read from the file is checked before it is used: the file is
// damaged, so nothing in it is trusted.

namespace lx::db::sqlite {
namespace {

constexpr unsigned char TableLeaf = 0x0D;
constexpr unsigned char TableInterior = 0x05;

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

class PageFile
{
public:
    explicit PageFile(const QByteArray &data)
        : m_data(data)
    {
        if (data.size() < 100 || std::memcmp(data.constData(), "SQLite format 3", 16) != 0)
            return;
        const auto *header = reinterpret_cast<const uchar *>(data.constData());
        m_pageSize = be16(header + 16) == 1 ? 65536 : be16(header + 16);
        if (m_pageSize < 512 || m_pageSize > 65536 || (m_pageSize & (m_pageSize - 1)) != 0)
            return;
        m_usable = m_pageSize - header[20];
        if (m_usable < 480)
            return;
        const quint32 encoding = be32(header + 56);
        m_encoding = encoding == 2 || encoding == 3 ? int(encoding) : 1;
        m_pages = data.size() / m_pageSize;
        m_firstFreeTrunk = be32(header + 32);
    }

    bool valid() const { return m_pages > 0; }
    qint64 pages() const { return m_pages; }
    qint64 usable() const { return m_usable; }

    const uchar *page(qint64 number) const
    {
        if (number < 1 || number > m_pages)
            return nullptr;
        return reinterpret_cast<const uchar *>(m_data.constData()) + (number - 1) * m_pageSize;
    }
    static int headerOffset(qint64 number) { return number == 1 ? 100 : 0; }

    // The pages of the table tree from `root`, interior and leaf; a page that is no table tree
    // page ends its branch.
    void collectTree(qint64 root, std::set<qint64> &pages) const
    {
        std::vector<qint64> todo{root};
        while (!todo.empty()) {
            const qint64 number = todo.back();
            todo.pop_back();
            const uchar *p = page(number);
            if (!p || !pages.insert(number).second)
                continue;
            const int h = headerOffset(number);
            if (p[h] != TableInterior)
                continue;
            const qint64 cells = be16(p + h + 3);
            if (h + 12 + 2 * cells > m_usable)
                continue;
            for (qint64 i = 0; i < cells; ++i) {
                const qint64 offset = be16(p + h + 12 + 2 * i);
                if (offset + 4 <= m_usable)
                    todo.push_back(be32(p + offset));
            }
            todo.push_back(be32(p + h + 8));
        }
    }

    // The free pages: trunk pages and the leaf pages they list.
    void collectFree(std::set<qint64> &pages) const
    {
        qint64 trunk = m_firstFreeTrunk;
        const qint64 perTrunk = m_usable / 4 - 2;
        for (qint64 guard = 0; trunk != 0 && guard < m_pages; ++guard) {
            const uchar *p = page(trunk);
            if (!p || !pages.insert(trunk).second)
                return;
            const qint64 leaves = std::min<qint64>(be32(p + 4), perTrunk);
            for (qint64 i = 0; i < leaves; ++i)
                pages.insert(be32(p + 8 + 4 * i));
            trunk = be32(p);
        }
    }

    // The rows of one table leaf page.
    void readLeaf(qint64 number, int columns, PageScan &scan) const
    {
        const uchar *p = page(number);
        const int h = headerOffset(number);
        if (!p || p[h] != TableLeaf)
            return;
        const qint64 cells = be16(p + h + 3);
        const qint64 pointers = h + 8;
        if (pointers + 2 * cells > m_usable)
            return;
        const uchar *end = p + m_usable;
        for (qint64 i = 0; i < cells; ++i) {
            const qint64 offset = be16(p + pointers + 2 * i);
            if (offset < pointers + 2 * cells || offset >= m_usable)
                continue;
            const uchar *cell = p + offset;
            qint64 size = 0;
            qint64 rowId = 0;
            int n = readVarint(cell, end, size);
            if (n == 0 || size < 1 || size > 1'000'000'000)
                continue;
            cell += n;
            n = readVarint(cell, end, rowId);
            if (n == 0)
                continue;
            cell += n;
            QByteArray payload;
            if (!readPayload(cell, end, size, payload))
                continue;
            PageRow row;
            row.rowId = rowId;
            if (!decodeRecord(payload, row.values) || row.values.size() > columns)
                continue;
            scan.highestRowId = std::max(scan.highestRowId, rowId);
            scan.rows.push_back(std::move(row));
        }
    }

private:
    // The payload of a table leaf cell: the part on the page and the rest from its overflow pages.
    bool readPayload(const uchar *cell, const uchar *end, qint64 size, QByteArray &payload) const
    {
        const qint64 maxLocal = m_usable - 35;
        qint64 local = size;
        if (size > maxLocal) {
            const qint64 minLocal = (m_usable - 12) * 32 / 255 - 23;
            const qint64 k = minLocal + (size - minLocal) % (m_usable - 4);
            local = k <= maxLocal ? k : minLocal;
        }
        if (cell + local > end)
            return false;
        payload = QByteArray(reinterpret_cast<const char *>(cell), local);
        if (local == size)
            return true;
        if (cell + local + 4 > end)
            return false;
        qint64 next = be32(cell + local);
        std::set<qint64> seen;
        while (payload.size() < size) {
            const uchar *p = page(next);
            if (!p || !seen.insert(next).second)
                return false;
            const qint64 take = std::min<qint64>(size - payload.size(), m_usable - 4);
            payload.append(reinterpret_cast<const char *>(p + 4), take);
            next = be32(p);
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
            if (length < 0 || body + length > end)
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

    const QByteArray &m_data;
    qint64 m_pageSize = 0;
    qint64 m_usable = 0;
    qint64 m_pages = 0;
    qint64 m_firstFreeTrunk = 0;
    int m_encoding = 1;
};

} // namespace

PageScan scanLeafPages(const QString &path, const std::vector<qint64> &otherRoots, int columns)
{
    PageScan scan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return scan;
    const QByteArray data = file.readAll();
    const PageFile pages(data);
    if (!pages.valid())
        return scan;
    scan.readable = true;
    std::set<qint64> others;
    pages.collectTree(1, others);
    for (qint64 root : otherRoots)
        pages.collectTree(root, others);
    pages.collectFree(others);
    for (qint64 number = 1; number <= pages.pages(); ++number) {
        if (!others.count(number))
            pages.readLeaf(number, columns, scan);
    }
    return scan;
}

} // namespace lx::db::sqlite
