#pragma once

// Internal to the local back end: repair and compaction of one table file, done beside it and
// swapped in whole, the file as it was kept as a backup.

#include "platform/db/maintenance.h"

#include <QString>
#include <QStringList>

namespace lx::db::sqlite {

// The statements that make a table of this definition, its indexes included, in a file of its own.
QStringList createStatements(const TTableDef &def);

// `path` is the table file, `base` its SQL table; the caller holds the table exclusively. With a
// `definition` the repaired file is made from it; without one, from the damaged file's structure.
TRepairResult repairFile(const QString &path, const QString &base, const QString &tableName,
                         const TTableDef *definition, const TKeepFindings &keepFindings = {});
void compactFile(const QString &path, const QString &tableName);

} // namespace lx::db::sqlite
