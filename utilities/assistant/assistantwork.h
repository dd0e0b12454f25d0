#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <functional>

// The work of the database assistant, without its window: trimming every pupil's results and
// emptying his personal word list, then repairing and compacting every table of the product
// database except the lock table "gp".
namespace Assistant {

// What the work tells its window: a status text, the progress bar, and a moment to repaint.
struct TProgress
{
    std::function<void(const QString &status)> status;
    std::function<void(int maximum)> start;
    std::function<void()> step;
    std::function<void()> processMessages;
};

// The number of turns to keep as typed; throws lx::ui::UserError for a text that is not a whole
// number of 0 or more, before anything is changed.
int ParseMaxResults(const QString &text);

// The include test of the data folder's listing: a ".dat" extension in any case.
bool IsDatFile(const QString &fileName);

// Keeps the `keep` newest results (by ResultNo) of every pupil of the central register and
// empties every pupil's personal word list.
void TrimResults(lx::db::TSession &session, int keep, const TProgress &progress);

// The tables to treat, by name: the ".dat" files of the local data folder, or the server's
// tables of the product database; "gp" is never among them.
QStringList TablesToTreat(lx::db::TSession &session, const QString &mainDir);

// Repairs and then compacts every table; locally, then deletes the backup files this leaves.
void RepairAndOptimizeTables(lx::db::TSession &session, const QString &mainDir, const TProgress &progress);

} // namespace Assistant
