/*
 * Tests the scrambling of the mail password and the reading of a mail account from an ini file. A
 * password is written scrambled with ScrambleText(..., true) under PassWord in [SetUp], and
 * readMailAccount must give it back unchanged. Other tests pin down the shape of the scrambled
 * text and the defaults that bad or missing values fall back on. Each test writes its own mail.ini
 * in a fresh temporary folder, so tests share no state.
 */
#include "platform/mail/mailaccount.h"

#include "platform/text/inifile.h"
#include "tests/support/rowname.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::mail::ScrambleText;

class ScrambleRoundTrip : public ::testing::TestWithParam<const char *>
{};

TEST_P(ScrambleRoundTrip, PasswordSurvivesSaveAndReload)
{
    const QString password = QString::fromUtf8(GetParam());
    QTemporaryDir dir;
    const QString path = dir.path() + u"/mail.ini"_s;
    lx::IniFile ini(path);
    ini.writeString(u"SetUp"_s, u"Host"_s, u"smtp.school.nl"_s);
    ini.writeString(u"SetUp"_s, u"PassWord"_s, ScrambleText(password, true));
    ASSERT_TRUE(ini.save());
    lx::mail::MailAccount account;
    ASSERT_TRUE(lx::mail::readMailAccount(path, account));
    EXPECT_EQ(account.password, password);
}

// The passwords cover the empty one, the '{' that scrambling uses as a marker, spaces at either
// end that trimming would lose, non-ASCII letters, a no-break space, and texts longer than fifteen
// characters.
INSTANTIATE_TEST_SUITE_P(Passwords, ScrambleRoundTrip, ::testing::Values(
    "", "geheim", "Juf Anneke 2024", "{accolade}", "één twee", "a=b;c", "  met blanco's  ",
    "eindigt op blanco ", "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ", "€uro~|}",
    "harde\u00a0spatie\u00a0"),
    lx::test::ValueName());

TEST(Scramble, CharactersFromZeroToZAreShiftedOthersMarked)
{
    // "0 z" gives four characters. '0' and 'z' are each shifted below themselves. The space,
    // outside '0'..'z', is kept and written after a '{'.
    const QString stored = ScrambleText(u"0 z"_s, true);
    ASSERT_EQ(stored.size(), 4);
    EXPECT_LT(stored[0].unicode(), u'0');
    EXPECT_EQ(stored.mid(1, 2), u"{ "_s);
    EXPECT_LT(stored[3].unicode(), u'z');
    // Every character in '0'..'z' lands in 33..122 after scrambling, which is printable ASCII an
    // ini value can hold.
    for (QChar c : ScrambleText(u"Zz09azAZ"_s, true))
        EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 123) << int(c.unicode());
}

TEST(Scramble, PositionsFromFifteenOnShareOneShift)
{
    // Twenty equal letters make the shift visible: index 14 and every later one come out equal.
    // Decoding with false still restores the text.
    const QString stored = ScrambleText(QString(20, u'a'), true);
    ASSERT_EQ(stored.size(), 20);
    for (int i = 15; i < 20; ++i)
        EXPECT_EQ(stored[i], stored[14]) << i;
    EXPECT_EQ(ScrambleText(stored, false), QString(20, u'a'));
}

struct AccountRow
{
    const char *port;
    int expectedPort;
    const char *verificatie;
    bool expectedVerificatie;
};

class MailAccountReading : public ::testing::TestWithParam<AccountRow>
{};

TEST_P(MailAccountReading, WrongValuesGiveTheDefaults)
{
    const AccountRow row = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + u"/mail.ini"_s;
    lx::IniFile ini(path);
    // Section and key are written in lower case and the host has spaces around it; reading must
    // still find the host, trimmed.
    ini.writeString(u"setup"_s, u"host"_s, u" smtp.school.nl "_s);
    ini.writeString(u"SetUp"_s, u"Port"_s, QString::fromUtf8(row.port));
    ini.writeString(u"SetUp"_s, u"UserName"_s, u"juf@school.nl"_s);
    ini.writeString(u"SetUp"_s, u"Verificatie"_s, QString::fromUtf8(row.verificatie));
    ASSERT_TRUE(ini.save());
    lx::mail::MailAccount account;
    ASSERT_TRUE(lx::mail::readMailAccount(path, account));
    EXPECT_EQ(account.host, u"smtp.school.nl"_s);
    EXPECT_EQ(account.port, row.expectedPort);
    EXPECT_EQ(account.userName, u"juf@school.nl"_s);
    EXPECT_EQ(account.verificatie, row.expectedVerificatie);
}

// A port that is not a number, that is empty, or that is above 65535 falls back to 25. Only "1"
// reads as true for Verificatie, so "ja" reads as false.
INSTANTIATE_TEST_SUITE_P(Values, MailAccountReading, ::testing::Values(
    AccountRow{"587", 587, "1", true},
    AccountRow{"vijfentwintig", 25, "0", false},
    AccountRow{"", 25, "ja", false},
    AccountRow{"70000", 25, "1", true}),
    lx::test::NamedBy([](const AccountRow &r) {
        return u"port %1 verificatie %2"_s.arg(QString::fromUtf8(r.port), QString::fromUtf8(r.verificatie));
    }));

TEST(MailAccount, MissingFileIsNoAccount)
{
    lx::mail::MailAccount account;
    // A missing file makes readMailAccount return false and leaves the account at its defaults: an
    // empty host and port 25.
    EXPECT_FALSE(lx::mail::readMailAccount(u"/bestaat/niet/mail.ini"_s, account));
    EXPECT_TRUE(account.host.isEmpty());
    EXPECT_EQ(account.port, 25);
}
