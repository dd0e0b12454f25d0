#pragma once

#include "platform/mail/mailaccount.h"
#include "platform/mail/mailmessage.h"
#include "platform/mail/mailstatus.h"

#include <QString>

namespace lx::mail {

// Sends one mail over SMTP: STARTTLS when the server offers it (port 465 speaks TLS at once),
// logging in when the account asks. Returns a MailStatus. Nothing is logged.
int sendSmtp(const MailAccount &account, const OutgoingMail &mail);

// What the library's exports do: read the account of the ini file and send the HTML body to the
// recipient. The sender is the account's user name when that is a mail address, otherwise the
// sixth argument (callers pass the recipient). flags is reserved and passed as 0.
int mailThis(const QString &subject, const QString &body, const QString &recipient,
             const QString &iniPath, int flags, const QString &recipient2);

} // namespace lx::mail
