// Damaged or missing tables and an unreachable server give a Dutch error that names them, and
// leave every file as it was.

#include "tests/platform/db/testbackend.h"

#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace lxtest;

namespace {

TEST(BadInput, AFileThatIsNotATableIsReportedAndLeftAlone)
{
    QTemporaryDir dir;
    const QByteArray junk = QByteArray("Dit is geen tabel maar een brief.\r\n").repeated(200);
    QFile file(dir.filePath(u"items.dat"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(junk);
    file.close();

    TSession session(u"bad"_s);
    session.Database(u"Test"_s).SetDirectory(dir.path());
    TTable t(u"Test"_s, u"Items"_s);
    t.SetSession(session);
    try {
        t.Open();
        FAIL() << "a letter opened as a table";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::TableCorrupt);
        EXPECT_TRUE(e.Message().contains(u"Items"_s));
    }
    // Creating the table does not replace the file either.
    EXPECT_FALSE(session.Database(u"Test"_s).CreateTable(itemsTable()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), junk);
}

TEST(BadInput, AMissingTableIsNamedAndNotCreated)
{
    QTemporaryDir dir;
    TSession session(u"bad"_s);
    session.Database(u"Test"_s).SetDirectory(dir.path());
    TTable t(u"Test"_s, u"PSettings"_s);
    t.SetSession(session);
    try {
        t.Open();
        FAIL() << "a missing table opened";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::TableMissing);
        EXPECT_TRUE(e.Message().contains(u"PSettings"_s));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(u"psettings.dat"_s)));
}

TEST(BadInput, AServerThatDoesNotAnswerIsNamedWithoutThePassword)
{
    // A port that accepts nothing: listen, then close, so nothing answers there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();

    TSession session(u"bad"_s);
    session.SetSessionType(TSessionType::Remote);
    session.SetRemoteAddress(u"127.0.0.1"_s);
    session.SetRemotePort(port);
    session.SetRemoteUser(u"Admin"_s);
    session.SetRemotePassword(u"GeheimWachtwoord"_s);
    session.Database(u"Test"_s).SetRemoteDatabase(u"Zandor Lexvane"_s);
    TTable t(u"Test"_s, u"Results"_s);
    t.SetSession(session);
    try {
        t.Open();
        FAIL() << "opened a table on a server that is not there";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::ServerUnreachable);
        EXPECT_TRUE(e.Message().contains(u"127.0.0.1:%1"_s.arg(port)));
        EXPECT_FALSE(e.Message().contains(u"GeheimWachtwoord"_s));
    }
}

TEST(BadInput, AWrongValueForAFieldIsRefusedInDutch)
{
    QTemporaryDir dir;
    TSession session(u"bad"_s);
    session.Database(u"Test"_s).SetDirectory(dir.path());
    session.Database(u"Test"_s).CreateTable(itemsTable());
    TTable t(u"Test"_s, u"Items"_s);
    t.SetSession(session);
    t.Open();
    t.Append();
    try {
        t.FieldByName(u"Score"_s).SetAsString(u"veel"_s);
        FAIL() << "text stored in a number field";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.Message().contains(u"'veel' is geen geldige waarde voor veld Score"_s));
    }
    EXPECT_THROW(t.FieldByName(u"Score"_s).SetAsInteger(40000), EDBEngineError); // beyond a Smallint
    EXPECT_THROW(t.FieldByName(u"Bestaatniet"_s), EDBEngineError);
}

} // namespace
