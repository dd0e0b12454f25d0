// A store on the school's server whose answer never comes back: the program cannot know whether
// the server did it, and the next try stores it once, whatever was lost on the way.

#include "tests/platform/db/testbackend.h"
#include "tests/support/lossyproxy.h"
#include "tests/support/serversettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace lxtest {
namespace {

using lx::test::LossyProxy;

struct LostCase
{
    const char *name;
    bool edit;          // the store changes a row instead of adding one
    QByteArray trigger; // empty: the store's own statement
    LossyProxy::Loss loss;
};

// "Nieuw" marks the store's own statement among everything the program sends.
constexpr auto Marker = "Nieuw";

class LostAnswer : public ::testing::TestWithParam<LostCase>
{
protected:
    void SetUp() override
    {
        if (!serverAvailable())
            GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server";
        database = uniqueDatabaseName();
        CreateRemoteDatabase(serverAccount(), database);
        proxy = std::make_unique<LossyProxy>(serverAccount().port);
        ASSERT_NE(proxy->port(), 0);
        TServerAccount viaProxy = serverAccount();
        viaProxy.host = u"127.0.0.1"_s;
        viaProxy.port = proxy->port();
        session.SetRemoteAccount(viaProxy);
        session.Database(u"Test"_s).SetRemoteDatabase(database);
        session.Database(u"Test"_s).CreateTable(itemsTable());
        items = std::make_unique<TTable>(u"Test"_s, u"Items"_s);
        items->SetSession(session);
        items->Open();
        for (int id : {1, 2}) {
            items->Append();
            items->FieldByName(u"Id"_s).SetAsInteger(id);
            items->FieldByName(u"Name"_s).SetAsString(u"Oud"_s);
            items->FieldByName(u"Code"_s).SetAsString(u"c"_s);
            items->Post();
        }
    }

    QStringList onServer(const QString &sql) { return lx::test::AskServer(serverAccount(), database, sql); }

    QString database;
    std::unique_ptr<LossyProxy> proxy;
    TSession session{u"lostanswer"_s};
    std::unique_ptr<TTable> items;
};

TEST_P(LostAnswer, TheNextTryStoresTheRowOnce)
{
    const LostCase &c = GetParam();
    if (c.edit) {
        ASSERT_TRUE(items->FindKey({2}));
        items->Edit();
    } else {
        items->Append();
        items->FieldByName(u"Id"_s).SetAsInteger(3);
        items->FieldByName(u"Code"_s).SetAsString(u"c"_s);
    }
    items->FieldByName(u"Name"_s).SetAsString(QString::fromLatin1(Marker));
    proxy->loseAt(c.trigger.isEmpty() ? QByteArray(Marker) : c.trigger, c.loss);
    try {
        items->Post();
        ADD_FAILURE() << "the store said it was done without an answer from the server";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::ServerUnreachable) << e.Message().toStdString();
    }
    ASSERT_TRUE(proxy->struck()) << "the loss never came";

    // The pupil's "Ja": the same row, posted again.
    EXPECT_NO_THROW(items->Post());
    proxy->letServerSeeThemGo();
    EXPECT_EQ(items->State(), TDataSetState::Browse);
    EXPECT_EQ(items->FieldByName(u"Name"_s).AsString(), u"Nieuw"_s);
    EXPECT_EQ(onServer(u"SELECT \"Id\" FROM items WHERE \"Name\" = 'Nieuw'"_s),
              QStringList{c.edit ? u"2"_s : u"3"_s});
    EXPECT_EQ(onServer(u"SELECT count(*) FROM items"_s), QStringList{c.edit ? u"2"_s : u"3"_s});
    // The table goes on as before.
    EXPECT_NO_THROW(items->Refresh());
    EXPECT_EQ(items->RecordCount(), c.edit ? 2 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Store, LostAnswer,
    ::testing::Values(
        // The server stored it (or began to), and its answer is lost.
        LostCase{"NewRowAnswerToTheStatementLost", false, {}, LossyProxy::Loss::Answer},
        LostCase{"NewRowAnswerToTheCommitLost", false, "COMMIT", LossyProxy::Loss::Answer},
        // The commit never arrived, and the server still keeps the transaction open.
        LostCase{"NewRowCommitLostOnTheWay", false, "COMMIT", LossyProxy::Loss::Message},
        LostCase{"EditAnswerToTheStatementLost", true, {}, LossyProxy::Loss::Answer},
        LostCase{"EditAnswerToTheCommitLost", true, "COMMIT", LossyProxy::Loss::Answer},
        LostCase{"EditCommitLostOnTheWay", true, "COMMIT", LossyProxy::Loss::Message}),
    [](const ::testing::TestParamInfo<LostCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace lxtest
