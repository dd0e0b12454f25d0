/*
 * Wraps a program's start so that database failures end in a message or a retry rather than an
 * uncaught exception. Run repeats the start while the server is unreachable and the user keeps
 * choosing to try again. RunPart lets an optional part fail on its own, but rethrows server
 * failures so they reach Run's loop.
 */
#include "foundation/settings/startup.h"

#include "foundation/settings/serverwait.h"
#include "platform/db/dberror.h"
#include "platform/db/tablemodel.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

using namespace Qt::StringLiterals;

namespace Startup {

bool Run(const std::function<void()> &start)
{
    // A grid that cannot read its rows while it paints tells it afterwards, in the error box.
    lx::db::TTableModel::SetReadFailureReport([](const QString &message) { lx::ui::error(message); });
    for (;;) {
        try {
            start();
            return true;
        } catch (const lx::db::EDBEngineError &e) {
            // Only an unreachable server is retried. A refused log-on, though ServerFailure counts
            // it, gets the error box and ends the start.
            if (e.ErrorCode() != lx::db::ErrorCodes::ServerUnreachable) {
                lx::ui::error(e.Message());
                return false;
            }
            // "Stoppen" in the wait is "Nee".
            if (!lx::ui::askYesNo(e.Message() + u"\n\nOpnieuw proberen?"_s) || !ServerWait::WaitForSchoolServer())
                return false;
        } catch (...) {
            lx::ui::showException(std::current_exception());
            return false;
        }
    }
}

bool ServerFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const lx::db::EDBEngineError &e) {
        return e.ErrorCode() == lx::db::ErrorCodes::ServerUnreachable
               || e.ErrorCode() == lx::db::ErrorCodes::LogOnRefused;
    } catch (...) {
        return false;
    }
}

bool RunPart(const std::function<void()> &part)
{
    try {
        part();
        return true;
    } catch (...) {
        // Rethrown unchanged, so Run sees the original error code.
        if (ServerFailure(std::current_exception()))
            throw;
        lx::ui::showException(std::current_exception());
        return false;
    }
}

} // namespace Startup
