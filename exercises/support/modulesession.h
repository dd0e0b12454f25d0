#pragma once

namespace lx::db {
class TSession;
}

namespace lx::exercise {

// The database session of an exercise module. Inside the launcher's process the module is a user
// of its own: its connections and row locks must never be mistaken for the launcher's.
lx::db::TSession &ModuleSession();

} // namespace lx::exercise
