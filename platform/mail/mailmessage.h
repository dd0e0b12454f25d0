#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lx::mail {

// Text handed to the library as bytes: UTF-8 when the bytes are valid UTF-8, otherwise
// Windows-1252 (the programs of old passed Windows-1252).
QString textFromBytes(const char *bytes);

// The addresses of a recipient text ("a@b.nl; c@d.nl"); empty when any of them is no plain mail
// address (printable ASCII only: nothing that could add a header or a command line, nothing that
// would be mangled in the "To:" header).
QStringList parseAddresses(const QString &text);
bool isMailAddress(const QString &text);

struct OutgoingMail
{
    QString from;
    QStringList to;
    QString subject;
    QString htmlBody;
    QDateTime date;
    QString messageId; // without the angle brackets
};

// The whole message as sent: headers with encoded words where needed, an HTML body in UTF-8,
// quoted-printable, CR LF line ends.
QByteArray composeMessage(const OutgoingMail &mail);

// Pieces, open for tests.
QByteArray encodeHeaderText(const QString &text);
QByteArray quotedPrintable(const QByteArray &utf8);

} // namespace lx::mail
