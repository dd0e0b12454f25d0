/*
 * Puts the demo school's name under [school] "name" in lx.ini unless one is already there. A save
 * failure is reported with its error text instead of throwing.
 */
#include "tools/lxinstall/demosheets.h"

#include "platform/text/inifile.h"

using namespace Qt::StringLiterals;

namespace lx::install {

void WriteDemoSchoolName(const InstallContext &context)
{
    lx::IniFile ini(context.productDir + u"/lx.ini"_s);
    if (!ini.readString(u"school"_s, u"name"_s).isEmpty())
        return;
    ini.writeString(u"school"_s, u"name"_s, u"Demoschool De Regenboog"_s);
    QString error;
    if (ini.save(&error))
        context.report->append(u"De naam van de demoschool staat in lx.ini (voor de werkbladen)."_s);
    else
        context.report->append(error);
}

} // namespace lx::install
