/*
 * Builds the pupils' calculated full name, draws numbers from the register's counter and holds the
 * period unit texts. AddFullNameField gives a pupils table the FullName field and its handler. The
 * handler then fills that field for each record from FirstName, InBetween and LastName through
 * FullName.
 */
#include "foundation/central/centralregister.h"

#include "foundation/settings/counters.h"
#include "foundation/settings/databases.h"

using namespace Qt::StringLiterals;

namespace Zandor {

namespace {
// One value serves both FullName's cut and the calculated field's declared size, so the computed
// text always fits the field.
constexpr int FullNameSize = 60;
}

QString FullName(const QString &firstName, const QString &inBetween, const QString &lastName)
{
    // Example: "Jan", "van", "Dijk" gives "Jan van Dijk"; "Jan", "", "Dijk" gives "Jan Dijk", with
    // no double blank.
    const QString name = inBetween.isEmpty() ? firstName + u' ' + lastName
                                             : firstName + u' ' + inBetween + u' ' + lastName;
    return name.left(FullNameSize);
}

void AddFullNameField(lx::db::TTable &pupils)
{
    pupils.AddCalcField(u"FullName"_s, lx::db::TFieldType::String, FullNameSize);
    pupils.OnCalcFields = tbPupilsCalcFields;
}

void tbPupilsCalcFields(lx::db::TTable &pupils)
{
    pupils.FieldByName(u"FullName"_s)
        .SetAsString(FullName(pupils.FieldByName(u"FirstName"_s).AsString(),
                              pupils.FieldByName(u"InBetween"_s).AsString(),
                              pupils.FieldByName(u"LastName"_s).AsString()));
}

int GetNextCentralNo(lx::db::TSession &session)
{
    return Misc::DrawNextNo(Aliases::Central, session);
}

int GetNextCentralNo()
{
    return GetNextCentralNo(lx::db::TSession::Default());
}

int GetNextCentralNos(lx::db::TSession &session, int count)
{
    return Misc::DrawNextNo(Aliases::Central, session, count);
}

const QStringList &PeriodTexts()
{
    static const QStringList texts{u"dagen"_s,   u"weken"_s,     u"maanden"_s,   u"zondag"_s,  u"maandag"_s,
                                   u"dinsdag"_s, u"woensdag"_s,  u"donderdag"_s, u"vrijdag"_s, u"zaterdag"_s};
    return texts;
}

} // namespace Zandor
