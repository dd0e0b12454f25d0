#pragma once

#include <QString>
#include <QStringList>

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

// What storing a form's account gave: the fields refused, by their captions, and the account as
// stored now.
struct TMailSaveResult
{
    QStringList changedElsewhere;
    TMailSettings stored;
};
// For a form that showed `shown` (as then stored) and now holds `entered`: writes the fields she
// changed, and a key the file lacks, into section "SetUp" (its five keys in their order) and
// flushes the file. When another user has changed one of her fields since it was shown, nothing
// is stored and the result names those fields. A file that cannot be read or written throws a
// UserError with the reason; the old file then stays as it was.
TMailSaveResult SaveMailChanges(const QString &iniPath, const TMailSettings &shown, const TMailSettings &entered);
// The settings with the fields the result refused as they are stored now.
TMailSettings WithRefusedAsStored(TMailSettings settings, const TMailSaveResult &result);
// Section "UseAsPostOffice" of "lexvane.ini": "1" or "0" under the computer's name.
void WritePostOfficeMark(const QString &iniPath, const QString &computerName, bool useAsPostOffice);
// The computer's mark as stored there: "1", "0", or empty when the file has none for it.
QString ReadPostOfficeMark(const QString &iniPath, const QString &computerName);

} // namespace lx::admin
