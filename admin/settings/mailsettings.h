#pragma once

#include <QString>

// The e-mail account of the central register's "mail.ini" and this computer's post-office mark,
// without any widget: the settings form reads and writes them through here.
namespace lx::admin {

struct TMailSettings
{
    QString host;
    QString port = QStringLiteral("25"); // as typed; a text that is no number reads back as 25
    QString userName;
    bool verificatie = false;
    QString password; // plain; stored scrambled
};

// MainDir + "/../cdbzandor/mail.ini", absolute.
QString MailIniPath();
// MainDir + "/lexvane.ini".
QString LexvaneIniPath();

TMailSettings LoadMailSettings(const QString &iniPath);
// Writes the five keys of section "SetUp" in their order and flushes the file; a file that
// cannot be written throws a UserError with the reason, the old file stays as it was.
void SaveMailSettings(const QString &iniPath, const TMailSettings &settings);
// Section "UseAsPostOffice" of "lexvane.ini": "1" or "0" under the computer's name.
void WritePostOfficeMark(const QString &iniPath, const QString &computerName, bool useAsPostOffice);

} // namespace lx::admin
