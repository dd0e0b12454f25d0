#pragma once

// Internal to the local back end: a table file written into its own file through the engine's
// journal, where the folder lets no other file take its place.

#include <QByteArray>
#include <QString>

namespace lx::db::sqlite {

// Writes the table file `fresh` into the table file `path` in one transaction of the engine, in
// its rollback journal: a write cut off anywhere is rolled back by whichever program opens the
// table next, so every program reads it as it was or as `fresh`. Throws EDBEngineError, the
// table as it was, when it cannot be written so.
void writeThroughJournal(const QString &fresh, const QString &path, const QString &tableName);

// What a table file holds, without the counters the engine bumps at every commit: equal for a
// table and the file written into it. With `settle`, a write cut off is rolled back first.
QByteArray contentDigest(const QString &path, bool settle);

// Tells the tests' watch, if any, that the in-place write of `path` reached `step`.
void inPlaceStep(const QString &path, const QString &step);

} // namespace lx::db::sqlite
