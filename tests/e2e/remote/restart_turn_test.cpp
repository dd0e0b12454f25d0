// The school's server stops in the middle of a pupil's turn and starts again before its end:
// the real launcher and praxmod_5 on a demo school installed on a PostgreSQL server of this
// test's own, which the test stops and starts.

#include "tests/support/demoschool.h"
#include "tests/support/privatecluster.h"
#include "tests/support/modal.h"
#include "tests/support/schoolsession.h"
#include "tests/support/serversettings.h"
#include "tests/e2e/turn/exercisedriver.h"

#include "exercises/support/wordlistrules.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/language/plist.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"
#include "platform/text/inifile.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace {

class RestartSchool : public ::testing::Test
{
public:
    static QString ProductDir() { return root()->path() + u"/lxnet3"_s; }

protected:
    static void SetUpTestSuite()
    {
        cluster() = std::make_unique<lx::test::PrivateCluster>();
        if (!cluster()->available())
            return;
        ASSERT_TRUE(cluster()->create()) << cluster()->error().toStdString();
        root() = std::make_unique<QTemporaryDir>();
        const QString base = root()->path();
        ASSERT_TRUE(lx::test::WriteServerSettings(base, cluster()->account()));
        ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(base, {u"--remote"_s}));
    }
    static void TearDownTestSuite()
    {
        root().reset();
        cluster().reset();
    }

    static std::unique_ptr<QTemporaryDir> &root()
    {
        static std::unique_ptr<QTemporaryDir> dir;
        return dir;
    }
    static std::unique_ptr<lx::test::PrivateCluster> &cluster()
    {
        static std::unique_ptr<lx::test::PrivateCluster> server;
        return server;
    }
};

class ServerRestartTurn : public lx::test::SchoolSession<RestartSchool>
{
protected:
    void SetUp() override
    {
        if (!cluster() || !cluster()->available())
            GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
        ASSERT_TRUE(root()) << "the installation on the test's server failed";
        SchoolSession::SetUp();
    }

    // A whole turn from the start screen: the pupil's "Oefenen.", played to its end by the driver;
    // what the start screen's balloon says afterwards goes to balloon.
    void playTurn(ExerciseDriver &driver, int pupil, QString *balloon = nullptr)
    {
        lx::pupil::TMainFormLXNETPupil form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_EQ(form.CurrentPupilNo(), pupil);
        driver.start();
        lx::test::ClickAndFinish(form.btOK);
        driver.stop();
        if (balloon)
            *balloon = form.InfoCell->CellText();
    }
};

// Sanne's first exercise: its words (without "plein", which looks like "klein" with its first
// letter hidden), her number and group, and the Results rows before her turn.
struct TurnSetUp
{
    QStringList words;
    int pupil = 0;
    int results = 0;
};

class ServerAwayTurn : public ServerRestartTurn
{
protected:
    TurnSetUp prepareTurn()
    {
        TurnSetUp turn;
        auto pupils = table(Aliases::Central, u"pupils"_s);
        EXPECT_TRUE(pupils->Locate(u"FirstName"_s, u"Sanne"_s));
        turn.pupil = pupils->FieldByName(u"PupilNo"_s).AsInteger();
        const int group = pupils->FieldByName(u"PupilMapNo"_s).AsInteger();
        pupils->Close();
        auto exer = table(Aliases::Product, u"Exer"_s);
        exer->SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
        for (exer->First(); !exer->Eof() && exer->FieldByName(u"Tag"_s).AsInteger() != 0;)
            exer->Next();
        const int wordList = exer->FieldByName(u"WordListNo"_s).AsInteger();
        exer->Close();
        auto lists = table(Aliases::Product, u"LISTS"_s);
        EXPECT_TRUE(lists->Locate(u"WordListNo"_s, wordList));
        turn.words = lists->FieldByName(u"Lines"_s).AsString().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
        turn.words.removeAll(u"plein"_s);
        lists->Edit();
        lists->FieldByName(u"Lines"_s).SetAsString(turn.words.join(u' '));
        lists->Post();
        lists->Close();
        auto results = table(Aliases::Product, u"Results"_s);
        turn.results = results->RecordCount();
        results->Close();
        m_check.SetActive(false);
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, group);
        registry->setValue(u"LastPupilWorked"_s, turn.pupil);
        return turn;
    }
};

// The server stops after the second word and stays away: the pupil is asked to try again, stops
// trying, and is told the turn was not saved.
TEST_F(ServerAwayTurn, AServerStillAwayAtTheEndIsSaidPlainlyAndNothingHalfIsStored)
{
    const TurnSetUp turn = prepareTurn();
    ASSERT_GE(turn.words.size(), 4);
    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver(turn.words);
    bool stopped = false;
    driver.onWord = [&](int index) {
        if (index == 1)
            stopped = cluster()->stop();
    };
    ASSERT_NO_FATAL_FAILURE(playTurn(driver, turn.pupil));
    ASSERT_TRUE(stopped) << cluster()->error().toStdString();
    ASSERT_TRUE(cluster()->start()) << cluster()->error().toStdString();
    EXPECT_FALSE(driver.gaveUp);
    ASSERT_GT(driver.wordsSeen.size(), 2);
    // The module's boxes, answered by the driver as a pupil closes them: the question to try
    // again is not taken up, and the pupil is told the turn was not saved.
    const QString shown = driver.boxesShown.join(u" / "_s);
    EXPECT_TRUE(driver.boxesShown.contains(u"Je beurt is misschien nog niet opgeslagen: de server van de school is niet "
                                           u"bereikbaar.\n\nOpnieuw proberen?"_s))
        << shown.toStdString();
    EXPECT_TRUE(driver.boxesShown.contains(u"Je beurt is niet opgeslagen. Zeg het tegen je juf of meester."_s))
        << shown.toStdString();
    int serverMessages = 0;
    for (const QString &text : driver.boxesShown + boxes.texts()) {
        EXPECT_FALSE(text.contains(u"QPSQL"_s) || text.contains(u"server closed"_s)) << text.toStdString();
        serverMessages += text.startsWith(u"De server van de school"_s) ? 1 : 0;
    }
    EXPECT_LE(serverMessages, 1) << shown.toStdString();
    // The launcher says it in its balloon, not in another box.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();

    auto results = table(Aliases::Product, u"Results"_s);
    EXPECT_EQ(results->RecordCount(), turn.results);
}

// The server stops during the turn and is still away at its end. "Ja" to the question brings a
// window that waits for the server instead of the same question at once; the server comes back
// while it waits, and the turn is stored without a second question.
TEST_F(ServerAwayTurn, JaWaitsForTheServerAndStoresTheTurnOnceItIsBack)
{
    const TurnSetUp turn = prepareTurn();
    ASSERT_GE(turn.words.size(), 4);
    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver(turn.words);
    driver.yesAnswers = 1;
    bool stopped = false;
    driver.onWord = [&](int index) {
        if (index == 1)
            stopped = cluster()->stop();
    };
    bool waited = false;
    bool started = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!waited && top->isVisible() && top->objectName() == u"ServerWait"_s) {
                waited = true;
                started = cluster()->start();
            }
        }
    });
    watch.start(50);
    ASSERT_NO_FATAL_FAILURE(playTurn(driver, turn.pupil));
    watch.stop();
    ASSERT_TRUE(stopped) << cluster()->error().toStdString();
    if (!waited)
        started = cluster()->start();
    ASSERT_TRUE(started) << cluster()->error().toStdString();
    EXPECT_TRUE(waited) << "no wait for the server after \"Ja\"";
    EXPECT_FALSE(driver.gaveUp);
    const QString shown = driver.boxesShown.join(u" / "_s);
    EXPECT_EQ(driver.boxesShown.filter(u"Opnieuw proberen?"_s).size(), 1) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"Je beurt is niet opgeslagen"_s)) << shown.toStdString();

    auto results = table(Aliases::Product, u"Results"_s);
    EXPECT_EQ(results->RecordCount(), turn.results + 1);
}

// "Stoppen" in the wait after "Ja" is the pupil's "Nee": she is told the turn was not saved,
// without another try or the same question again.
TEST_F(ServerAwayTurn, StoppenInTheWaitIsTakenAsNee)
{
    const TurnSetUp turn = prepareTurn();
    ASSERT_GE(turn.words.size(), 4);
    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver(turn.words);
    driver.yesAnswers = 1;
    bool stopped = false;
    driver.onWord = [&](int index) {
        if (index == 1)
            stopped = cluster()->stop();
    };
    bool stopShown = false;
    auto stop = lx::test::OnModal(u"ServerWait"_s, [&stopShown](QDialog *dialog) {
        auto *button = dialog->findChild<QPushButton *>(u"btStop"_s);
        ASSERT_NE(button, nullptr);
        stopShown = button->isVisible();
        button->click();
    }, 120000);
    ASSERT_NO_FATAL_FAILURE(playTurn(driver, turn.pupil));
    ASSERT_TRUE(stopped) << cluster()->error().toStdString();
    ASSERT_TRUE(cluster()->start()) << cluster()->error().toStdString();
    EXPECT_TRUE(stopShown) << "no wait for the server after \"Ja\"";
    EXPECT_FALSE(driver.gaveUp);
    const QString shown = driver.boxesShown.join(u" / "_s);
    EXPECT_EQ(driver.boxesShown.filter(u"Opnieuw proberen?"_s).size(), 1) << shown.toStdString();
    EXPECT_TRUE(driver.boxesShown.contains(u"Je beurt is niet opgeslagen. Zeg het tegen je juf of meester."_s))
        << shown.toStdString();

    auto results = table(Aliases::Product, u"Results"_s);
    EXPECT_EQ(results->RecordCount(), turn.results);
}

// The server's processes halt (as on a disk that hangs) while the pupil types the last word: its
// host still answers, so only a bound on the wait notices. The store is given up and said as a
// server out of reach, "Ja" waits for the server, and the turn is stored once when it goes on.
TEST_F(ServerAwayTurn, AHaltedServerIsAskedAboutAndTheTurnIsStoredOnceWhenItGoesOn)
{
    const TurnSetUp turn = prepareTurn();
    ASSERT_GE(turn.words.size(), 4);
    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver(turn.words);
    driver.yesAnswers = 1;
    // The turn's last word: the exercise (module 5) asks as many of the list as its rules give.
    const int lastWord = lx::exercise::ItemCountFor(5, int(turn.words.size())) - 1;
    bool halted = false;
    driver.onWord = [&](int index) {
        if (index == lastWord)
            halted = cluster()->pause();
    };
    // A program that waits without end fails here rather than hanging the test.
    lx::test::ResumeLater resumeLater(*cluster(), 90000);
    bool waited = false;
    bool resumed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!waited && top->isVisible() && top->objectName() == u"ServerWait"_s) {
                waited = true;
                resumed = cluster()->resume();
            }
        }
    });
    watch.start(50);
    ASSERT_NO_FATAL_FAILURE(playTurn(driver, turn.pupil));
    watch.stop();
    ASSERT_TRUE(halted) << cluster()->error().toStdString();
    if (!waited)
        resumed = cluster()->resume();
    ASSERT_TRUE(resumed) << cluster()->error().toStdString();
    EXPECT_TRUE(waited) << "the halted server was never noticed";
    EXPECT_FALSE(driver.gaveUp);
    const QString shown = driver.boxesShown.join(u" / "_s);
    EXPECT_EQ(driver.boxesShown.count(u"Je beurt is misschien nog niet opgeslagen: de server van de school is niet "
                                      u"bereikbaar.\n\nOpnieuw proberen?"_s),
              1)
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"Je beurt is niet opgeslagen"_s)) << shown.toStdString();

    auto results = table(Aliases::Product, u"Results"_s);
    EXPECT_EQ(results->RecordCount(), turn.results + 1);
}

// The server stores the turn's Results row but refuses the difficult words (as a full server
// does): the pupil is not told the turn was lost, because it was not.
TEST_F(ServerAwayTurn, WordsRefusedAfterTheRowIsStoredAreSaidAsSuch)
{
    const TurnSetUp turn = prepareTurn();
    const QString product = RemoteDatabaseName(ProductDir(), RemoteNames::Product);
    const auto onServer = [&](const QString &sql) {
        QSqlDatabase db = lx::test::AddServerConnection(u"refuse-words"_s, cluster()->account(), product);
        bool done = db.open();
        if (done) {
            QSqlQuery query(db);
            done = query.exec(sql);
            EXPECT_TRUE(done) << query.lastError().text().toStdString();
        } else {
            ADD_FAILURE() << db.lastError().text().toStdString();
        }
        db.close();
        return done;
    };
    // Every change of a pupil's settings row is refused from the first word on.
    ASSERT_TRUE(onServer(u"CREATE FUNCTION refuse_change() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         u"IF to_jsonb(NEW) IS DISTINCT FROM to_jsonb(OLD) THEN RAISE EXCEPTION "
                         u"'sorry, too many clients already' USING ERRCODE = '53300'; END IF; RETURN NEW; END $$"_s));
    const QString settingsTable = u"(SELECT c.oid::regclass::text FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          u"WHERE lower(c.relname) = 'psettings' AND c.relkind = 'r' AND n.nspname = current_schema())"_s;
    // A difficult word from before, kept as an older version wrote it (without its line end), so
    // the turn writes the list again.
    {
        auto settings = table(Aliases::Product, u"PSettings"_s);
        settings->SetIndexFieldNames(u"PupilNo"_s);
        ASSERT_TRUE(settings->FindKey({turn.pupil}));
        settings->Edit();
        settings->FieldByName(u"PersonalWords"_s).SetAsString(u"1|fiets|%1|fietz|1|"_s.arg(TPList::DateText(QDate::currentDate())));
        settings->Post();
    }
    bool refusing = false;
    ExerciseDriver driver(turn.words);
    driver.onWord = [&](int index) {
        if (index == 0)
            refusing = onServer(u"DO $$ BEGIN EXECUTE format('CREATE TRIGGER refuse_change BEFORE UPDATE ON %s "
                                u"FOR EACH ROW EXECUTE FUNCTION refuse_change()', %1); END $$"_s.arg(settingsTable));
    };
    lx::ui::ScriptedBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(playTurn(driver, turn.pupil));
    onServer(u"DO $$ BEGIN EXECUTE format('DROP TRIGGER IF EXISTS refuse_change ON %s', %1); END $$"_s.arg(settingsTable));
    onServer(u"DROP FUNCTION IF EXISTS refuse_change()"_s);
    ASSERT_TRUE(refusing);
    EXPECT_FALSE(driver.gaveUp);
    const QString shown = driver.boxesShown.join(u" / "_s);
    EXPECT_TRUE(driver.boxesShown.contains(u"Je beurt is opgeslagen, maar je moeilijke woorden nog niet: de server van "
                                           u"de school is nu te druk.\n\nOpnieuw proberen?"_s))
        << shown.toStdString();
    EXPECT_TRUE(driver.boxesShown.contains(
        u"Je beurt is opgeslagen, maar je moeilijke woorden niet. Zeg het tegen je juf of meester."_s))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"Je beurt is niet opgeslagen"_s)) << shown.toStdString();

    auto results = table(Aliases::Product, u"Results"_s);
    EXPECT_EQ(results->RecordCount(), turn.results + 1);
}

TEST_F(ServerRestartTurn, TheTurnIsStoredOnceWithOneMessageWhenTheServerRestartsDuringIt)
{
    auto pupils = table(Aliases::Central, u"pupils"_s);
    ASSERT_TRUE(pupils->Locate(u"FirstName"_s, u"Sanne"_s));
    const int sanne = pupils->FieldByName(u"PupilNo"_s).AsInteger();
    const int group = pupils->FieldByName(u"PupilMapNo"_s).AsInteger();
    pupils->Close();
    auto exer = table(Aliases::Product, u"Exer"_s);
    exer->SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    for (exer->First(); !exer->Eof() && exer->FieldByName(u"Tag"_s).AsInteger() != 0;)
        exer->Next();
    ASSERT_FALSE(exer->Eof());
    const int wordList = exer->FieldByName(u"WordListNo"_s).AsInteger();
    exer->Close();
    auto lists = table(Aliases::Product, u"LISTS"_s);
    ASSERT_TRUE(lists->Locate(u"WordListNo"_s, wordList));
    QStringList words = lists->FieldByName(u"Lines"_s).AsString().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    words.removeAll(u"plein"_s); // looks like "klein" with its first letter hidden
    lists->Edit();
    lists->FieldByName(u"Lines"_s).SetAsString(words.join(u' '));
    lists->Post();
    lists->Close();
    ASSERT_GE(words.size(), 4);
    auto results = table(Aliases::Product, u"Results"_s);
    const int before = results->RecordCount();
    results->Close();
    m_check.SetActive(false);
    {
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, group);
        registry->setValue(u"LastPupilWorked"_s, sanne);
    }

    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver(words);
    bool stopped = false;
    bool started = false;
    // Away from the second word to the fifth.
    driver.onWord = [&](int index) {
        if (index == 1)
            stopped = cluster()->stop();
        if (index == 4 && stopped)
            started = cluster()->start();
    };
    QString balloon;
    ASSERT_NO_FATAL_FAILURE(playTurn(driver, sanne, &balloon));
    ASSERT_TRUE(stopped) << cluster()->error().toStdString();
    ASSERT_TRUE(started) << cluster()->error().toStdString();
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_TRUE(driver.exerciseSeen);
    ASSERT_GT(driver.wordsSeen.size(), 5);
    // At most one message, in Dutch, about the server (the module's boxes, as the driver closed
    // them); never the driver's English, and none from the launcher.
    EXPECT_LE(driver.boxesShown.size(), 1) << driver.boxesShown.join(u" / "_s).toStdString();
    for (const QString &text : driver.boxesShown)
        EXPECT_TRUE(text.startsWith(u"De server van de school"_s)) << text.toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();

    // The turn's row is on the server once.
    results = table(Aliases::Product, u"Results"_s);
    EXPECT_EQ(results->RecordCount(), before + 1);
    results->SetIndexFieldNames(u"PupilNo"_s);
    results->SetRange({sanne}, {sanne});
    ASSERT_EQ(results->RecordCount(), 1);
    results->First();
    EXPECT_EQ(results->FieldByName(u"ItemCount"_s).AsInteger(), int(driver.wordsSeen.size()));
    EXPECT_TRUE(balloon.startsWith(u"Je hebt goed gewerkt, Sanne."_s)) << balloon.toStdString();

    // The start screen works again without a restart of the launcher.
    boxes.clear();
    {
        lx::pupil::TMainFormLXNETPupil form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.CurrentPupilNo(), sanne);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
}

} // namespace
