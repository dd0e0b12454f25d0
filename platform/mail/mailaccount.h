#pragma once

#include <QString>

namespace lx::mail {

// The reversible scramble of the password stored in "mail.ini". Characters "0" to "z" are shifted
// down by a table value chosen by their position; any other character is stored as "{" followed
// by the character itself. Works on Windows-1252 codes, modulo 256.
QString ScrambleText(const QString &text, bool encode);

// The account of section "SetUp" of "mail.ini".
struct MailAccount
{
    QString host;
    int port = 25;
    QString userName;
    bool verificatie = false;
    QString password; // unscrambled; never logged or shown
};

// False with the account left at its defaults when the file is missing or cannot be read.
bool readMailAccount(const QString &iniPath, MailAccount &account);

} // namespace lx::mail
