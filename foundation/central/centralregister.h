#pragma once

#include "platform/db/table.h"

#include <QString>

// The central register of groups ("pmaps") and pupils ("pupils"): the rules every program
// that reads or writes it shares.
namespace Zandor {

// FirstName " " [InBetween " "] LastName, untrimmed, cut to the field's 60 characters.
QString FullName(const QString &firstName, const QString &inBetween, const QString &lastName);
// The calculated field "FullName" of a pupils cursor (its OnCalcFields handler); the field is
// added by AddFullNameField before the cursor opens.
void AddFullNameField(lx::db::TTable &pupils);
void tbPupilsCalcFields(lx::db::TTable &pupils);

// The next number of the register's counter (alias "CDBZANDOR") in the program's session;
// asks the retry question while the counter is busy.
int GetNextCentralNo();
int GetNextCentralNo(lx::db::TSession &session);
// `count` consecutive numbers in one draw; returns the first. Used where many rows get their
// keys at once (the pupil import).
int GetNextCentralNos(lx::db::TSession &session, int count);

// The texts of the report interval unit `Period`, value 1 to 10 at index 0 to 9.
const QStringList &PeriodTexts();

} // namespace Zandor
