// The school's server end to end: `lxinstall --remote --demo` on the PostgreSQL server that
// scripts/test starts, then the real launcher and praxmod_5 on it for one whole turn, and the
// Results row read back from the server.

#include "tests/support/demoschool.h"
#include "tests/support/modal.h"
#include "tests/support/schoolsession.h"
#include "tests/support/serversettings.h"
#include "tests/support/serverwait.h"
#include "tests/e2e/turn/exercisedriver.h"

#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/language/syllables.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "foundation/cells/wordbankcell.h"
#include "platform/base/clock.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"
#include "platform/ui/messagebox.h"
#include "pupil/launcher/topract.h"
#include "admin/settings/syllableforms.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <QMap>

#include <memory>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace {

// A demo school on this run's PostgreSQL server (LX_PG_*), installed once for the suite.
class RemoteSchool : public ::testing::Test
{
public:
    static QString ProductDir() { return root()->path() + u"/lxnet3"_s; }

protected:
    // The settings files name the server and databases of this run; lxinstall adds the rest.
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("LX_PG_HOST"))
            return;
        root() = std::make_unique<QTemporaryDir>();
        const QString base = root()->path();
        ASSERT_TRUE(lx::test::WriteServerSettings(base, lx::test::RunServerAccount()));
        ASSERT_TRUE(lx::test::NameServerDatabases(base + u"/lxnet3"_s, u"e2e "_s + lx::test::ProcessTag()));
        ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(base, {u"--remote"_s}));
    }
    static void TearDownTestSuite() { root().reset(); }

    static std::unique_ptr<QTemporaryDir> &root()
    {
        static std::unique_ptr<QTemporaryDir> dir;
        return dir;
    }
};

class RemoteSchoolTurn : public lx::test::SchoolSession<RemoteSchool>
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("LX_PG_HOST"))
            GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server";
        ASSERT_TRUE(root()) << "the remote installation failed";
        SchoolSession::SetUp();
    }
};

TEST_F(RemoteSchoolTurn, AWholeTurnOnTheServerStoresItsResultsThere)
{
    // Nothing of the school lives in the local folders: every table is on the server.
    EXPECT_EQ(m_check.SessionType(), lx::db::TSessionType::Remote);
    EXPECT_FALSE(QFileInfo::exists(ProductDir() + u"/data/results.dat"_s));
    EXPECT_FALSE(QFileInfo::exists(ProductDir() + u"/../cdbzandor/data/pupils.dat"_s));

    auto pupils = table(Aliases::Central, u"pupils"_s);
    ASSERT_TRUE(pupils->Locate(u"FirstName"_s, u"Sanne"_s));
    const int sanne = pupils->FieldByName(u"PupilNo"_s).AsInteger();
    const int group = pupils->FieldByName(u"PupilMapNo"_s).AsInteger();
    pupils->Close();

    auto exer = table(Aliases::Product, u"Exer"_s);
    exer->SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    // The first exercise of the folder (rows with a tag are headings).
    for (exer->First(); !exer->Eof() && exer->FieldByName(u"Tag"_s).AsInteger() != 0;)
        exer->Next();
    ASSERT_FALSE(exer->Eof());
    const int exercise = exer->FieldByName(u"ExerciseNo"_s).AsInteger();
    const int wordList = exer->FieldByName(u"WordListNo"_s).AsInteger();
    exer->Close();
    // The driver tells words apart by the letters the grid shows; "klein" and "plein" look
    // alike with the first letter hidden, so "plein" goes.
    auto lists = table(Aliases::Product, u"LISTS"_s);
    ASSERT_TRUE(lists->Locate(u"WordListNo"_s, wordList));
    QStringList words = lists->FieldByName(u"Lines"_s).AsString().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    words.removeAll(u"plein"_s);
    lists->Edit();
    lists->FieldByName(u"Lines"_s).SetAsString(words.join(u' '));
    lists->Post();
    lists->Close();

    {
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, group);
        registry->setValue(u"LastPupilWorked"_s, sanne);
    }
    lx::ui::ScriptedBoxes boxes;
    ExerciseDriver driver(words);
    QString balloon;
    {
        lx::pupil::TMainFormLXNETPupil form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_EQ(form.CurrentPupilNo(), sanne);
        driver.start();
        lx::test::ClickAndFinish(form.btOK);
        driver.stop();
        balloon = form.InfoCell->CellText();
    }
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_TRUE(driver.exerciseSeen);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    ASSERT_FALSE(driver.wordsSeen.isEmpty());
    const int played = int(driver.wordsSeen.size());

    // The row as the server holds it.
    auto results = table(Aliases::Product, u"Results"_s);
    results->SetIndexFieldNames(u"PupilNo"_s);
    results->SetRange({sanne}, {sanne});
    ASSERT_EQ(results->RecordCount(), 1);
    results->First();
    EXPECT_EQ(results->FieldByName(u"ExerciseNo"_s).AsInteger(), exercise);
    EXPECT_EQ(results->FieldByName(u"ItemCount"_s).AsInteger(), played);
    EXPECT_EQ(results->FieldByName(u"CorrectCount"_s).AsInteger(), played);
    EXPECT_EQ(results->FieldByName(u"PercCorrect"_s).AsInteger(), 100);
    EXPECT_TRUE(results->FieldByName(u"ResultsOK"_s).AsBoolean());
    EXPECT_EQ(results->FieldByName(u"Date"_s).AsDate(), lx::Clock::today());
    QStringList shown;
    const QStringList report = results->FieldByName(u"Report"_s).AsString().split(u"\r\n"_s, Qt::SkipEmptyParts);
    for (const QString &line : report) {
        if (line.startsWith(u"{b}"_s))
            shown << line.mid(3);
    }
    EXPECT_EQ(shown, driver.wordsSeen);
    // The pupil moved on to the next exercise, on the server too.
    auto settings = table(Aliases::Product, u"PSettings"_s);
    ASSERT_TRUE(settings->Locate(u"PupilNo"_s, sanne));
    EXPECT_NE(settings->FieldByName(u"ExerciseNo"_s).AsInteger(), exercise);
    EXPECT_TRUE(balloon.startsWith(u"Je hebt goed gewerkt, Sanne."_s)) << balloon.toStdString();
}

// Every program of the school, started on the server and closed as the desktop session ends,
// lets go of its connections in order and exits 0.
class RemoteSchoolPrograms : public RemoteSchool
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("LX_PG_HOST"))
            GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server";
        ASSERT_TRUE(root()) << "the remote installation failed";
        ASSERT_TRUE(m_desktop.isValid());
    }

    // Connections the programs have open on this school's databases now.
    int schoolConnections()
    {
        const QString name = u"lxtest-activity"_s;
        int count = -1;
        {
            QSqlDatabase db = lx::test::AddServerConnection(name, lx::test::RunServerAccount(), u"postgres"_s);
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(u"SELECT count(*) FROM pg_stat_activity WHERE datname LIKE ?"_s);
                q.bindValue(0, u"% e2e "_s + lx::test::ProcessTag());
                if (q.exec() && q.next())
                    count = q.value(0).toInt();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return count;
    }

    QTemporaryDir m_desktop;
};

TEST_F(RemoteSchoolPrograms, EveryProgramClosesWithoutAFaultOnTheServerSchool)
{
    const QString base = QDir::cleanPath(ProductDir() + u"/.."_s);
    const struct
    {
        QString program;
        QStringList arguments;
    } programs[] = {
        {ProductDir() + u"/lxpupil"_s, {}},
        {ProductDir() + u"/lxadmin"_s, {}},
        {base + u"/cdbzandor/cdbzandor"_s, {}},
        {base + u"/halvet/halvet"_s, {}},
        {ProductDir() + u"/lxassistent"_s, {}},
    };
    // An earlier test's sessions closed theirs; the server ends their backends a moment later.
    const auto none = lx::test::AwaitServer([&] { return schoolConnections(); }, 0);
    ASSERT_TRUE(none) << "a connection of an earlier test is still open: " << none;
    for (const auto &p : programs) {
        SCOPED_TRACE(p.program.toStdString());
        ASSERT_TRUE(QFileInfo(p.program).isExecutable());
        // A desktop of its own: no other test's program on this machine counts as a first copy.
        const QString desktop = m_desktop.path() + u'/' + QFileInfo(p.program).fileName();
        QDir().mkpath(desktop + u"/run"_s);
        QFile::setPermissions(desktop + u"/run"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, desktop + u"/run"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, desktop + u"/config"_s);
        env.insert(u"HOME"_s, desktop);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess run;
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(QFileInfo(p.program).path());
        run.start(p.program, p.arguments);
        ASSERT_TRUE(run.waitForStarted(20000));
        // Open: it reads the school's tables on the server.
        const bool connected = QTest::qWaitFor([&] { return schoolConnections() > 0 || run.state() != QProcess::Running; },
                                               60000);
        EXPECT_TRUE(connected && run.state() == QProcess::Running)
            << "the program ended or opened no table: " << run.readAllStandardError().toStdString();
        run.terminate(); // the desktop session ends
        if (!run.waitForFinished(30000)) {
            run.kill();
            run.waitForFinished(10000);
            ADD_FAILURE() << "the program did not close";
            continue;
        }
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << run.readAllStandardError().toStdString();
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        const auto closed = lx::test::AwaitServer([&] { return schoolConnections(); }, 0);
        EXPECT_TRUE(closed) << "the program left a connection open: " << closed;
    }
}

// The demo's syllable exceptions are in the table that the splitter and the "Lettergrepen" window
// of the programs read: on the server school without a local syllable.dat, the central
// register's database.
class RemoteSchoolSyllables : public RemoteSchool
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("LX_PG_HOST"))
            GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server";
        ASSERT_TRUE(root()) << "the remote installation failed";
        ASSERT_FALSE(QFileInfo::exists(ProductDir() + u"/data/syllable.dat"_s));
    }
    void TearDown() override
    {
        m_programs.SetActive(false);
        m_check.SetActive(false);
    }

    // The exceptions as a program finds them: its splitter's answers, and the window's rows.
    void expectThePrograms(const QString &when)
    {
        SCOPED_TRACE(when.toStdString());
        m_programs.SetActive(false);
        SetUpDatabases(ProductDir(), m_programs, Aliases::Central);
        SetUpSyllables(ProductDir(), m_programs);
        for (auto it = kExceptions.begin(); it != kExceptions.end(); ++it) {
            EXPECT_EQ(Syllables().Split(it.key()), it.value());
            EXPECT_TRUE(Syllables().Found) << it.key().toStdString();
        }
        const std::unique_ptr<TTable> window = lx::admin::OpenSyllableTable();
        QMap<QString, QString> rows;
        for (window->First(); !window->Eof(); window->Next())
            rows.insert(window->FieldByName(u"TextStr"_s).AsString(), window->FieldByName(u"InSyllables"_s).AsString());
        window->Close();
        EXPECT_EQ(rows, kExceptions);
    }
    std::unique_ptr<TTable> table(const QString &alias)
    {
        if (!m_check.Active())
            SetUpDatabases(ProductDir(), m_check, Aliases::Central);
        auto t = std::make_unique<TTable>(alias, u"SYLLABLE"_s);
        t->SetSession(m_check);
        t->Open();
        return t;
    }

    const QMap<QString, QString> kExceptions{
        {u"abrikoos"_s, u"a-bri-koos"_s}, {u"bioscoop"_s, u"bi-o-scoop"_s}, {u"theater"_s, u"the-a-ter"_s},
        {u"mooie"_s, u"mooi-e"_s},        {u"paraplu"_s, u"pa-ra-plu"_s},   {u"fietsband"_s, u"fiets-band"_s}};
    lx::db::TSession m_programs{u"programs"_s};
    lx::db::TSession m_check{u"check"_s};
};

TEST_F(RemoteSchoolSyllables, TheDemosExceptionsAreWhereTheProgramsLook)
{
    expectThePrograms(u"made by lxinstall --remote --demo"_s);
}

// A server school made when the exceptions went to the product's database gets them where its
// programs look at the next run of lxinstall; they are not left twice.
TEST_F(RemoteSchoolSyllables, AnEarlierServerSchoolGetsThemMovedWhereTheProgramsLook)
{
    {
        auto central = table(Aliases::Central);
        auto product = table(Aliases::Product);
        while (!central->IsEmpty()) {
            central->First();
            product->Append();
            product->FieldByName(u"TextStr"_s).SetAsString(central->FieldByName(u"TextStr"_s).AsString());
            product->FieldByName(u"InSyllables"_s).SetAsString(central->FieldByName(u"InSyllables"_s).AsString());
            product->Post();
            central->Delete();
        }
        EXPECT_EQ(product->RecordCount(), kExceptions.size());
    }
    m_check.SetActive(false);
    ASSERT_NO_FATAL_FAILURE(lx::test::detail::RunInstaller(root()->path(), {u"--remote"_s}));
    expectThePrograms(u"after the run that mends it"_s);
    EXPECT_EQ(table(Aliases::Product)->RecordCount(), 0);
}

} // namespace
