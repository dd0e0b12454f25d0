#pragma once

#include <QByteArray>
#include <QString>

namespace lx {

// The most any reader takes of a text file unless its format allows less: far above what the
// suite's own files grow to, far below what would exhaust memory.
inline constexpr qint64 MaxTextFileBytes = 16 * 1024 * 1024;

// Reads a whole file of at most maxBytes. A file that is larger, that is no plain file (a
// folder, a device such as /dev/zero, a pipe), missing or unreadable gives false with a Dutch
// message in *error, and bytes untouched. Nothing beyond maxBytes + 1 is read, whatever the file
// says its size is.
bool readFileBounded(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *error = nullptr);

} // namespace lx
