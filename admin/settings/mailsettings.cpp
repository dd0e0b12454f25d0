/*
 * Reads and writes the mail account in section SetUp of mail.ini, and this computer's post-office
 * mark in lexvane.ini. Every account key is described once in mailFields, with how to compare,
 * copy and write it. SaveMailChanges walks that list to decide, field by field, what she changed
 * and whether another user changed the same field since it was shown. Loading and saving go
 * through loadOrThrow and saveOrThrow, which turn a file error into a UserError.
 */
#include "admin/settings/mailsettings.h"

#include "foundation/settings/shownvalue.h"
#include "foundation/helpers/xdos.h"
#include "platform/mail/mailaccount.h"
#include "platform/text/inifile.h"
#include "platform/ui/application.h"

#include <QDir>

#include <functional>
#include <vector>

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
    // cleanPath removes the ".." step: a main directory /opt/lx/main gives
    // /opt/lx/cdbzandor/mail.ini.
    return QDir::cleanPath(QDir(XDos::MainDir()).absoluteFilePath(u"../cdbzandor/mail.ini"_s));
}

QString LexvaneIniPath()
{
    return QDir(XDos::MainDir()).absoluteFilePath(u"lexvane.ini"_s);
}

namespace {

TMailSettings settingsIn(const lx::IniFile &ini)
{
    TMailSettings settings;
    settings.host = ini.readString(kSetUp, u"Host"_s);
    // Read as a number with 25 as the default and turned back into text, so a stored port that is
    // not a number shows as 25.
    settings.port = QString::number(ini.readInteger(kSetUp, u"Port"_s, 25));
    settings.userName = ini.readString(kSetUp, u"UserName"_s);
    settings.verificatie = ini.readBool(kSetUp, u"Verificatie"_s, false);
    // Unscrambled here with false; the write in mailFields scrambles again with true.
    settings.password = lx::mail::ScrambleText(ini.readString(kSetUp, u"PassWord"_s), false);
    return settings;
}

// One key of the account: its caption in messages, its value as compared, and its writing.
struct MailField
{
    QString key;
    QString caption;
    std::function<QString(const TMailSettings &)> value;
    // Copies one member from one settings value to another; used to put refused fields back as
    // they are stored.
    std::function<void(TMailSettings &to, const TMailSettings &from)> take;
    std::function<void(lx::IniFile &, const TMailSettings &)> write;
};

template <class T>
std::function<void(TMailSettings &, const TMailSettings &)> taking(T TMailSettings::*member)
{
    // A pointer to member lets one copier serve every field, whatever its type.
    return [member](TMailSettings &to, const TMailSettings &from) { to.*member = from.*member; };
}

// In the order of the file.
const std::vector<MailField> &mailFields()
{
    static const std::vector<MailField> fields{
        {u"Host"_s, u"Host"_s, [](const TMailSettings &s) { return s.host; }, taking(&TMailSettings::host),
         [](lx::IniFile &ini, const TMailSettings &s) { ini.writeString(kSetUp, u"Host"_s, s.host); }},
        {u"Port"_s, u"Poort"_s, [](const TMailSettings &s) { return s.port; }, taking(&TMailSettings::port),
         [](lx::IniFile &ini, const TMailSettings &s) { ini.writeString(kSetUp, u"Port"_s, s.port); }},
        {u"UserName"_s, u"Gebruikersnaam"_s, [](const TMailSettings &s) { return s.userName; },
         taking(&TMailSettings::userName),
         [](lx::IniFile &ini, const TMailSettings &s) { ini.writeString(kSetUp, u"UserName"_s, s.userName); }},
        {u"Verificatie"_s, u"Verificatie"_s, [](const TMailSettings &s) { return s.verificatie ? u"1"_s : u"0"_s; },
         taking(&TMailSettings::verificatie),
         [](lx::IniFile &ini, const TMailSettings &s) { ini.writeBool(kSetUp, u"Verificatie"_s, s.verificatie); }},
        // Compared as she typed it; stored scrambled, as always.
        {u"PassWord"_s, u"Wachtwoord"_s, [](const TMailSettings &s) { return s.password; },
         taking(&TMailSettings::password),
         [](lx::IniFile &ini, const TMailSettings &s) {
             ini.writeString(kSetUp, u"PassWord"_s, lx::mail::ScrambleText(s.password, true));
         }},
    };
    return fields;
}

lx::IniFile loadOrThrow(const QString &iniPath)
{
    lx::IniFile ini(iniPath);
    if (!ini.loadError().isEmpty())
        throw lx::ui::UserError(ini.loadError());
    return ini;
}

} // namespace

TMailSettings LoadMailSettings(const QString &iniPath)
{
    return settingsIn(loadOrThrow(iniPath));
}

TMailSaveResult SaveMailChanges(const QString &iniPath, const TMailSettings &shown, const TMailSettings &entered)
{
    lx::IniFile ini = loadOrThrow(iniPath);
    TMailSaveResult result;
    const TMailSettings now = settingsIn(ini);
    std::vector<const MailField *> toWrite;
    for (const MailField &field : mailFields()) {
        // Both the stored and the shown value are the form's shown value, since that is what was
        // stored when the form was shown.
        const TShownValue<QString> shownValue{field.value(shown), field.value(shown)};
        if (shownValue.ChangedHere(field.value(entered))) {
            // A field that both she and someone else changed is refused: shown host a, typed b and
            // stored now c puts Host in changedElsewhere.
            if (shownValue.ChangedElsewhere(field.value(now)))
                result.changedElsewhere << field.caption;
            toWrite.push_back(&field);
        } else if (!ini.hasKey(kSetUp, field.key)) {
            toWrite.push_back(&field); // as shown: nobody has stored it
        }
    }
    // One refused field stops the whole save, and with nothing to write the file is not saved at
    // all; either way, stored reports the file as it was read.
    if (!result.changedElsewhere.isEmpty() || toWrite.empty()) {
        result.stored = now;
        return result;
    }
    for (const MailField *field : toWrite)
        field->write(ini, entered);
    saveOrThrow(ini); // the password is only scrambled: for the school's group alone
    // Read back from the saved file, so stored reflects what was written, including the port and
    // scramble round trips.
    result.stored = settingsIn(ini);
    return result;
}

void WritePostOfficeMark(const QString &iniPath, const QString &computerName, bool useAsPostOffice)
{
    lx::IniFile ini(iniPath);
    if (!ini.loadError().isEmpty())
        throw lx::ui::UserError(ini.loadError());
    // The computer's name is the key, so each computer keeps its own mark in the shared file.
    ini.writeBool(u"UseAsPostOffice"_s, computerName, useAsPostOffice);
    saveOrThrow(ini);
}

QString ReadPostOfficeMark(const QString &iniPath, const QString &computerName)
{
    const lx::IniFile ini = loadOrThrow(iniPath);
    // An absent key gives an empty text, so the caller can tell a missing mark from a stored 0.
    if (!ini.hasKey(u"UseAsPostOffice"_s, computerName))
        return {};
    return ini.readBool(u"UseAsPostOffice"_s, computerName, false) ? u"1"_s : u"0"_s;
}

TMailSettings WithRefusedAsStored(TMailSettings settings, const TMailSaveResult &result)
{
    for (const MailField &field : mailFields()) {
        // Refused fields are matched by caption, the same text SaveMailChanges put in the list;
        // fields that were not refused keep what she typed.
        if (result.changedElsewhere.contains(field.caption))
            field.take(settings, result.stored);
    }
    return settings;
}

} // namespace lx::admin
