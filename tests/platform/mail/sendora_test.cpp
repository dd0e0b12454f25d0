/*
 * Loads the built sendora.so through its two exported C functions, as the programs do, and sends
 * mail to real SMTP servers. Each test writes a mail.ini with writeMailIni, then calls
 * _MailThisStatus through send(), or calls _MailThis directly. It then checks the returned status,
 * or the mail that a sink delivered into a maildir, decoded as JSON by a Python script. Tests that
 * need the sink skip when its environment variables are unset. The login tests start their own
 * Python server, and any output line after the port means that server saw a login or a mail.
 */
#include "platform/mail/mailaccount.h"
#include "platform/mail/mailstatus.h"

#include "platform/text/cp1252.h"
#include "platform/text/inifile.h"
#include "tests/support/rowname.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using MailThisStatus = int (*)(const char *, const char *, const char *, const char *, int, const char *);
using MailThis = void (*)(const char *, const char *, const char *, const char *, int, const char *);

// Port is kept as text, so the environment's value goes into the ini unchanged and a test can
// write any string there.
struct Account
{
    QString host;
    QString port;
    QString userName;
    bool verificatie = false;
    QString password;
};

// Writes the account the way readMailAccount reads it, with the password scrambled. EXPECT is used
// rather than ASSERT because gtest's fatal assertions only compile in functions returning void.
QString writeMailIni(const QString &folder, const Account &account)
{
    const QString path = folder + u"/mail.ini"_s;
    lx::IniFile ini(path);
    ini.writeString(u"SetUp"_s, u"Host"_s, account.host);
    ini.writeString(u"SetUp"_s, u"Port"_s, account.port);
    ini.writeString(u"SetUp"_s, u"UserName"_s, account.userName);
    ini.writeBool(u"SetUp"_s, u"Verificatie"_s, account.verificatie);
    ini.writeString(u"SetUp"_s, u"PassWord"_s, lx::mail::ScrambleText(account.password, true));
    EXPECT_TRUE(ini.save());
    return path;
}

// The real library, loaded as the programs load it.
class MailLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_library.setFileName(QStringLiteral(LX_BIN_DIR "/sendora.so"));
        ASSERT_TRUE(m_library.load()) << m_library.errorString().toStdString();
        // Both functions take a subject, a body, a recipient, the ini path, an int and a final
        // address. Only the first returns a status, one of the lx::mail codes.
        m_send = reinterpret_cast<MailThisStatus>(m_library.resolve("_MailThisStatus"));
        m_sendQuietly = reinterpret_cast<MailThis>(m_library.resolve("_MailThis"));
        ASSERT_NE(m_send, nullptr);
        ASSERT_NE(m_sendQuietly, nullptr);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { m_library.unload(); }

    // Passes the ini path as UTF-8 and the recipient twice, once as the recipient and once as the
    // final address; the int argument is always 0 here.
    int send(const QByteArray &subject, const QByteArray &body, const QByteArray &to, const QString &ini)
    {
        const QByteArray iniPath = ini.toUtf8();
        return m_send(subject.constData(), body.constData(), to.constData(), iniPath.constData(), 0,
                      to.constData());
    }

    QLibrary m_library;
    MailThisStatus m_send = nullptr;
    MailThis m_sendQuietly = nullptr;
    QTemporaryDir m_dir;
};

// Collects the messages from both new and cur, the two maildir folders that hold delivered mail;
// tmp holds files still being written and is skipped.
QStringList mailFiles(const QString &maildir)
{
    QStringList files;
    for (const char *sub : {"new", "cur"}) {
        QDir dir(maildir + u'/' + QString::fromLatin1(sub));
        for (const QString &name : dir.entryList(QDir::Files))
            files << dir.filePath(name);
    }
    return files;
}

// Waits for a mail whose text holds the marker and returns it decoded by Python's mail parser.
QJsonObject readMail(const QString &maildir, const QByteArray &marker)
{
    // Polls every 50 ms for up to 15 s, because the sink delivers on its own time. The first file
    // that holds the marker goes to the script. An empty object means no such mail came, or the
    // script printed no JSON.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000) {
        for (const QString &file : mailFiles(maildir)) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly) || !f.readAll().contains(marker))
                continue;
            QProcess python;
            python.start(u"/usr/bin/python3"_s, {QStringLiteral(LX_TEST_DATA_DIR "/readmail.py"), file});
            python.waitForFinished(15000);
            return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        }
        QThread::msleep(50);
    }
    return {};
}

} // namespace

TEST_F(MailLibrary, MailReachesTheServerWithAccentsIntact)
{
    const QString host = qEnvironmentVariable("LX_SMTP_HOST");
    const QString port = qEnvironmentVariable("LX_SMTP_PORT");
    const QString maildir = qEnvironmentVariable("LX_SMTP_MAILDIR");
    if (host.isEmpty() || port.isEmpty() || maildir.isEmpty())
        GTEST_SKIP() << "no SMTP sink: LX_SMTP_HOST, LX_SMTP_PORT and LX_SMTP_MAILDIR unset (scripts/test sets them)";
    const QString ini = writeMailIni(m_dir.path(), {host, port, u"lexvane"_s, false, {}});
    // A fresh UUID per run tells this test's mail apart from any other mail in a shared maildir.
    const QByteArray marker = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();

    // Subject in Windows-1252, as the programs of old passed it; body in UTF-8.
    const QByteArray subject = lx::cp1252::encode(u"Rapportage Lexvane - groep 5ë"_s);
    // The body holds a line with a lone dot. In SMTP that line ends the message data, so finding
    // it in the delivered body shows it was escaped on the way.
    const QByteArray body = (u"<html><font face=\"Arial\" size=\"2\">Dit is één test, Zoë €.</font>\r\n"_s).toUtf8()
                            + marker + "\r\n.\r\n</html>";
    ASSERT_EQ(send(subject, body, "ouder@thuis.nl", ini), lx::mail::MailSent);

    const QJsonObject mail = readMail(maildir, marker);
    ASSERT_FALSE(mail.isEmpty()) << "mail not found in the sink";
    // The subject was passed in Windows-1252 and must decode to the same text, accented letter
    // included.
    EXPECT_EQ(mail[u"subject"_s].toString(), u"Rapportage Lexvane - groep 5ë"_s);
    EXPECT_EQ(mail[u"to"_s].toString(), u"ouder@thuis.nl"_s);
    // The user name here is no address, and the expected sender is the final address send()
    // passes, which is the recipient.
    EXPECT_EQ(mail[u"from"_s].toString(), u"ouder@thuis.nl"_s);
    EXPECT_EQ(mail[u"content_type"_s].toString(), u"text/html"_s);
    EXPECT_EQ(mail[u"charset"_s].toString(), u"utf-8"_s);
    const QString text = mail[u"body"_s].toString();
    EXPECT_TRUE(text.contains(u"Dit is één test, Zoë €."_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\n.\n"_s)) << "a line with a lone dot is part of the body";
    EXPECT_TRUE(text.endsWith(u"</html>\n"_s)) << text.toStdString();
}

TEST_F(MailLibrary, ExportWithoutStatusSendsToo)
{
    const QString host = qEnvironmentVariable("LX_SMTP_HOST");
    const QString maildir = qEnvironmentVariable("LX_SMTP_MAILDIR");
    if (host.isEmpty() || maildir.isEmpty())
        GTEST_SKIP() << "no SMTP sink: LX_SMTP_HOST and LX_SMTP_MAILDIR unset (scripts/test sets them)";
    // Brace initialisation leaves verificatie false and the password empty, so no login is asked
    // for.
    const QString ini = writeMailIni(m_dir.path(), {host, qEnvironmentVariable("LX_SMTP_PORT"), u"juf@school.nl"_s});
    const QByteArray marker = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    const QByteArray iniPath = ini.toUtf8();
    // _MailThis returns nothing, so success shows only as a mail in the maildir.
    m_sendQuietly("Test Rapportage Lexvane", "Dit is een test." + marker + "\r\n", "meester@school.nl",
                  iniPath.constData(), 0, "meester@school.nl");
    const QJsonObject mail = readMail(maildir, marker);
    ASSERT_FALSE(mail.isEmpty());
    EXPECT_EQ(mail[u"subject"_s].toString(), u"Test Rapportage Lexvane"_s);
    EXPECT_EQ(mail[u"from"_s].toString(), u"juf@school.nl"_s) << "an account that is an address sends";
}

TEST_F(MailLibrary, ClosedPortGivesNoConnection)
{
    // Listens on a free port and closes the server again at the end of the block. Nothing listens
    // on that port afterwards, so the library's connection is refused.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const QString ini = writeMailIni(m_dir.path(), {u"127.0.0.1"_s, QString::number(port), u"x"_s});
    EXPECT_EQ(send("Onderwerp", "<p>tekst</p>", "juf@school.nl", ini), lx::mail::MailNoConnection);
}

struct RefusedRow
{
    const char *what;
    bool writeIni;
    const char *host;
    const char *recipient;
    int expected;
};

class MailRefusedBeforeSending : public MailLibrary, public ::testing::WithParamInterface<RefusedRow>
{};

TEST_P(MailRefusedBeforeSending, GivesItsStatus)
{
    const RefusedRow row = GetParam();
    QString ini = m_dir.path() + u"/mail.ini"_s;
    if (row.writeIni)
        ini = writeMailIni(m_dir.path(), {QString::fromUtf8(row.host), u"25"_s, u"x"_s});
    EXPECT_EQ(send("Onderwerp", "tekst", row.recipient, ini), row.expected) << row.what;
}

// Each row is refused before sending. With no ini, an empty host, or a host holding '/' or '?',
// there is no account. An empty recipient, or one carrying CRLF and a further header, is a bad
// address.
INSTANTIATE_TEST_SUITE_P(Cases, MailRefusedBeforeSending, ::testing::Values(
    RefusedRow{"no mail.ini", false, "", "juf@school.nl", lx::mail::MailNoAccount},
    RefusedRow{"empty host", true, "", "juf@school.nl", lx::mail::MailNoAccount},
    RefusedRow{"host with a path", true, "evil.example/x?", "juf@school.nl", lx::mail::MailNoAccount},
    RefusedRow{"empty recipient", true, "127.0.0.1", "", lx::mail::MailBadAddress},
    RefusedRow{"header in the recipient", true, "127.0.0.1", "juf@school.nl\r\nBcc: a@b.nl", lx::mail::MailBadAddress}),
    lx::test::NamedBy(&RefusedRow::what));

// A server that demands a login. The account's password goes over TLS only: a server that offers
// none gets no login at all, whether the password is right or wrong.
class MailLogin : public MailLibrary
{
protected:
    // The script is given the user and password it accepts, plus options such as starttls. Its
    // first output line is the port it listens on; an empty line means it did not start, and
    // stderr tells why.
    void startServer(const QStringList &extra = {})
    {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(u"/usr/bin/python3"_s,
                       QStringList{QStringLiteral(LX_TEST_DATA_DIR "/authsmtp.py"), u"juf@school.nl"_s,
                                   u"Geheim één 2026!"_s} + extra);
        m_port = nextLine();
        ASSERT_FALSE(m_port.isEmpty()) << "login server did not start: "
                                       << m_server.readAllStandardError().toStdString();
    }
    // The server is killed and reaped before the library unloads, so no test leaves a listening
    // process behind.
    void TearDown() override
    {
        m_server.kill();
        m_server.waitForFinished();
        MailLibrary::TearDown();
    }
    // Waits until a whole line is buffered, and returns an empty string if no data comes within
    // waitMs.
    QString nextLine(int waitMs = 10000)
    {
        while (!m_server.canReadLine()) {
            if (!m_server.waitForReadyRead(waitMs))
                return {};
        }
        return QString::fromUtf8(m_server.readLine()).trimmed();
    }

    QProcess m_server;
    QString m_port;
};

TEST_F(MailLogin, WithoutTlsNoLoginIsSent)
{
    startServer();
    // The right and the wrong password give the same MailNoTls. The status shows nothing about the
    // password, and the final check shows the server never got it.
    for (const QString &password : {u"Geheim één 2026!"_s, u"fout"_s}) {
        const QString ini = writeMailIni(m_dir.path(), {u"127.0.0.1"_s, m_port, u"juf@school.nl"_s, true, password});
        EXPECT_EQ(send("Test", "<p>x</p>", "ouder@thuis.nl", ini), lx::mail::MailNoTls);
    }
    EXPECT_EQ(nextLine(1000), QString()) << "the server saw a login or a mail";
}

TEST_F(MailLogin, AServerWhoseCertificateIsNotTrustedGetsNoLogin)
{
    // With starttls the server offers TLS with a certificate that is not trusted. This is reported
    // as no connection, and no login follows.
    startServer({u"starttls"_s});
    const QString ini = writeMailIni(m_dir.path(), {u"127.0.0.1"_s, m_port, u"juf@school.nl"_s, true, u"Geheim één 2026!"_s});
    EXPECT_EQ(send("Test", "<p>x</p>", "ouder@thuis.nl", ini), lx::mail::MailNoConnection);
    EXPECT_EQ(nextLine(1000), QString()) << "the server saw a login or a mail";
}

TEST_F(MailLogin, WithoutVerificatieTheServerRefuses)
{
    startServer();
    const QString ini = writeMailIni(m_dir.path(), {u"127.0.0.1"_s, m_port, u"juf@school.nl"_s, false, u"Geheim één 2026!"_s});
    // Only a result other than MailSent is checked; the exact code of the refusal is not pinned
    // here.
    EXPECT_NE(send("Test", "<p>x</p>", "ouder@thuis.nl", ini), lx::mail::MailSent);
}

// The test sink offers no TLS: an account that logs in sends nothing there, and says why.
TEST_F(MailLibrary, ALoginToTheSinkWithoutTlsSendsNothing)
{
    const QString host = qEnvironmentVariable("LX_SMTP_HOST");
    const QString maildir = qEnvironmentVariable("LX_SMTP_MAILDIR");
    if (host.isEmpty() || maildir.isEmpty())
        GTEST_SKIP() << "no SMTP sink: LX_SMTP_HOST and LX_SMTP_MAILDIR unset (scripts/test sets them)";
    const QString ini = writeMailIni(m_dir.path(), {host, qEnvironmentVariable("LX_SMTP_PORT"), u"juf@school.nl"_s,
                                                    true, u"Geheim"_s});
    const QByteArray marker = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    // The refusal comes before sending, so no file in the maildir may hold this run's marker.
    EXPECT_EQ(send("Test", "<p>" + marker + "</p>", "ouder@thuis.nl", ini), lx::mail::MailNoTls);
    for (const QString &file : mailFiles(maildir)) {
        QFile f(file);
        EXPECT_FALSE(f.open(QIODevice::ReadOnly) && f.readAll().contains(marker)) << "the mail was sent";
    }
}
