#pragma once

#include "platform/db/database.h"
#include "platform/db/tabledef.h"

#include <QList>

// The tables of the maker's sibling products, as far as the care overview reads them: their
// fields and indexes. The siblings' own programs make and fill the real tables; these lists make
// them for tests and for the demo school.
namespace lx::schema {

enum class Sibling { Pelmo, Tormina };

const QList<lx::db::TTableDef> &SiblingTables(Sibling product);
// Creates the sibling's missing tables in the database; returns the names of those created.
QStringList CreateSiblingTables(lx::db::TDatabase &db, Sibling product);

} // namespace lx::schema
