// A school's server that takes no more connections (a whole class at once on a small server)
// says so in its own words: busy, try again shortly, tell whoever helps the reader (a pupil his
// teacher, the staff the school's administrator); not "unreachable".

#include "tests/platform/db/testbackend.h"
#include "tests/support/privatecluster.h"
#include "tests/support/serversettings.h"
#include "tests/support/serverwait.h"

#include "platform/db/serverprobe.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace lxtest {
namespace {

TEST(FullServer, ARefusedConnectionSaysTheServerIsBusyAndWorksOnceThereIsRoom)
{
    lx::test::PrivateCluster cluster;
    if (!cluster.available())
        GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
    cluster.setServerOptions(u"-c max_connections=2 -c superuser_reserved_connections=0"_s);
    ASSERT_TRUE(cluster.create()) << cluster.error().toStdString();
    CreateRemoteDatabase(cluster.account(), u"school"_s);
    {
        TSession setup(u"setup"_s);
        setup.SetRemoteAccount(cluster.account());
        setup.Database(u"Test"_s).SetRemoteDatabase(u"school"_s);
        setup.Database(u"Test"_s).CreateTable(itemsTable());
    }

    // Two other programs take every connection the server has, once the server has ended the
    // backends of the set-up's connections.
    QStringList taken;
    for (int i = 0; i < 2; ++i) {
        const QString name = u"fullserver-%1"_s.arg(i);
        QSqlDatabase db = lx::test::AddServerConnection(name, cluster.account(), u"school"_s);
        const auto in = lx::test::AwaitServer([&] { return db.open() ? QString() : db.lastError().text(); }, QString());
        ASSERT_TRUE(in) << in;
        taken << name;
    }

    SetAudience(Audience::Pupils);
    struct StaffAgain
    {
        ~StaffAgain() { SetAudience(Audience::Staff); }
    } staffAgain;
    TSession session(u"pupil"_s);
    session.SetRemoteAccount(cluster.account());
    session.Database(u"Test"_s).SetRemoteDatabase(u"school"_s);
    TTable items(u"Test"_s, u"Items"_s);
    items.SetSession(session);
    try {
        items.Open();
        ADD_FAILURE() << "a table opened on a server without room for another connection";
    } catch (const EDBEngineError &e) {
        // The code the programs wait on for an absent server: they wait for a full one too.
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::ServerUnreachable);
        EXPECT_TRUE(e.ServerBusy());
        const QString text = e.Message();
        EXPECT_TRUE(text.contains(u"is vol"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"opnieuw"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"juf of meester"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"niet bereikbaar"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"too many"_s)) << text.toStdString();
        // The pupil's box says it once: the message tells whom to ask already.
        EXPECT_TRUE(TellTheTeacher(e).isEmpty());
    }
    // The teacher's programs ask the administrator instead.
    SetAudience(Audience::Staff);
    try {
        items.Open();
        ADD_FAILURE() << "a table opened on a server without room for another connection";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.ServerBusy());
        EXPECT_TRUE(e.Message().contains(u"systeembeheerder van de school"_s)) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(u"juf of meester"_s)) << e.Message().toStdString();
    }

    // The others leave; there is room once the server has ended their backends.
    for (const QString &name : std::as_const(taken)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    const auto opened = lx::test::AwaitServer([&] { return openRefusal(items); }, QString());
    EXPECT_TRUE(opened) << opened;
    EXPECT_TRUE(items.Active());
}

// A pupil's box adds "tell your teacher" only where the engine's message does not say whom to ask.
TEST(FullServer, APupilsBoxSaysWhomToAskOnce)
{
    EDBEngineError busy(ErrorCodes::ServerUnreachable, u"De server van de school is vol"_s);
    busy.SetServerBusy();
    const struct
    {
        EDBEngineError error;
        bool advised;
    } rows[] = {
        {EDBEngineError(ErrorCodes::LogOnRefused, u"De server weigert de aanmelding"_s), false},
        {busy, false},
        {EDBEngineError(ErrorCodes::RecordLocked, u"De rij is in gebruik"_s), true},
        {EDBEngineError(ErrorCodes::EngineFailure, u"Er ging iets mis"_s), true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TellTheTeacher(row.error).contains(u"juf of meester"_s), row.advised)
            << row.error.Message().toStdString();
}

// A log-on the server refuses: the server answers, so waiting would never end. Each cause is said
// at once as a refusal, with what refuses it and whom to ask, never as a server that is away.
struct RefusalRow
{
    const char *name;
    QString host;
    QString user;
    QString password;
    QString database;
    QString says; // the part of the message that names the cause
};

std::ostream &operator<<(std::ostream &out, const RefusalRow &row)
{
    return out << row.name;
}

class RefusedLogOn : public ::testing::TestWithParam<RefusalRow>
{
protected:
    static void SetUpTestSuite()
    {
        cluster() = std::make_unique<lx::test::PrivateCluster>();
        if (!cluster()->available())
            return;
        ASSERT_TRUE(cluster()->create()) << cluster()->error().toStdString();
        CreateRemoteDatabase(cluster()->account(), u"school"_s);
        for (const QString &sql : {u"REVOKE CONNECT ON DATABASE school FROM PUBLIC"_s,
                                   u"CREATE ROLE \"Leerling\" LOGIN PASSWORD 'leerling'"_s,
                                   u"CREATE ROLE \"Gast\" LOGIN PASSWORD 'gast'"_s})
            ASSERT_TRUE(lx::test::TellServer(cluster()->account(), u"school"_s, sql)) << sql.toStdString();
        // pg_hba.conf has no line for "Gast" from this computer; "Niemand" has one, but no role.
        ASSERT_TRUE(cluster()->setHostRules(u"local all all scram-sha-256\n"
                                            u"host all Admin,postgres,Leerling,Niemand 127.0.0.1/32 scram-sha-256\n"_s))
            << cluster()->error().toStdString();
    }
    static void TearDownTestSuite() { cluster().reset(); }

    void SetUp() override
    {
        if (!cluster() || !cluster()->available())
            GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
    }

    static std::unique_ptr<lx::test::PrivateCluster> &cluster()
    {
        static std::unique_ptr<lx::test::PrivateCluster> server;
        return server;
    }
};

TEST_P(RefusedLogOn, IsSaidAtOnceAsARefusalNamingItsCauseAndWhomToAsk)
{
    const RefusalRow &row = GetParam();
    const TServerAccount account{row.host, cluster()->account().port, row.user, row.password};
    for (const Audience audience : {Audience::Staff, Audience::Pupils}) {
        SetAudience(audience);
        TSession session(u"refused"_s);
        session.SetRemoteAccount(account);
        session.Database(u"Test"_s).SetRemoteDatabase(row.database);
        TTable items(u"Test"_s, u"Items"_s);
        items.SetSession(session);
        try {
            items.Open();
            ADD_FAILURE() << "a table opened with a log-on the server refuses";
        } catch (const EDBEngineError &e) {
            const QString text = e.Message();
            EXPECT_EQ(e.ErrorCode(), ErrorCodes::LogOnRefused) << text.toStdString();
            EXPECT_TRUE(text.contains(u"weigert de aanmelding"_s) && text.contains(row.says)) << text.toStdString();
            EXPECT_TRUE(text.contains(u"systeembeheerder van de school"_s)) << text.toStdString();
            EXPECT_EQ(text.contains(u"juf of meester"_s), audience == Audience::Pupils) << text.toStdString();
            EXPECT_FALSE(text.contains(u"niet bereikbaar"_s)) << text.toStdString();
            EXPECT_FALSE(text.contains(row.password)) << text.toStdString();
        }
    }
    SetAudience(Audience::Staff);
    // The server answered: a window waiting for it ends, and the next try says the refusal.
    EXPECT_TRUE(ServerAnswersLogOn(account, row.database));
}

INSTANTIATE_TEST_SUITE_P(
    EveryCause, RefusedLogOn,
    ::testing::Values(
        RefusalRow{"NoLineInPgHba", u"127.0.0.1"_s, u"Gast"_s, u"gast"_s, u"school"_s, u"pg_hba.conf"_s},
        RefusalRow{"WrongPassword", u"127.0.0.1"_s, u"Admin"_s, u"verouderd"_s, u"school"_s, u"dbsrvr.ini"_s},
        RefusalRow{"UnknownUser", u"127.0.0.1"_s, u"Niemand"_s, u"niets"_s, u"school"_s, u"dbsrvr.ini"_s},
        RefusalRow{"NoSuchDatabase", u"127.0.0.1"_s, u"Admin"_s, u"lxprivate"_s, u"bestaat niet"_s,
                   u"bestaat daar niet"_s},
        RefusalRow{"NoRightToTheDatabase", u"127.0.0.1"_s, u"Leerling"_s, u"leerling"_s, u"school"_s,
                   u"mag database school niet gebruiken"_s}),
    [](const ::testing::TestParamInfo<RefusalRow> &info) { return std::string(info.param.name); });

// A server that is away does not answer: the wait for it goes on.
TEST(RefusedLogOnNot, AServerThatIsAwayDoesNotAnswer)
{
    lx::test::PrivateCluster cluster;
    if (!cluster.available())
        GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
    ASSERT_TRUE(cluster.create()) << cluster.error().toStdString();
    EXPECT_TRUE(ServerAnswersLogOn(cluster.account(), u"postgres"_s));
    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    EXPECT_FALSE(ServerAnswersLogOn(cluster.account(), u"postgres"_s));
}

} // namespace
} // namespace lxtest
