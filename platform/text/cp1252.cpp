/*
 * Converts between Windows-1252 bytes and QString one character per byte, and builds whole-file
 * reading and writing on top of readFileBounded and replaceFile. Both directions keep the length:
 * byte i becomes character i and back, and only bytes 0x80..0x9F go through the kHigh table, while
 * every other byte maps to the code point of the same value. readLines and writeLines add line
 * splitting and CR LF joining over readText and writeText, and the overloads without rights pass
 * FileRights::OwnerAndGroup.
 */
#include "platform/text/cp1252.h"

#include <QFile>

#include <array>

namespace lx::cp1252 {
namespace {

using namespace Qt::StringLiterals;

// 0x80..0x9F; the undefined bytes keep their own value (C1 controls), so every byte round-trips.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Gives the byte for one UTF-16 unit, or -1 when there is none. Values below 0x80 and from 0xA0 to
// 0xFF map to themselves; everything else is found only by a linear search of the 32 table
// entries. Each half of a surrogate pair gives -1, so a character outside the BMP is encoded as
// two "?".
int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

// CR LF counts as one break, and a final break adds no empty line: "a\r\nb\r\n" gives "a" and "b",
// while "a\n\nb" gives "a", "" and "b". An empty text gives an empty list.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

QString decode(const QByteArray &bytes)
{
    QString text;
    // Sized once and filled by index, since the text always has exactly as many characters as
    // there are bytes.
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b));
    }
    return text;
}

QByteArray encode(const QString &text)
{
    QByteArray bytes;
    // One byte per UTF-16 unit, so the result is as long as text.size().
    bytes.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteFor(text.at(i).unicode());
        bytes[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    return bytes;
}

bool canEncode(const QString &text)
{
    for (QChar c : text)
        if (byteFor(c.unicode()) < 0)
            return false;
    return true;
}

bool readText(const QString &path, QString &text, qint64 maxBytes, QString *error)
{
    QByteArray bytes;
    if (!readFileBounded(path, maxBytes, bytes, error))
        return false;
    text = decode(bytes);
    return true;
}

bool writeText(const QString &path, const QString &text, QString *error)
{
    return writeText(path, text, FileRights::OwnerAndGroup, error);
}

bool writeText(const QString &path, const QString &text, FileRights rights, QString *error, Durability durability)
{
    return replaceFile(path, encode(text), rights, error, durability);
}

bool readLines(const QString &path, QStringList &lines, qint64 maxBytes, QString *error)
{
    QString text;
    if (!readText(path, text, maxBytes, error))
        return false;
    lines = splitLines(text);
    return true;
}

bool writeLines(const QString &path, const QStringList &lines, QString *error)
{
    return writeLines(path, lines, FileRights::OwnerAndGroup, error);
}

bool writeLines(const QString &path, const QStringList &lines, FileRights rights, QString *error,
                Durability durability)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        // Every line, the last included, ends in CR LF, so readLines gives back the same list for
        // lines without CR or LF: ["a", ""] is written as "a\r\n\r\n" and read back as "a" and "".
        text += u"\r\n"_s;
    }
    return writeText(path, text, rights, error, durability);
}

} // namespace lx::cp1252
