#pragma once

#include "platform/db/database.h"

#include <QString>

namespace lx::db {

// Logs on to the database on the server and off again at once: whether the server takes a
// connection now (it answers and has room). Gives up after a few seconds; never throws.
bool ServerTakesLogOn(const TServerAccount &account, const QString &database);

} // namespace lx::db
