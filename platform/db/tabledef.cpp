/*
 * Holds the engine's error type, the process-wide choice of whom messages address, and small
 * lookups over table definitions: a field by name ignoring case, a table's base name, and a field
 * type's printable name. The audience is stored as a property on the application instance, so
 * everything in the process that reads it through MessagesAudience sees the same value.
 */
#include "platform/db/tabledef.h"
#include "platform/db/dberror.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace lx::db {

EDBEngineError::EDBEngineError(int code, const QString &message, const QString &tableName)
    : std::runtime_error(message.toStdString())
    , m_code(code)
    , m_message(message)
    , m_tableName(tableName)
{
}

namespace {
// Kept on the application object: the exercise modules, libraries with their own copy of this
// code, run in the launcher's process and must word their messages for its pupil too.
constexpr char AudienceProperty[] = "lxMessagesForPupils";
} // namespace

void SetAudience(Audience audience)
{
    // Without an application object the call does nothing, and MessagesAudience then answers
    // Staff.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(AudienceProperty, audience == Audience::Pupils);
}

Audience MessagesAudience()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->property(AudienceProperty).toBool() ? Audience::Pupils : Audience::Staff;
}

const TFieldDef *TTableDef::field(const QString &fieldName) const
{
    for (const TFieldDef &f : fields) {
        // The first match in field order wins; when no name matches, the result is nullptr.
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

QString baseTableName(const QString &tableName)
{
    QString base = tableName.trimmed().toLower();
    // Example: " NEXTNO.DAT " is trimmed and lowered to "nextno.dat", then loses its
    // four-character suffix to give "nextno".
    if (base.endsWith(u".dat"_s))
        base.chop(4);
    return base;
}

QString fieldTypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::String: return u"String"_s;
    case TFieldType::Smallint: return u"Smallint"_s;
    case TFieldType::Integer: return u"Integer"_s;
    case TFieldType::AutoInc: return u"AutoInc"_s;
    case TFieldType::Boolean: return u"Boolean"_s;
    case TFieldType::Float: return u"Float"_s;
    case TFieldType::Date: return u"Date"_s;
    case TFieldType::Time: return u"Time"_s;
    case TFieldType::DateTime: return u"DateTime"_s;
    case TFieldType::Memo: return u"Memo"_s;
    case TFieldType::Blob: return u"Blob"_s;
    case TFieldType::Graphic: return u"Graphic"_s;
    }
    // Reached only for a value outside the enumerators, which gives an empty name.
    return {};
}

} // namespace lx::db
