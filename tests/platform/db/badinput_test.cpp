// Damaged or missing tables and an unreachable server give a Dutch error that names them, and
// leave every file as it was.

#include "tests/platform/db/backendcase.h"
#include "tests/support/serversettings.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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

// A write that the disk or the server refuses names the cause in Dutch before the database's
// own text, and the row stays in the cursor to be posted again.
class RefusedWrite : public OnBothBackEnds
{
protected:
    void SetUp() override
    {
        OnBothBackEnds::SetUp();
        if (setUpStopped())
            return;
        ASSERT_TRUE(session.Database(u"Test"_s).CreateTable(itemsTable()));
    }

    // Remote: the database takes no writes; its sessions connect afresh to get the setting.
    void makeServerReadOnly()
    {
        const QString name = uniqueDatabaseName(); // also unique as a connection name
        {
            QSqlDatabase db = lx::test::AddServerConnection(name, serverAccount(), u"postgres"_s);
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(u"ALTER DATABASE %1 SET default_transaction_read_only = on"_s.arg(place.location)))
                << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
        session.SetActive(false);
    }

    // Local: the open table's file may grow no further, as on a full disk.
    static void fillTheDisk(bool full)
    {
        for (const QString &name : QSqlDatabase::connectionNames()) {
            if (!name.startsWith(u"lxdb-test"_s))
                continue;
            QSqlQuery q(QSqlDatabase::database(name, false));
            q.exec(full ? u"PRAGMA max_page_count = 1"_s : u"PRAGMA max_page_count = 1073741823"_s);
        }
    }
};

TEST_P(RefusedWrite, NamesTheCauseInDutchAndKeepsTheRow)
{
    const bool remote = GetParam().remote;
    if (remote) {
        ASSERT_NO_FATAL_FAILURE(makeServerReadOnly());
    }
    TTable t(u"Test"_s, u"Items"_s);
    t.SetSession(session);
    t.Open();
    if (!remote)
        fillTheDisk(true);
    const QString notes = QString(u'x').repeated(200000);
    t.Append();
    t.FieldByName(u"Id"_s).SetAsInteger(1);
    t.FieldByName(u"Code"_s).SetAsString(u"c"_s);
    t.FieldByName(u"Notes"_s).SetAsString(notes);
    try {
        t.Post();
        FAIL() << "the post was accepted";
    } catch (const EDBEngineError &e) {
        const QString cause = remote ? u"de database is alleen-lezen"_s : u"de schijf is vol"_s;
        EXPECT_TRUE(e.Message().startsWith(u"Fout bij het lezen of schrijven van tabel Items: "_s + cause))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"(Melding van de database: "_s)) << e.Message().toStdString();
    }
    EXPECT_EQ(t.State(), TDataSetState::Insert);
    EXPECT_EQ(t.FieldByName(u"Notes"_s).AsString().size(), notes.size());
    if (!remote) {
        // Room again: the same row goes in.
        fillTheDisk(false);
        t.Post();
        t.Close();
        t.Open();
        EXPECT_TRUE(t.FindKey({1}));
    }
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, RefusedWrite, BackEndCases, backendCaseName);

} // namespace
