#include "tests/fuzz/fuzzsupport.h"

#include "platform/mail/mailaccount.h"
#include "platform/text/cp1252.h"
#include "platform/text/inifile.h"

// The mail password as "mail.ini" keeps it: any password scrambles back to itself, a printable
// one also after its way through the ini file; a stored text that no program wrote unscrambles
// without harm.
LX_FUZZ_TARGET(mailscramble)
{
    const QString password = lx::cp1252::decode(lx::fuzz::bytes(data, size));
    const QString stored = lx::mail::ScrambleText(password, true);
    lx::fuzz::check(lx::mail::ScrambleText(stored, false) == password, "mailscramble: a password does not unscramble");
    lx::mail::ScrambleText(password, false);

    bool printable = true;
    for (const QChar c : password)
        printable = printable && c.unicode() >= 0x20 && c.unicode() != 0x7F && !(c.unicode() >= 0x80 && c.unicode() < 0xA0);
    if (!printable)
        return 0;
    lx::IniFile ini;
    ini.parse(QStringLiteral("[SetUp]\r\nHost=smtp.school.nl\r\n"));
    ini.writeString(QStringLiteral("SetUp"), QStringLiteral("PassWord"), stored);
    lx::IniFile again;
    again.parse(ini.toText());
    const QString read = again.readString(QStringLiteral("SetUp"), QStringLiteral("PassWord"));
    lx::fuzz::check(lx::mail::ScrambleText(read, false) == password, "mailscramble: the password changes in mail.ini");
    lx::fuzz::check(again.readString(QStringLiteral("SetUp"), QStringLiteral("Host")) == QStringLiteral("smtp.school.nl"),
                    "mailscramble: the password spills into another key");
    return 0;
}
