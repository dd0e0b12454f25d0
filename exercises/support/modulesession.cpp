/*
 * Hands every caller one shared module database session, built on the first call.
 */
#include "exercises/support/modulesession.h"

#include "platform/db/database.h"

using namespace Qt::StringLiterals;

namespace lx::exercise {

lx::db::TSession &ModuleSession()
{
    static lx::db::TSession session(u"praxmod"_s);
    return session;
}

} // namespace lx::exercise
