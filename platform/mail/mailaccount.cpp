#include "platform/mail/mailaccount.h"

#include "platform/text/cp1252.h"
#include "platform/text/inifile.h"

#include <array>

using namespace Qt::StringLiterals;

namespace lx::mail {

namespace {

// Shift per position (1 to 15; later positions use the last). Every value lies in 1..15, so a
// scrambled character stays a visible ASCII character that the ini file keeps as it is.
constexpr std::array<unsigned char, 15> kShifts{7, 3, 12, 5, 9, 14, 2, 11, 6, 13, 4, 10, 8, 15, 1};

unsigned char shiftAt(int position)
{
    return kShifts[std::min<std::size_t>(std::size_t(position), kShifts.size()) - 1];
}

QByteArray encodeBytes(const QByteArray &plain)
{
    QByteArray stored;
    for (int i = 0; i < plain.size(); ++i) {
        const auto c = static_cast<unsigned char>(plain[i]);
        if (c >= '0' && c <= 'z') {
            stored += char((c - shiftAt(i + 1)) & 0xFF);
        } else {
            stored += '{';
            stored += char(c);
        }
    }
    return stored;
}

QByteArray decodeBytes(const QByteArray &stored)
{
    QByteArray plain;
    for (int i = 0; i < stored.size(); ++i) {
        if (stored[i] == '{') {
            // Ini files drop trailing blanks, so a password that ended in a blank comes back as
            // a lone "{" at the end: that blank is restored.
            plain += i + 1 < stored.size() ? stored[++i] : ' ';
            continue;
        }
        const auto c = static_cast<unsigned char>(stored[i]);
        plain += char((c + shiftAt(int(plain.size()) + 1)) & 0xFF);
    }
    return plain;
}

} // namespace

QString ScrambleText(const QString &text, bool encode)
{
    const QByteArray bytes = lx::cp1252::encode(text);
    return lx::cp1252::decode(encode ? encodeBytes(bytes) : decodeBytes(bytes));
}

bool readMailAccount(const QString &iniPath, MailAccount &account)
{
    account = MailAccount();
    const lx::IniFile ini(iniPath);
    if (!ini.loadError().isEmpty() || !ini.exists())
        return false;
    const QString section = u"SetUp"_s;
    account.host = ini.readString(section, u"Host"_s).trimmed();
    account.port = ini.readInteger(section, u"Port"_s, 25);
    if (account.port <= 0 || account.port > 65535)
        account.port = 25;
    account.userName = ini.readString(section, u"UserName"_s);
    account.verificatie = ini.readBool(section, u"Verificatie"_s, false);
    account.password = ScrambleText(ini.readString(section, u"PassWord"_s), false);
    return true;
}

} // namespace lx::mail
