/*
 * Imports a named group of pupils into the central tables. ImportEdexGroup builds a
 * TGroupImporter, whose constructor opens the pmaps and pupils tables on the caller's session with
 * controls disabled. Import then adds one group row, plus one pupil row per input, inside one
 * transaction over both tables. If anything throws, the pending rows are cancelled and the
 * exception is rethrown.
 */
#include "utilities/manager/pupilimport.h"

#include "foundation/central/centralregister.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace Zandor {

namespace {

void setPupil(TTable &t, int pupilNo, int pupilMapNo, const Edex::TEdexPupil &p)
{
    t.FieldByName(u"PupilNo"_s).SetAsInteger(pupilNo);
    t.FieldByName(u"PupilMapNo"_s).SetAsInteger(pupilMapNo);
    t.FieldByName(u"LastName"_s).SetAsString(p.LastName);
    t.FieldByName(u"InBetween"_s).SetAsString(p.InBetween);
    t.FieldByName(u"FirstName"_s).SetAsString(p.FirstName);
    t.FieldByName(u"Address"_s).SetAsString(p.Address);
    t.FieldByName(u"PostCode"_s).SetAsString(p.PostCode);
    t.FieldByName(u"City"_s).SetAsString(p.City);
    // An invalid date leaves BornDate as the appended row has it.
    if (p.BornDate.isValid())
        t.FieldByName(u"BornDate"_s).SetAsDate(p.BornDate);
}

} // namespace

TImportResult ImportEdexGroup(lx::db::TSession &session, const QString &groupName,
                              const QList<Edex::TEdexPupil> &pupils)
{
    return TGroupImporter(session).Import(groupName, pupils);
}

TGroupImporter::TGroupImporter(lx::db::TSession &session)
    : m_session(session)
    , m_groups(std::make_unique<TTable>(Aliases::Central, u"pmaps"_s))
    , m_pupils(std::make_unique<TTable>(Aliases::Central, u"pupils"_s))
{
    m_groups->SetSession(session);
    m_pupils->SetSession(session);
    m_groups->Open();
    m_pupils->Open();
    m_groups->DisableControls();
    m_pupils->DisableControls();
}

TGroupImporter::~TGroupImporter() = default;

TImportResult TGroupImporter::Import(const QString &groupName, const QList<Edex::TEdexPupil> &pupils)
{
    TTable &pmaps = *m_groups;
    TTable &pupilsTable = *m_pupils;
    // Group key, group order and the pupils' keys, consecutive as separate draws would give.
    const int first = GetNextCentralNos(m_session, 2 + int(pupils.size()));
    TImportResult result;
    result.PupilMapNo = first;
    try {
        // Both tables share this transaction, and it is committed only after the group and every
        // pupil row have posted.
        lx::db::TTransaction transaction(m_session.Database(Aliases::Central), {u"pmaps"_s, u"pupils"_s});
        pmaps.Append();
        pmaps.FieldByName(u"PupilMapNo"_s).SetAsInteger(first);
        pmaps.FieldByName(u"OrderNo"_s).SetAsInteger(first + 1);
        pmaps.FieldByName(u"Name"_s).SetAsString(groupName);
        pmaps.Post();
        int pupilNo = first + 2;
        for (const Edex::TEdexPupil &p : pupils) {
            pupilsTable.Append();
            setPupil(pupilsTable, pupilNo++, first, p);
            pupilsTable.Post();
        }
        transaction.Commit();
    } catch (...) {
        // A row that failed to post is not posted again with the next group.
        pmaps.Cancel();
        pupilsTable.Cancel();
        throw;
    }
    // The count is filled in only after the commit succeeds, so a thrown import returns no result.
    result.PupilCount = int(pupils.size());
    return result;
}

} // namespace Zandor
