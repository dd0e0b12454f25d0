#pragma once

#include "platform/db/database.h"

#include <QString>

namespace lx::db {

// Logs on to the database on the server and off again at once: whether the server answers now,
// taking the log-on (it has room) or refusing it (pg_hba.conf, the account, the database: waiting
// would not change that, and the caller's next try says why). Gives up after a few seconds;
// never throws.
bool ServerAnswersLogOn(const TServerAccount &account, const QString &database);

} // namespace lx::db
