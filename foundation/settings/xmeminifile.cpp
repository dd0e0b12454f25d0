/*
 * Adds text booleans to the ini class: reading accepts only "true" in any case as true, and
 * writing stores "true" or "false".
 */
#include "foundation/settings/xmeminifile.h"

using namespace Qt::StringLiterals;

bool TXMemIniFile::ReadBoolean(const QString &section, const QString &key, bool def) const
{
    // The default goes in as its own text, so a missing key returns def.
    const QString text = readString(section, key, def ? u"true"_s : u"false"_s);
    return text.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

void TXMemIniFile::WriteBoolean(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? u"true"_s : u"false"_s);
}
