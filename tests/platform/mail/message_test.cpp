#include "platform/mail/mailmessage.h"

#include "platform/text/cp1252.h"
#include "tests/support/rowname.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MailText, BytesAreUtf8WhenValidElseWindows1252)
{
    EXPECT_EQ(lx::mail::textFromBytes("groep 5\xc3\xab"), u"groep 5ë"_s);
    EXPECT_EQ(lx::mail::textFromBytes("groep 5\xeb \x80"), u"groep 5ë €"_s);
    EXPECT_EQ(lx::mail::textFromBytes(nullptr), QString());
}

struct AddressRow
{
    const char *text;
    QStringList expected;
};

class Addresses : public ::testing::TestWithParam<AddressRow>
{};

TEST_P(Addresses, OnlyPlainAddressesPass)
{
    EXPECT_EQ(lx::mail::parseAddresses(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Addresses, ::testing::Values(
    AddressRow{"juf@school.nl", {u"juf@school.nl"_s}},
    AddressRow{" juf@school.nl ; meester@school.nl,", {u"juf@school.nl"_s, u"meester@school.nl"_s}},
    AddressRow{"", {}},
    AddressRow{"juf", {}},
    AddressRow{"juf@school.nl\r\nBcc: ander@elders.nl", {}},
    AddressRow{"juf@school.nl>\r\nRCPT TO:<ander@elders.nl", {}},
    AddressRow{"Juf <juf@school.nl>", {}},
    AddressRow{"o'brien+groep5@school.nl", {u"o'brien+groep5@school.nl"_s}},
    AddressRow{"\x01@a", {}},
    AddressRow{"ab\x7f" "c@x.nl", {}},
    AddressRow{"juf\tx@school.nl", {}},
    AddressRow{"jos\xc3\xa9@school.nl", {}},
    AddressRow{"\xe5\xad\xa6@school.nl", {}},
    AddressRow{"juf@school.nl; \x01@a", {}}),
    lx::test::NamedBy(&AddressRow::text));

// The check itself holds, whether or not its caller trims: a line break before or after the
// address would end a header line or an SMTP command early.
TEST(MailAddress, LineBreaksAroundAnAddressAreNoAddress)
{
    EXPECT_TRUE(lx::mail::isMailAddress(u"a@b"_s));
    for (const QString &text : {u"a@b\n"_s, u"a@b\r\n"_s, u"a@b\r"_s, u"\na@b"_s, u"a@b\nBcc: c@d"_s, u"a@b "_s})
        EXPECT_FALSE(lx::mail::isMailAddress(text)) << text.toStdString();
}

TEST(HeaderText, AsciiStaysAndAccentsBecomeEncodedWords)
{
    EXPECT_EQ(lx::mail::encodeHeaderText(u"Test Rapportage Lexvane"_s), QByteArray("Test Rapportage Lexvane"));
    EXPECT_EQ(lx::mail::encodeHeaderText(u"groep één"_s), "=?UTF-8?B?" + u"groep één"_s.toUtf8().toBase64() + "?=");
    EXPECT_EQ(lx::mail::encodeHeaderText(u"een\r\nBcc: x@y.nl"_s), QByteArray("een Bcc: x@y.nl"));
}

TEST(HeaderText, LongSubjectIsFoldedWithoutSplittingALetter)
{
    const QString subject = QString(40, u'é');
    const QByteArray encoded = lx::mail::encodeHeaderText(subject);
    QString decoded;
    for (const QByteArray &word : encoded.split('\n')) {
        const QByteArray trimmed = word.trimmed();
        ASSERT_TRUE(trimmed.startsWith("=?UTF-8?B?") && trimmed.endsWith("?="));
        EXPECT_LE(trimmed.size(), 75);
        const QByteArray payload = QByteArray::fromBase64(trimmed.mid(10, trimmed.size() - 12));
        const QString part = QString::fromUtf8(payload);
        EXPECT_EQ(part.toUtf8(), payload); // every word holds whole characters
        decoded += part;
    }
    EXPECT_EQ(decoded, subject);
}

struct QpRow
{
    const char *in;
    const char *out;
};

class QuotedPrintable : public ::testing::TestWithParam<QpRow>
{};

TEST_P(QuotedPrintable, Encodes)
{
    EXPECT_EQ(lx::mail::quotedPrintable(QByteArray(GetParam().in)), QByteArray(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(Cases, QuotedPrintable, ::testing::Values(
    QpRow{"<b>Dit is een test.</b>", "<b>Dit is een test.</b>"},
    QpRow{"a=b", "a=3Db"},
    QpRow{"\xc3\xa9\xc3\xa9n", "=C3=A9=C3=A9n"},
    QpRow{"regel \r\nvolgende\nlaatste", "regel=20\r\nvolgende\r\nlaatste"},
    QpRow{".\r\n.punt", "=2E\r\n=2Epunt"},
    QpRow{"tab\tin", "tab\tin"}),
    lx::test::NamedBy(&QpRow::in));

TEST(QuotedPrintableLines, NoLineStartsWithADotAfterASoftBreak)
{
    // 75 letters fill a line; the dot would open the next one.
    for (int letters = 70; letters <= 80; ++letters) {
        const QByteArray encoded = lx::mail::quotedPrintable(QByteArray(letters, 'a') + ".." + QByteArray(letters, 'b') + ".");
        for (const QByteArray &line : encoded.split('\n'))
            EXPECT_FALSE(line.startsWith('.')) << letters << ": " << encoded.constData();
    }
    EXPECT_EQ(lx::mail::quotedPrintable(QByteArray(75, 'a') + "."), QByteArray(75, 'a') + "=\r\n=2E");
}

TEST(QuotedPrintableLines, LongLinesGetSoftBreaksAndDecodeBack)
{
    const QByteArray text = QByteArray(100, 'x') + "\xc3\xa9" + QByteArray(80, 'y');
    const QByteArray encoded = lx::mail::quotedPrintable(text);
    QByteArray decoded;
    for (const QByteArray &line : encoded.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        EXPECT_LE(l.size(), 76);
        const bool soft = l.endsWith('=');
        if (soft)
            l.chop(1);
        for (int i = 0; i < l.size(); ++i) {
            if (l[i] == '=') {
                decoded += char(l.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else {
                decoded += l[i];
            }
        }
    }
    EXPECT_EQ(decoded, text);
}

TEST(ComposedMessage, HasTheHeadersOfAnHtmlMail)
{
    lx::mail::OutgoingMail mail;
    mail.from = u"juf@school.nl"_s;
    mail.to = QStringList{u"ouder@thuis.nl"_s, u"meester@school.nl"_s};
    mail.subject = u"Rapportage Lexvane - groep 5ë"_s;
    mail.htmlBody = u"<html>Dit is één test.</html>"_s;
    mail.date = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7), Qt::UTC);
    mail.messageId = u"abc@school.nl"_s;
    const QByteArray message = lx::mail::composeMessage(mail);
    const QByteArray head = message.left(message.indexOf("\r\n\r\n") + 2);
    EXPECT_TRUE(head.contains("From: juf@school.nl\r\n"));
    EXPECT_TRUE(head.contains("To: ouder@thuis.nl, meester@school.nl\r\n"));
    EXPECT_TRUE(head.contains("Subject: =?UTF-8?B?"));
    EXPECT_TRUE(head.contains("Content-Type: text/html; charset=UTF-8\r\n"));
    EXPECT_TRUE(head.contains("Content-Transfer-Encoding: quoted-printable\r\n"));
    EXPECT_TRUE(head.contains("Message-ID: <abc@school.nl>\r\n"));
    EXPECT_TRUE(head.contains("Date: Sun, 1 Mar 2026 "));
    EXPECT_TRUE(message.contains("Dit is =C3=A9=C3=A9n test."));
}
