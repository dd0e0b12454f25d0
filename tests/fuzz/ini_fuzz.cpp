#include "tests/fuzz/fuzzsupport.h"

#include "platform/text/inifile.h"

// An ini text as read from a damaged or foreign file: what it reads back as is written the
// same way again, and every key it lists can be read.
LX_FUZZ_TARGET(ini)
{
    lx::IniFile ini;
    ini.parse(lx::fuzz::text(data, size));
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            ini.readString(section, key);
            ini.readInteger(section, key, 0);
            ini.readFloat(section, key, 0);
            ini.readBool(section, key, false);
        }
    }
    const QString written = ini.toText();
    lx::IniFile again;
    again.parse(written);
    lx::fuzz::check(again.toText() == written, "ini: written text reads back differently");
    lx::fuzz::check(again.sections() == ini.sections(), "ini: sections change when read back");

    const QStringList sections = ini.sections();
    if (!sections.isEmpty()) {
        ini.writeString(sections.first(), QStringLiteral("Sleutel"), QStringLiteral("waarde"));
        lx::fuzz::check(ini.readString(sections.first(), QStringLiteral("sleutel")) == QStringLiteral("waarde"),
                        "ini: a written key is not read back");
        ini.eraseSection(sections.last());
        ini.toText();
    }
    return 0;
}
