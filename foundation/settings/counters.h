#pragma once

#include "platform/db/table.h"

#include <QString>

namespace Misc {

// Draws the next number from the counter "NEXTNO.DAT" of the database with this alias: opens
// it exclusively, returns `No` and stores `No` + 1. While another program holds the counter the
// user is asked "Ik kan de tabel NEXTNO.DAT niet openen. Nog eens proberen?"; No passes the
// engine's error on. Serves the product counter and the central register's counter alike.
// With a count above 1 it hands out that many consecutive numbers at once and returns the first.
int DrawNextNo(const QString &alias, lx::db::TSession &session, int count = 1);

// The next number of the product database ("Lexvane") in the program's session.
int GetNextNo();

// The central register's lock message.
extern const QString PupilLockedMessage;

// When another user holds the current row of this pupils table, shows the lock message as an
// error box and aborts silently (throws lx::ui::Abort).
void CheckPupilNotLocked(lx::db::TTable &pupils);

// Appends one row to the central register's "log.dat": AppName "Lexvane", Datum = the time of
// day, Action, PupilNo. Errors reach the caller.
void WriteActivityLog(int pupilNo, const QString &action);
void WriteActivityLog(int pupilNo, const QString &action, lx::db::TSession &session,
                      const QString &centralAlias);

} // namespace Misc
