#pragma once

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace lx::db {
class TTableHold;
}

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

// How many turns TrimResults would delete, over every pupil of the central register.
qint64 TurnsToTrim(lx::db::TSession &session, int keep);

// The question asked before a trim that deletes turns; empty when no turn would go.
QString TrimQuestion(int keep, qint64 turns);

// Keeps the `keep` newest results (by ResultNo) of every pupil of the central register and
// empties every pupil's personal word list.
void TrimResults(lx::db::TSession &session, int keep, const TProgress &progress);

// The tables to treat, by name: the ".dat" files of the local data folder, or the server's
// tables of the product database; "gp" is never among them.
QStringList TablesToTreat(lx::db::TSession &session, const QString &mainDir);

// A table whose repair found it damaged, with how many rows it could not save and where its
// damaged file was kept; or a table so damaged that it could not be repaired at all, left as it was.
struct TLostRows
{
    QString table;
    qint64 rows = 0;
    bool rowsKnown = true; // false: part of the table could not even be listed, more may be gone
    QString damagedCopy;
    bool repaired = true;
    qint64 rowsAtMost = -1; // not known: as many may be gone at most; -1 when that is not known either
    qint64 fileSize = -1;   // of a local table not repaired: an empty or cut-short file holds no table
    qint64 rowsUnproven = 0; // kept, but the damaged file could not prove them right
    QString findings;        // the file beside the damaged copy that keeps this, until it was told
    QString foundAt;         // when an earlier run found this, which was cut off before it marked it told
    bool stillUnreadable = false; // read after the repair, the table could still not be read
    bool cutOff = false;     // that run was cut off while it repaired, and the table no longer tells how far

    // False only where the repair proved that every row was saved.
    bool lostRows() const { return cutOff || !repaired || rows > 0 || !rowsKnown || rowsUnproven > 0; }
};

// A local repair keeps what it found beside the damaged copy before the repaired table takes its
// place, so that a run cut off later has not lost it: "<copy>.txt", for the owner and the school's
// group, holding the line the report gives with the numbers it comes from.

// The trim's question is asked, and the trim done, on sound tables: repairs the results and
// settings tables first (locally, then deletes the backup files this leaves, as
// RepairAndOptimizeTables does); one that a launcher has open is left for the trim as it is. A
// table that cannot be repaired stops the trim with lx::ui::UserError naming it. Adds the tables
// that were found damaged to `lost`.
void RepairTablesToTrim(lx::db::TSession &session, const QString &mainDir, const TProgress &progress,
                        QList<TLostRows> &lost);

// Repairs the lock table "gp", which `hold` holds exclusively for the work: a teacher program
// reads it at its start. Adds it to `lost` when it was found damaged or could not be repaired.
void RepairLockTable(lx::db::TSession &session, const QString &mainDir, lx::db::TTableHold &hold,
                     const TProgress &progress, QList<TLostRows> &lost);

// Reads the syllable table as every program of the school does at its start, once the tables are
// repaired; when it still cannot be read, and the repair has not named it already, adds it to
// `lost` as such.
void ReadSyllables(lx::db::TSession &session, const QString &mainDir, QList<TLostRows> &lost);

// Repairs and then compacts every table; locally, then deletes the backup files this leaves,
// also when the work stops halfway, except the damaged file of a table the repair found damaged:
// that one is kept under a name of its own, which no later run deletes. A table too damaged to be
// repaired, or whose file holds no table, is left as it is and the others are still treated. Adds
// the tables found damaged or that could not be repaired to `lost`, those found before a failure
// that stops the work too.
void RepairAndOptimizeTables(lx::db::TSession &session, const QString &mainDir, const TProgress &progress,
                             QList<TLostRows> &lost);

// Adds what earlier runs found and kept beside their damaged copies but never told, because they
// were cut off before their end, to `lost` (locally; on the server nothing is kept). A damaged
// copy that is still a second name of its table, or holds what the table holds, was made by a
// run cut off before the repaired table took its place: that run's findings are no longer true,
// and both go. A run cut off while it wrote the table is told as cut off where the table no
// longer shows whether the repair took effect.
void EarlierFindings(lx::db::TSession &session, const QString &mainDir, QList<TLostRows> &lost);

// Marks the findings in `lost` as told, once the administrator was told them in full: later runs
// no longer name them.
void MarkTold(const QList<TLostRows> &lost);

// What the administrator is told about tables found damaged or that could not be repaired, and
// where each damaged file is kept; empty when none was.
QString LostRowsReport(const QList<TLostRows> &lost);

// Whether a table lost rows, or may have, or could not be repaired: what the report says is more
// than a damaged file that was repaired whole.
bool AnyRowsLost(const QList<TLostRows> &lost);

} // namespace Assistant
