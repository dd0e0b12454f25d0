/*
 * Hands out numbers from a database's NEXTNO.DAT counter, stops the user when a pupil row is
 * locked, and appends rows to the central activity log. The counter is opened exclusively inside a
 * retry loop that asks the user before each new try. The one-argument forms use the default
 * session and the fixed aliases.
 */
#include "foundation/settings/counters.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/serverwait.h"

#include "platform/base/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using lx::db::EDBEngineError;
using lx::db::TTable;

namespace Misc {

const QString PupilLockedMessage =
    u"Deze leerling is op het ogenblik aan het oefenen of wordt door iemand anders bewerkt. U kunt dan niets wijzigen."_s;

int DrawNextNo(const QString &alias, lx::db::TSession &session, int count)
{
    TTable counter(alias, u"NEXTNO.DAT"_s);
    counter.SetSession(session);
    // The exclusive open keeps other programs from opening the counter between the read of No and
    // the write of its new value, so no number is handed out twice.
    counter.SetExclusive(true);
    // The loop ends only when Open succeeds or an error is rethrown.
    while (true) {
        try {
            counter.Open();
            break;
        } catch (const EDBEngineError &e) {
            // Trying again helps a counter that stays busy, never one the user may not write nor
            // a log-on the server refuses: that error is shown as it is.
            if (e.ErrorCode() == lx::db::ErrorCodes::AccessDenied || e.ErrorCode() == lx::db::ErrorCodes::LogOnRefused)
                throw;
            const lx::ui::Answer answer = lx::ui::messageBoxes().show(
                nullptr, lx::ui::BoxKind::Question, QString(),
                u"Ik kan de tabel NEXTNO.DAT niet openen. Nog eens proberen?"_s);
            if (answer != lx::ui::Answer::Yes)
                throw;
            // "Stoppen" in the wait is "Nee".
            if (e.ErrorCode() == lx::db::ErrorCodes::ServerUnreachable && !ServerWait::WaitForSchoolServer())
                throw;
        }
    }
    // An empty counter has no row to draw from, so it is reported as a missing record naming the
    // alias.
    if (counter.IsEmpty())
        throw EDBEngineError(lx::db::ErrorCodes::RecordMissing,
                             u"De tabel NEXTNO.DAT van database %1 is leeg."_s.arg(alias), u"NEXTNO.DAT"_s);
    counter.Edit();
    const int number = counter.FieldByName(u"No"_s).AsInteger();
    // With No = 1000 and count = 5 the call returns 1000 and stores 1005. A count of 0 or below is
    // treated as 1.
    counter.FieldByName(u"No"_s).SetAsInteger(number + std::max(count, 1));
    counter.Post();
    counter.Close();
    return number;
}

int GetNextNo()
{
    return DrawNextNo(Aliases::Product, lx::db::TSession::Default());
}

void CheckPupilNotLocked(TTable &pupils)
{
    if (!pupils.IsRecordLocked())
        return;
    lx::ui::error(PupilLockedMessage);
    // Abort is thrown after the box is shown, so the caller stops without a second message.
    throw lx::ui::Abort();
}

void WriteActivityLog(int pupilNo, const QString &action, lx::db::TSession &session, const QString &centralAlias)
{
    TTable log(centralAlias, u"log.dat"_s);
    log.SetSession(session);
    log.Open();
    log.Append();
    log.FieldByName(u"PupilNo"_s).SetAsInteger(pupilNo);
    log.FieldByName(u"Datum"_s).SetAsTime(lx::Clock::now().time());
    log.FieldByName(u"Action"_s).SetAsString(action);
    log.FieldByName(u"AppName"_s).SetAsString(u"Lexvane"_s);
    log.Post();
    log.Close();
}

void WriteActivityLog(int pupilNo, const QString &action)
{
    WriteActivityLog(pupilNo, action, lx::db::TSession::Default(), Aliases::Central);
}

} // namespace Misc
