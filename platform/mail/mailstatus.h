#pragma once

// What _MailThisStatus of the mail library returns. Shared by the library and the programs that
// load it; the numbers are part of the library's interface and never change.
namespace lx::mail {

enum MailStatus : int {
    MailSent = 0,
    MailNoAccount = 1,      // "mail.ini" missing, unreadable or without a host
    MailBadAddress = 2,     // a recipient or sender that is no mail address
    MailNoConnection = 3,   // the server could not be reached
    MailLoginRefused = 4,   // the server refused the user name or password
    MailRefused = 5,        // the server refused the sender, a recipient or the message
    MailFailed = 6,         // anything else
    MailNoTls = 7,          // a login was to be sent, but the server gave no TLS connection
};

} // namespace lx::mail
