/*
 * Tests the mail helpers: decoding text, checking addresses, encoding header text,
 * quoted-printable bodies and composing a whole HTML message. readDateField parses the Date header
 * apart from the code under test. DateHeader then checks that a composed message's date reads back
 * as the same instant and keeps its offset.
 */
#include "platform/mail/mailmessage.h"

#include "platform/text/cp1252.h"
#include "tests/support/rowname.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MailText, BytesAreUtf8WhenValidElseWindows1252)
{
    // Valid UTF-8 is read as UTF-8.
    EXPECT_EQ(lx::mail::textFromBytes("groep 5\xc3\xab"), u"groep 5ë"_s);
    // A byte that isn't valid UTF-8 makes the whole text fall back to Windows-1252, as the
    // expected string shows.
    EXPECT_EQ(lx::mail::textFromBytes("groep 5\xeb \x80"), u"groep 5ë €"_s);
    // A null pointer gives a null QString.
    EXPECT_EQ(lx::mail::textFromBytes(nullptr), QString());
}

struct AddressRow
{
    // An empty expected list means the whole text is rejected.
    const char *text;
    QStringList expected;
};

class Addresses : public ::testing::TestWithParam<AddressRow>
{};

TEST_P(Addresses, OnlyPlainAddressesPass)
{
    EXPECT_EQ(lx::mail::parseAddresses(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// The rows cover semicolon and comma separators with spaces and a trailing separator, header and
// SMTP command injection through line breaks, and the display-name form. They also cover control
// characters, DEL, tab and non-ASCII letters. In the last row, one bad address rejects the whole
// list.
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
    // The trailing space case shows that isMailAddress trims nothing itself.
    for (const QString &text : {u"a@b\n"_s, u"a@b\r\n"_s, u"a@b\r"_s, u"\na@b"_s, u"a@b\nBcc: c@d"_s, u"a@b "_s})
        EXPECT_FALSE(lx::mail::isMailAddress(text)) << text.toStdString();
}

TEST(HeaderText, AsciiStaysAndAccentsBecomeEncodedWords)
{
    EXPECT_EQ(lx::mail::encodeHeaderText(u"Test Rapportage Lexvane"_s), QByteArray("Test Rapportage Lexvane"));
    EXPECT_EQ(lx::mail::encodeHeaderText(u"groep één"_s), "=?UTF-8?B?" + u"groep één"_s.toUtf8().toBase64() + "?=");
    // CR LF collapses into a single space, so the injected field stays inside the header text.
    EXPECT_EQ(lx::mail::encodeHeaderText(u"een\r\nBcc: x@y.nl"_s), QByteArray("een Bcc: x@y.nl"));
}

TEST(HeaderText, LongSubjectIsFoldedWithoutSplittingALetter)
{
    // 40 é are 80 UTF-8 bytes, which need 108 Base64 characters. A 75-character word leaves only
    // 63 after its 12 marker characters, so the subject must be split over several words.
    const QString subject = QString(40, u'é');
    const QByteArray encoded = lx::mail::encodeHeaderText(subject);
    QString decoded;
    for (const QByteArray &word : encoded.split('\n')) {
        const QByteArray trimmed = word.trimmed();
        ASSERT_TRUE(trimmed.startsWith("=?UTF-8?B?") && trimmed.endsWith("?="));
        EXPECT_LE(trimmed.size(), 75);
        // Strips the 10 characters of "=?UTF-8?B?" and the 2 of "?=".
        const QByteArray payload = QByteArray::fromBase64(trimmed.mid(10, trimmed.size() - 12));
        const QString part = QString::fromUtf8(payload);
        // If an é's two bytes were split between words, fromUtf8 would put in a replacement
        // character, and the re-encoded bytes would differ from the payload.
        EXPECT_EQ(part.toUtf8(), payload); // every word holds whole characters
        decoded += part;
    }
    EXPECT_EQ(decoded, subject);
}

struct QpRow
{
    const char *in;
    // The exact bytes expected from quotedPrintable for the input in.
    const char *out;
};

class QuotedPrintable : public ::testing::TestWithParam<QpRow>
{};

TEST_P(QuotedPrintable, Encodes)
{
    EXPECT_EQ(lx::mail::quotedPrintable(QByteArray(GetParam().in)), QByteArray(GetParam().out));
}

// In these rows, = becomes =3D and high bytes become =XX. A space before a line break becomes =20,
// and a bare \n becomes \r\n. A dot opening a line becomes =2E, and a tab inside a line stays.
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
        // Line lengths from 70 to 80 move the dots across the point where the soft break falls.
        const QByteArray encoded = lx::mail::quotedPrintable(QByteArray(letters, 'a') + ".." + QByteArray(letters, 'b') + ".");
        for (const QByteArray &line : encoded.split('\n'))
            EXPECT_FALSE(line.startsWith('.')) << letters << ": " << encoded.constData();
    }
    // 75 a's plus the soft break's = make a full 76-character line. The dot then opens the next
    // line, so it is written as =2E.
    EXPECT_EQ(lx::mail::quotedPrintable(QByteArray(75, 'a') + "."), QByteArray(75, 'a') + "=\r\n=2E");
}

TEST(QuotedPrintableLines, LongLinesGetSoftBreaksAndDecodeBack)
{
    // 180 plain letters around a two-byte é need soft breaks. The decoding below proves that no
    // =XX escape is cut in two.
    const QByteArray text = QByteArray(100, 'x') + "\xc3\xa9" + QByteArray(80, 'y');
    const QByteArray encoded = lx::mail::quotedPrintable(text);
    QByteArray decoded;
    for (const QByteArray &line : encoded.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        // 76 characters per line, counting the soft-break =, but not CR LF.
        EXPECT_LE(l.size(), 76);
        const bool soft = l.endsWith('=');
        if (soft)
            l.chop(1);
        for (int i = 0; i < l.size(); ++i) {
            if (l[i] == '=') {
                // Reads the two hex digits after = as one byte; i += 2 skips them.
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
    // 1 March 2026 is a Sunday, which the Date check below expects.
    mail.date = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7), Qt::UTC);
    mail.messageId = u"abc@school.nl"_s;
    const QByteArray message = lx::mail::composeMessage(mail);
    // The slice stops after the last header's own CR LF, so every header line can be matched with
    // its line end.
    const QByteArray head = message.left(message.indexOf("\r\n\r\n") + 2);
    EXPECT_TRUE(head.contains("From: juf@school.nl\r\n"));
    EXPECT_TRUE(head.contains("To: ouder@thuis.nl, meester@school.nl\r\n"));
    EXPECT_TRUE(head.contains("Subject: =?UTF-8?B?"));
    EXPECT_TRUE(head.contains("Content-Type: text/html; charset=UTF-8\r\n"));
    EXPECT_TRUE(head.contains("Content-Transfer-Encoding: quoted-printable\r\n"));
    EXPECT_TRUE(head.contains("Message-ID: <abc@school.nl>\r\n"));
    EXPECT_TRUE(head.contains("Date: Sun, 1 Mar 2026 "));
    // The body is quoted-printable, so the é's appear as their UTF-8 bytes in =XX form.
    EXPECT_TRUE(message.contains("Dit is =C3=A9=C3=A9n test."));
}

namespace {

// The "Date" field of a message's header section, read as a mail reader reads it (RFC 5322):
// folded lines unfolded, then the date-time production (day of week, date, time, zone of a sign
// and four digits). Returns the moment it names with its offset, or an invalid moment and the
// reason.
QDateTime readDateField(const QByteArray &message, QString &zone, QString &why)
{
    // Without an empty line there is no header section to read.
    const qsizetype end = message.indexOf("\r\n\r\n");
    if (end < 0) {
        why = u"no end of the header section"_s;
        return {};
    }
    QString header = QString::fromLatin1(message.left(end));
    // Unfolding removes each CR LF that is followed by a space or tab, joining a continued line to
    // its field.
    static const QRegularExpression fold(u"\r\n(?=[ \t])"_s);
    header.replace(fold, QString());
    QStringList values;
    for (const QString &line : header.split(u"\r\n"_s)) {
        const qsizetype colon = line.indexOf(u':');
        // colon <= 0 also rejects a line that starts with a colon.
        if (colon <= 0) {
            why = u"a header line without a field name: "_s + line;
            return {};
        }
        if (line.left(colon).compare(u"Date"_s, Qt::CaseInsensitive) == 0)
            values << line.mid(colon + 1);
    }
    // Exactly one Date field is allowed. None or a duplicate fails and reports the count.
    if (values.size() != 1) {
        why = u"%1 Date fields"_s.arg(values.size());
        return {};
    }
    // Anchored to the whole value. Groups: 1 weekday, 2 day, 3 month, 4 year, 5 to 7 time with
    // optional seconds, 8 zone sign, 9 and 10 zone hours and minutes.
    static const QRegularExpression dateTime(QRegularExpression::anchoredPattern(
        u"[ \t]*(?:(Mon|Tue|Wed|Thu|Fri|Sat|Sun)[ \t]*,)?[ \t]*(\\d{1,2})[ \t]+"
        u"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[ \t]+(\\d{4,})[ \t]+"
        u"(\\d{2}):(\\d{2})(?::(\\d{2}))?[ \t]+([+-])(\\d{2})(\\d{2})[ \t]*"_s));
    const QRegularExpressionMatch m = dateTime.match(values.first());
    if (!m.hasMatch()) {
        why = u"not an RFC 5322 date-time: \""_s + values.first() + u'"';
        return {};
    }
    static const QStringList months{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                    u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    static const QStringList days{u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s};
    // The month's place in the list plus one, so "Mar" gives 3.
    const QDate date(m.captured(4).toInt(), int(months.indexOf(m.captured(3))) + 1, m.captured(2).toInt());
    // Seconds left out give an empty capture, which toInt reads as 0.
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    const int minutes = m.captured(9).toInt() * 60 + m.captured(10).toInt();
    // QDate and QTime reject days such as 31 Feb or hours such as 25; zone minutes above 59 are
    // rejected here.
    if (!date.isValid() || !time.isValid() || m.captured(10).toInt() > 59) {
        why = u"an impossible date, time or zone: \""_s + values.first() + u'"';
        return {};
    }
    // days starts with Monday, so place plus one matches QDate::dayOfWeek, which runs from 1 for
    // Monday to 7 for Sunday.
    if (!m.captured(1).isEmpty() && days.indexOf(m.captured(1)) + 1 != date.dayOfWeek()) {
        why = u"the day of the week is not that of the date"_s;
        return {};
    }
    zone = m.captured(8) + m.captured(9) + m.captured(10);
    // The offset is in seconds. For example, -0330 gives 210 minutes, and -60 * 210 = -12600.
    return QDateTime(date, time, Qt::OffsetFromUTC, (m.captured(8) == u"-"_s ? -60 : 60) * minutes);
}

struct DateRow
{
    const char *name;
    QDateTime moment;
    const char *zone;
};

// Lets gtest print a row by its name instead of its raw bytes.
void PrintTo(const DateRow &row, std::ostream *out) { *out << row.name; }

class DateHeader : public ::testing::TestWithParam<DateRow>
{};

// The moment is sent with its own offset; a reader finds the same instant and that offset.
TEST_P(DateHeader, ReadsAsTheSameMomentWithItsOffset)
{
    lx::mail::OutgoingMail mail;
    mail.from = u"juf@school.nl"_s;
    mail.to = QStringList{u"ouder@thuis.nl"_s};
    mail.subject = u"Rapportage"_s;
    mail.htmlBody = u"<html>x</html>"_s;
    mail.date = GetParam().moment;
    mail.messageId = u"abc@school.nl"_s;
    const QByteArray message = lx::mail::composeMessage(mail);
    QString zone;
    QString why;
    const QDateTime read = readDateField(message, zone, why);
    // On failure, prints the reason and the header section that was read.
    ASSERT_TRUE(read.isValid()) << why.toStdString() << "\n" << message.left(message.indexOf("\r\n\r\n")).toStdString();
    EXPECT_EQ(zone, QString::fromLatin1(GetParam().zone));
    // Comparing in UTC checks the instant, whatever time zone the expected moment was given in.
    EXPECT_EQ(read.toUTC(), GetParam().moment.toUTC());
}

// The rows cover UTC, Amsterdam in winter (+0100) and summer (+0200), a half-hour offset (-0330)
// and a zone west of UTC (-0500).
INSTANTIATE_TEST_SUITE_P(
    Zones, DateHeader,
    ::testing::Values(
        DateRow{"Utc", QDateTime(QDate(2026, 12, 15), QTime(4, 4, 46), Qt::UTC), "+0000"},
        DateRow{"Amsterdam winter", QDateTime(QDate(2026, 12, 15), QTime(5, 4, 46), QTimeZone("Europe/Amsterdam")), "+0100"},
        DateRow{"Amsterdam summer", QDateTime(QDate(2026, 6, 1), QTime(23, 59, 0), QTimeZone("Europe/Amsterdam")), "+0200"},
        DateRow{"Newfoundland", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7), Qt::OffsetFromUTC, -(3 * 3600 + 1800)), "-0330"},
        DateRow{"New York", QDateTime(QDate(2026, 1, 31), QTime(21, 0, 0), QTimeZone("America/New_York")), "-0500"}),
    lx::test::NamedBy(&DateRow::name));

} // namespace
