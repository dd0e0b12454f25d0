/*
 * Splits the input into four pieces that fill an outgoing mail, composes it, and checks the raw
 * message. Each header line must end in CR LF and hold only printable ASCII. The body is decoded
 * as quoted-printable, where "=" with two hex digits is one byte and a trailing "=" joins the next
 * line, and it must equal the body with every line break turned into CR LF.
 */
#include "tests/fuzz/fuzzsupport.h"

#include "platform/mail/mailmessage.h"

#include <QDateTime>

// A report mail built from whatever the recipients, subject and body hold: the addresses that
// pass are plain, the headers stay headers, the body's lines are short, never a lone dot and
// decode back to the body.
LX_FUZZ_TARGET(mailmessage)
{
    const QStringList parts = lx::fuzz::pieces(data, size, 4);
    lx::mail::OutgoingMail mail;
    mail.to = lx::mail::parseAddresses(parts[0]);
    for (const QString &address : mail.to) {
        lx::fuzz::check(lx::mail::isMailAddress(address), "mail: parsed address is no address");
        for (QChar c : address)
            lx::fuzz::check(c.unicode() > 0x20 && c.unicode() < 0x7F, "mail: address holds no printable ASCII");
    }
    // An invalid sender falls back to a fixed address, and an empty recipient list gets one, so
    // composing always has both.
    mail.from = lx::mail::isMailAddress(parts[1]) ? parts[1] : QStringLiteral("juf@school.nl");
    if (mail.to.isEmpty())
        mail.to = QStringList{QStringLiteral("ouder@thuis.nl")};
    mail.subject = parts[2];
    mail.htmlBody = parts[3];
    // A fixed date and message id keep the composed headers the same for a given input.
    mail.date = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7), Qt::UTC);
    mail.messageId = QStringLiteral("abc@school.nl");
    // Only runs the byte decoder on the raw input; its result is not checked.
    lx::mail::textFromBytes(lx::fuzz::bytes(data, size).constData());

    const QByteArray message = lx::mail::composeMessage(mail);
    const qsizetype headEnd = message.indexOf("\r\n\r\n");
    lx::fuzz::check(headEnd > 0, "mail: no end of the headers");
    const QList<QByteArray> headers = message.left(headEnd).split('\n');
    for (const QByteArray &line : headers) {
        // The split is on LF, so every line but the last still carries its CR; the last has none
        // because the "\r\n\r\n" search cut there.
        lx::fuzz::check(line.endsWith('\r') || &line == &headers.back(), "mail: header line without CR LF");
        const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
        lx::fuzz::check(!bare.contains('\r'), "mail: lone CR in a header");
        for (char c : bare)
            lx::fuzz::check(c >= 0x20 && c < 0x7F, "mail: header byte beyond printable ASCII");
        // A line that starts with a space continues the header above it.
        lx::fuzz::check(bare.startsWith(' ') || bare.contains(": "), "mail: header line that is no header");
    }

    QByteArray decoded;
    const QList<QByteArray> body = message.mid(headEnd + 4).split('\n');
    for (const QByteArray &raw : body) {
        QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        lx::fuzz::check(line.size() <= 76, "mail: body line longer than 76");
        lx::fuzz::check(!line.startsWith('.'), "mail: body line starts with a dot");
        const bool soft = line.endsWith('=');
        if (soft)
            line.chop(1);
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == '=') {
                // Example: in "a=3D" the "3D" decodes to '='; an "=" with fewer than two
                // characters after it is a cut escape.
                lx::fuzz::check(i + 2 < line.size(), "mail: cut escape");
                decoded += char(line.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else {
                decoded += line[i];
            }
        }
        if (!soft)
            decoded += "\r\n";
    }
    // The message ends with one CR LF of its own after the body.
    QByteArray expected = mail.htmlBody.toUtf8();
    // Any CR LF, lone CR or lone LF becomes CR LF, e.g. "a\rb\nc" gives "a\r\nb\r\nc".
    expected.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    lx::fuzz::check(decoded == expected + "\r\n\r\n" || decoded == expected + "\r\n", "mail: body does not decode back");
    return 0;
}
