#include "platform/mail/mailer.h"

#include "platform/base/clock.h"

#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace lx::mail {

namespace {

struct Upload
{
    QByteArray data;
    qsizetype offset = 0;
};

size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype left = upload->data.size() - upload->offset;
    const qsizetype n = std::min(room, left);
    if (n > 0) {
        std::memcpy(buffer, upload->data.constData() + upload->offset, size_t(n));
        upload->offset += n;
    }
    return size_t(n);
}

// A host name or address, and nothing a URL could hide in.
bool isPlainHost(const QString &host)
{
    // Anchored to the whole text, so a final line feed does not slip into the URL.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        u"[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\]"_s));
    return pattern.match(host).hasMatch();
}

int statusOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return MailSent;
    case CURLE_USE_SSL_FAILED:
        return MailNoTls;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return MailNoConnection;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return MailLoginRefused;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_WEIRD_SERVER_REPLY:
        return MailRefused;
    default:
        return MailFailed;
    }
}

// libcurl's global state lives as long as one send: the library may be loaded and unloaded
// many times in one program.
class CurlSession
{
public:
    CurlSession() : m_ok(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
    ~CurlSession()
    {
        if (m_ok)
            curl_global_cleanup();
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

} // namespace

int sendSmtp(const MailAccount &account, const OutgoingMail &mail)
{
    if (account.host.isEmpty() || !isPlainHost(account.host))
        return MailNoAccount;
    if (mail.to.isEmpty() || !isMailAddress(mail.from))
        return MailBadAddress;

    CurlSession session;
    if (!session.ok())
        return MailFailed;
    CURL *curl = curl_easy_init();
    if (!curl)
        return MailFailed;

    const QByteArray scheme = account.port == 465 ? "smtps" : "smtp";
    const QByteArray url = scheme + "://" + account.host.toLatin1() + ':' + QByteArray::number(account.port);
    const QByteArray from = '<' + mail.from.toLatin1() + '>';
    const QByteArray user = account.userName.toUtf8();
    const QByteArray password = account.password.toUtf8();
    curl_slist *recipients = nullptr;
    for (const QString &to : mail.to)
        recipients = curl_slist_append(recipients, ('<' + to.toLatin1() + '>').constData());
    Upload upload{composeMessage(mail)};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // A login goes over TLS only (SMTPS, or STARTTLS that the server must offer): with "try", a
    // server without STARTTLS, or anyone in between who strips it, would get the password in the
    // clear. A mail without a login keeps taking TLS where the server offers it.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(account.verificatie ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    if (account.verificatie) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return statusOf(code);
}

int mailThis(const QString &subject, const QString &body, const QString &recipient,
             const QString &iniPath, int /*flags*/, const QString &recipient2)
{
    MailAccount account;
    if (!readMailAccount(iniPath, account) || account.host.isEmpty())
        return MailNoAccount;
    OutgoingMail mail;
    mail.to = parseAddresses(recipient);
    if (mail.to.isEmpty())
        return MailBadAddress;
    if (isMailAddress(account.userName.trimmed())) {
        mail.from = account.userName.trimmed();
    } else {
        const QStringList senders = parseAddresses(recipient2);
        mail.from = senders.isEmpty() ? mail.to.first() : senders.first();
    }
    mail.subject = subject;
    mail.htmlBody = body;
    mail.date = lx::Clock::now();
    const QString domain = mail.from.section(u'@', 1);
    mail.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces) + u'@' + domain;
    return sendSmtp(account, mail);
}

} // namespace lx::mail
