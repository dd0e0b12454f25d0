#pragma once

#include "utilities/manager/edexfiles.h"

#include "platform/db/database.h"

#include <QString>

#include <memory>

namespace lx::db {
class TTable;
}

// Writing imported groups and pupils into the central register ("CDBZANDOR" of a session).
namespace Zandor {

struct TImportResult
{
    int PupilMapNo = 0;
    int PupilCount = 0;
};

// Appends one new group named `groupName` at the end of the group list, with these pupils in
// it, in one transaction: after any error nothing of it is stored and the error reaches the
// caller. The group draws its PupilMapNo and OrderNo and every pupil his PupilNo from the
// register's counter, all in one draw. Nothing is checked for duplicates: importing a group
// twice gives two groups.
TImportResult ImportEdexGroup(lx::db::TSession &session, const QString &groupName,
                              const QList<Edex::TEdexPupil> &pupils);

// Imports groups one after another, each as ImportEdexGroup does, with the group and pupil
// tables open from the first group to the last instead of opened again for each.
class TGroupImporter
{
public:
    explicit TGroupImporter(lx::db::TSession &session);
    ~TGroupImporter();
    TGroupImporter(const TGroupImporter &) = delete;
    TGroupImporter &operator=(const TGroupImporter &) = delete;

    TImportResult Import(const QString &groupName, const QList<Edex::TEdexPupil> &pupils);

private:
    lx::db::TSession &m_session;
    std::unique_ptr<lx::db::TTable> m_groups;
    std::unique_ptr<lx::db::TTable> m_pupils;
};

} // namespace Zandor
