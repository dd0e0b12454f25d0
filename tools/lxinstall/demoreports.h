#pragma once

#include "platform/db/database.h"

#include <QDate>

// What the demo school needs for its reports: a few weeks of turns for some pupils of group 6,
// with their difficult words, and weekly e-mail reports for both groups.
namespace lx::install {

void AddDemoReportData(lx::db::TSession &session, const QDate &today);

} // namespace lx::install
