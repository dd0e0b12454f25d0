#include "admin/settings/mailsettings.h"

#include "foundation/helpers/xdos.h"
#include "platform/mail/mailaccount.h"
#include "platform/text/inifile.h"
#include "platform/ui/application.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

const QString kSetUp = u"SetUp"_s;

void saveOrThrow(const lx::IniFile &ini)
{
    QString error;
    if (!ini.save(&error))
        throw lx::ui::UserError(error);
}

} // namespace

QString MailIniPath()
{
    return QDir::cleanPath(QDir(XDos::MainDir()).absoluteFilePath(u"../cdbzandor/mail.ini"_s));
}

QString LexvaneIniPath()
{
    return QDir(XDos::MainDir()).absoluteFilePath(u"lexvane.ini"_s);
}

TMailSettings LoadMailSettings(const QString &iniPath)
{
    const lx::IniFile ini(iniPath);
    if (!ini.loadError().isEmpty())
        throw lx::ui::UserError(ini.loadError());
    TMailSettings settings;
    settings.host = ini.readString(kSetUp, u"Host"_s);
    settings.port = QString::number(ini.readInteger(kSetUp, u"Port"_s, 25));
    settings.userName = ini.readString(kSetUp, u"UserName"_s);
    settings.verificatie = ini.readBool(kSetUp, u"Verificatie"_s, false);
    settings.password = lx::mail::ScrambleText(ini.readString(kSetUp, u"PassWord"_s), false);
    return settings;
}

void SaveMailSettings(const QString &iniPath, const TMailSettings &settings)
{
    lx::IniFile ini(iniPath);
    if (!ini.loadError().isEmpty())
        throw lx::ui::UserError(ini.loadError());
    ini.writeString(kSetUp, u"Host"_s, settings.host);
    ini.writeString(kSetUp, u"Port"_s, settings.port);
    ini.writeString(kSetUp, u"UserName"_s, settings.userName);
    ini.writeBool(kSetUp, u"Verificatie"_s, settings.verificatie);
    ini.writeString(kSetUp, u"PassWord"_s, lx::mail::ScrambleText(settings.password, true));
    QString error;
    if (!ini.save(&error)) // the password is only scrambled: for the school's group alone
        throw lx::ui::UserError(error);
}

void WritePostOfficeMark(const QString &iniPath, const QString &computerName, bool useAsPostOffice)
{
    lx::IniFile ini(iniPath);
    if (!ini.loadError().isEmpty())
        throw lx::ui::UserError(ini.loadError());
    ini.writeBool(u"UseAsPostOffice"_s, computerName, useAsPostOffice);
    saveOrThrow(ini);
}

} // namespace lx::admin
