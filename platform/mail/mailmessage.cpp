#include "platform/mail/mailmessage.h"

#include "platform/text/cp1252.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace lx::mail {

namespace {

constexpr int kMaxLine = 76;

bool isPlainHeaderText(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return !text.contains(u"=?"_s);
}

// RFC 5322 date in English, whatever the locale of the machine, with the moment's own offset
// from UTC ("+0100"). The sign is a text of its own: a bare character in arg() is a number.
QByteArray mailDate(const QDateTime &moment)
{
    const int offset = moment.offsetFromUtc() / 60;
    const QString zone = (offset < 0 ? u"-"_s : u"+"_s)
                         + u"%1%2"_s.arg(std::abs(offset) / 60, 2, 10, QChar(u'0')).arg(std::abs(offset) % 60, 2, 10, QChar(u'0'));
    return (QLocale::c().toString(moment, u"ddd, d MMM yyyy HH:mm:ss"_s) + u' ' + zone).toLatin1();
}

} // namespace

QString textFromBytes(const char *bytes)
{
    if (!bytes)
        return {};
    const QByteArray raw(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return text;
    return lx::cp1252::decode(raw);
}

bool isMailAddress(const QString &text)
{
    // Printable ASCII only: a control character or a letter beyond ASCII has no place in the
    // commands and headers the address goes into.
    // Anchored to the whole text: "$" alone would also match before a final line feed.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        u"[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?"_s));
    return pattern.match(text).hasMatch();
}

QStringList parseAddresses(const QString &text)
{
    QStringList result;
    static const QRegularExpression separators(u"[,;]"_s);
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        if (address.isEmpty())
            continue;
        if (!isMailAddress(address))
            return {};
        result << address;
    }
    return result;
}

QByteArray encodeHeaderText(const QString &text)
{
    QString flat = text;
    flat.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    if (isPlainHeaderText(flat))
        return flat.toLatin1();
    // Encoded words of at most 45 bytes of UTF-8 each, never splitting a character.
    QByteArray result;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!result.isEmpty())
            result += "\r\n ";
        result += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < flat.size(); ++i) {
        int length = flat[i].isHighSurrogate() && i + 1 < flat.size() ? 2 : 1;
        const QByteArray bytes = flat.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return result;
}

QByteArray quotedPrintable(const QByteArray &utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    QByteArray line;
    auto softBreakFor = [&](qsizetype width) {
        if (line.size() + width > kMaxLine - 1) {
            out += line + "=\r\n";
            line.clear();
        }
    };
    auto emitEncoded = [&](unsigned char c) {
        const char code[3] = {'=', hex[c >> 4], hex[c & 0x0F]};
        softBreakFor(3);
        line.append(code, 3);
    };
    // A dot that starts a line, also after a soft break, is encoded, so no server reads it as
    // the end of the mail.
    auto emitPlain = [&](char c) {
        softBreakFor(1);
        if (c == '.' && line.isEmpty())
            emitEncoded(static_cast<unsigned char>(c));
        else
            line += c;
    };
    const int size = int(utf8.size());
    for (int i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < size && utf8[i + 1] == '\n')
                ++i;
            out += line + "\r\n";
            line.clear();
            continue;
        }
        const bool atLineEnd = i + 1 == size || utf8[i + 1] == '\r' || utf8[i + 1] == '\n';
        const bool blank = c == ' ' || c == '\t';
        if (c == '=' || c > 126 || (c < 32 && !blank) || (blank && atLineEnd))
            emitEncoded(c);
        else
            emitPlain(char(c));
    }
    out += line;
    return out;
}

QByteArray composeMessage(const OutgoingMail &mail)
{
    QByteArray message;
    auto header = [&](const char *name, const QByteArray &value) {
        message += name;
        message += ": ";
        message += value;
        message += "\r\n";
    };
    header("Date", mailDate(mail.date));
    header("From", mail.from.toLatin1());
    header("To", mail.to.join(u", "_s).toLatin1());
    header("Subject", encodeHeaderText(mail.subject));
    header("Message-ID", "<" + mail.messageId.toLatin1() + ">");
    header("MIME-Version", "1.0");
    header("Content-Type", "text/html; charset=UTF-8");
    header("Content-Transfer-Encoding", "quoted-printable");
    message += "\r\n";
    message += quotedPrintable(mail.htmlBody.toUtf8());
    message += "\r\n";
    return message;
}

} // namespace lx::mail
