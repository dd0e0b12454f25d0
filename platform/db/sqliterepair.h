#pragma once

// Internal to the local back end: repair and compaction of one table file, done beside it and
// swapped in whole, the file as it was kept as a backup.

#include "platform/db/maintenance.h"

#include <QString>

namespace lx::db::sqlite {

// `path` is the table file, `base` its SQL table; the caller holds the table exclusively.
TRepairResult repairFile(const QString &path, const QString &base, const QString &tableName,
                         const TKeepFindings &keepFindings = {});
void compactFile(const QString &path, const QString &tableName);

} // namespace lx::db::sqlite
