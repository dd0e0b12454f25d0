#pragma once

#include "platform/db/database.h"

#include <QList>

// A few rows of the central register's activity log for the demo school's first pupils, as the
// launcher writes them, and one of a sibling product that the teacher's log view leaves out.
namespace lx::install {

void AddDemoLogRows(lx::db::TSession &session, const QList<int> &pupilNos);

} // namespace lx::install
