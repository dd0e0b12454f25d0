#pragma once

#include "platform/text/boundedread.h"
#include "platform/text/replacingfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lx::cp1252 {

// Windows-1252, the encoding of every text file that leaves the programs. All 256 byte values
// round-trip: the five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 control characters of the same value, as Windows itself does.
QString decode(const QByteArray &bytes);
// Characters that Windows-1252 cannot hold become "?".
QByteArray encode(const QString &text);
// True when every character of the text has a Windows-1252 byte.
bool canEncode(const QString &text);

// Whole text files in Windows-1252. Reading splits on CR LF, LF or CR; writing joins with CR LF
// and ends the last line with CR LF as well. Writing replaces the file as ReplacingFile does
// (replacingfile.h), with the rights given; without, those of a file of the school's folders
// (FileRights::OwnerAndGroup).
// A missing or unreadable file, or one larger than maxBytes (see boundedread.h), reads as false
// with the list untouched and a Dutch message in *error.
bool readLines(const QString &path, QStringList &lines, qint64 maxBytes = MaxTextFileBytes, QString *error = nullptr);
bool writeLines(const QString &path, const QStringList &lines, QString *error = nullptr);
bool readText(const QString &path, QString &text, qint64 maxBytes = MaxTextFileBytes, QString *error = nullptr);
bool writeText(const QString &path, const QString &text, QString *error = nullptr);
bool writeLines(const QString &path, const QStringList &lines, FileRights rights, QString *error = nullptr,
                Durability durability = Durability::OnDisk);
bool writeText(const QString &path, const QString &text, FileRights rights, QString *error = nullptr,
               Durability durability = Durability::OnDisk);

} // namespace lx::cp1252
