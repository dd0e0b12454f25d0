// Pupils of a server school whose last answer is stored while the network loses the server's
// answer to the store: the real launcher and praxmod_5 on a demo school on this run's server,
// reached through a proxy that loses what the test says. "Ja" to the question stores the turn
// once: the server is asked first whether it has it.

#include "tests/support/demoschool.h"
#include "tests/support/lossyproxy.h"
#include "tests/support/modal.h"
#include "tests/support/schoolsession.h"
#include "tests/support/serversettings.h"
#include "tests/e2e/turn/exercisedriver.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using lx::test::LossyProxy;

namespace {

// Each case uses its own pupil numbers: 71000 and 71001 for the first, 71100 and 71101 for the
// second, so their result rows never mix.
constexpr int kFirstPupil = 71000;
constexpr int kPupils = 2;

// A demo school on this run's server, which its programs reach only through the proxy.
class LossySchool : public ::testing::Test
{
public:
    static QString ProductDir() { return root()->path() + u"/lxnet3"_s; }

protected:
    static void SetUpTestSuite()
    {
        // Without LX_PG_HOST nothing is installed and root stays null; SetUp then skips each test.
        if (qEnvironmentVariableIsEmpty("LX_PG_HOST"))
            return;
        auto dir = std::make_unique<QTemporaryDir>();
        const QString base = dir->path();
        // The first settings use the server directly, so the installation itself is not sent
        // through the proxy.
        ASSERT_TRUE(lx::test::WriteServerSettings(base, lx::test::RunServerAccount()));
        // The database names carry the process tag, so separate runs on one server do not share
        // databases.
        ASSERT_TRUE(lx::test::NameServerDatabases(base + u"/lxnet3"_s, u"verlies "_s + lx::test::ProcessTag()));
        ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(base, {u"--remote"_s}));
        proxy() = std::make_unique<LossyProxy>(lx::test::RunServerAccount().port);
        ASSERT_NE(proxy()->port(), 0);
        lx::db::TServerAccount viaProxy = lx::test::RunServerAccount();
        viaProxy.host = u"127.0.0.1"_s;
        viaProxy.port = proxy()->port();
        ASSERT_TRUE(lx::test::WriteServerSettings(base, viaProxy));
        // Root is set only after every step succeeded; a failed step leaves it null, and SetUp
        // then reports that the installation failed.
        root() = std::move(dir);
    }
    static void TearDownTestSuite()
    {
        proxy().reset();
        root().reset();
    }

    static std::unique_ptr<QTemporaryDir> &root()
    {
        static std::unique_ptr<QTemporaryDir> dir;
        return dir;
    }
    static std::unique_ptr<LossyProxy> &proxy()
    {
        static std::unique_ptr<LossyProxy> lossy;
        return lossy;
    }
};

struct LossKind
{
    const char *name;
    LossyProxy::Loss loss;
    // The first of this case's kPupils pupil numbers.
    int firstPupil; // the pupils of this case alone
};

class LostAnswerTurn : public lx::test::SchoolSession<LossySchool>, public ::testing::WithParamInterface<LossKind>
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("LX_PG_HOST"))
            GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server";
        ASSERT_TRUE(root()) << "the installation on the server failed";
        SchoolSession::SetUp();
    }

    // The server's own answer, beside the programs and the proxy.
    QStringList onServer(const TRemoteDatabaseName &name, const QString &sql)
    {
        // Uses the run's server account directly, not the proxy, so the answer does not depend on
        // what the proxy loses.
        return lx::test::AskServer(lx::test::RunServerAccount(), RemoteDatabaseName(ProductDir(), name), sql);
    }
    bool tellServer(const TRemoteDatabaseName &name, const QString &sql)
    {
        return lx::test::TellServer(lx::test::RunServerAccount(), RemoteDatabaseName(ProductDir(), name), sql);
    }

    // Pupils of Sanne's group with her settings, numbered from `first`; the words of her
    // exercise without "plein" (the driver cannot tell it from "klein").
    QStringList makeClass(int first, int *group)
    {
        const int sanne = pupilNo(u"Sanne"_s);
        *group = groupOf(sanne);
        // Copies Sanne's row kPupils times through generate_series(0, kPupils - 1): with first at
        // 71000 this gives pupils 71000 and 71001, named Leerling0 and Leerling1.
        EXPECT_TRUE(tellServer(RemoteNames::Central,
                               u"INSERT INTO pupils (\"PupilMapNo\", \"FirstName\", \"PupilNo\", \"InBetween\", "
                               u"\"LastName\") SELECT \"PupilMapNo\", 'Leerling' || g, %1 + g, '', 'Klas' FROM pupils, "
                               u"generate_series(0, %2) g WHERE \"PupilNo\" = %3"_s.arg(first).arg(kPupils - 1).arg(sanne)));
        // The quoted names of every psettings column except lx_rowid and PupilNo, so the copy
        // below keeps each of Sanne's settings while giving it the new pupil number.
        const QStringList columns = onServer(RemoteNames::Product,
                                             u"SELECT '\"' || column_name || '\"' FROM information_schema.columns WHERE "
                                             u"table_name = 'psettings' AND column_name NOT IN ('lx_rowid', 'PupilNo') "
                                             u"ORDER BY ordinal_position"_s);
        EXPECT_FALSE(columns.isEmpty());
        EXPECT_TRUE(tellServer(RemoteNames::Product,
                               u"INSERT INTO psettings (\"PupilNo\", %1) SELECT %2 + g, %1 FROM psettings, "
                               u"generate_series(0, %3) g WHERE \"PupilNo\" = %4"_s.arg(columns.join(u", "_s))
                                   .arg(first)
                                   .arg(kPupils - 1)
                                   .arg(sanne)));
        // Follows Sanne's settings to her exercise and from there to its word list.
        auto exer = table(Aliases::Product, u"Exer"_s);
        exer->SetIndexFieldNames(u"ExerciseMapNo;ExerciseNo"_s);
        auto settings = table(Aliases::Product, u"PSettings"_s);
        settings->SetIndexFieldNames(u"PupilNo"_s);
        EXPECT_TRUE(settings->FindKey({sanne}));
        EXPECT_TRUE(exer->FindKey({settings->FieldByName(u"ExerciseMapNo"_s).AsInteger(),
                                   settings->FieldByName(u"ExerciseNo"_s).AsInteger()}));
        const int wordList = exer->FieldByName(u"WordListNo"_s).AsInteger();
        auto lists = table(Aliases::Product, u"LISTS"_s);
        EXPECT_TRUE(lists->Locate(u"WordListNo"_s, wordList));
        QStringList words = lists->FieldByName(u"Lines"_s).AsString().split(QRegularExpression(u"\\s+"_s),
                                                                            Qt::SkipEmptyParts);
        words.removeAll(u"plein"_s);
        // The list is edited in place, so every pupil copied from Sanne gets the shortened list.
        lists->Edit();
        lists->FieldByName(u"Lines"_s).SetAsString(words.join(u' '));
        lists->Post();
        return words;
    }

    int rowsOf(int pupil)
    {
        // Counts result rows on the server directly; an empty answer counts as 0.
        return onServer(RemoteNames::Product, u"SELECT count(*) FROM results WHERE \"PupilNo\" = %1"_s.arg(pupil))
            .value(0)
            .toInt();
    }
};

TEST_P(LostAnswerTurn, EachPupilsTurnIsStoredOnceAfterJa)
{
    const int first = GetParam().firstPupil;
    int group = 0;
    const QStringList words = makeClass(first, &group);
    // At least four words are needed for the turn.
    ASSERT_GE(words.size(), 4);
    m_check.SetActive(false);
    for (int pupil = first; pupil < first + kPupils; ++pupil) {
        SCOPED_TRACE(pupil);
        {
            auto registry = lx::desktop::openRegistrySection();
            registry->setValue(u"LastPupilMapWorked"_s, group);
            registry->setValue(u"LastPupilWorked"_s, pupil);
        }
        lx::ui::ScriptedBoxes boxes;
        ExerciseDriver driver(words);
        driver.yesAnswers = 1;
        // From the first word on, the next commit (the turn's row, at the end) meets the loss.
        driver.onWord = [&](int index) {
            // The loss is armed on the first word of each pupil's turn, so it meets the commit
            // that stores the turn's row at the end.
            if (index == 0)
                proxy()->loseAt("COMMIT", GetParam().loss);
        };
        QString balloon;
        {
            lx::pupil::TMainFormLXNETPupil form;
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            ASSERT_EQ(form.CurrentPupilNo(), pupil);
            driver.start();
            lx::test::ClickAndFinish(form.btOK);
            driver.stop();
            balloon = form.InfoCell->CellText();
        }
        // Lets the server go on with what the proxy held back before the checks read the results.
        proxy()->letServerSeeThemGo();
        EXPECT_TRUE(proxy()->struck()) << "no commit met the loss";
        EXPECT_FALSE(driver.gaveUp);
        const QString shown = driver.boxesShown.join(u" / "_s);
        // The retry question is expected exactly once per pupil.
        EXPECT_EQ(driver.boxesShown.filter(u"Je beurt is misschien nog niet opgeslagen: de server van de school is niet "
                                           u"bereikbaar.\n\nOpnieuw proberen?"_s)
                      .size(),
                  1)
            << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"Je beurt is niet opgeslagen"_s)) << shown.toStdString();
        // Exactly one row means the turn was stored, and was not stored a second time after Ja.
        EXPECT_EQ(rowsOf(pupil), 1) << "balloon: " << balloon.toStdString() << "; boxes: " << shown.toStdString();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    }
}

// Answer loses the server's reply to the commit, so the commit has already taken place; Message
// loses the commit before it reaches the server.
INSTANTIATE_TEST_SUITE_P(Network, LostAnswerTurn,
                         ::testing::Values(LossKind{"AnswerToTheCommitLost", LossyProxy::Loss::Answer, kFirstPupil},
                                           LossKind{"CommitLostOnTheWay", LossyProxy::Loss::Message, kFirstPupil + 100}),
                         [](const ::testing::TestParamInfo<LossKind> &info) { return std::string(info.param.name); });

} // namespace
