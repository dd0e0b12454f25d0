#pragma once

#include <QHash>
#include <QStringList>

namespace lx::db {
class TSession;
}

namespace lx::install {

// The recordings of the flashed parts: every exercise of the flashed-syllables page that uses
// speech says each part of its words from the recording named after the part ("ap[pel]" for the
// second syllable of appel, "oo" for a letter unit of boom). Spoken with espeak-ng when present.
void AddFlashRecordings(lx::db::TSession &session, const QString &productDir,
                        const QHash<QString, QString> &storedSplits, QStringList &report);

} // namespace lx::install
