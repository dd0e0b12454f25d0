#pragma once

// Internal to the engine: how long a thread waits inside the server's driver. libpq waits for
// an answer without a limit, and a server whose processes stop (a disk that hangs) leaves its
// host acknowledging every packet, so neither keepalives nor TCP's own timeout end that wait.

#include <functional>

typedef struct pg_conn PGconn;

namespace lx::db {

// Runs one blocking call of the driver (an open, a prepare, a statement) on a thread of its
// own and waits for it. After a moment the waiting thread, when it is the program's main
// thread, goes on with its timers, painting and posted events (user input and sockets wait), so the
// window stays alive. After boundMs without an answer the statement on `conn` is cancelled and
// the connection's socket shut: the call then ends as on a dropped connection (`conn` is asked
// then: an open has its connection only once the server answered the log-on). Nested in a wait of
// the same thread, the call runs at once on that thread: the caller must not send it to a
// connection that is still waiting (see WaitingForDriver).
bool RunBounded(const std::function<PGconn *()> &conn, int boundMs, const std::function<bool()> &call);

// True while this thread waits in RunBounded: what runs meanwhile from its event loop sends
// nothing to the server.
bool WaitingForDriver();

} // namespace lx::db
