// The database assistant on a fresh installation, locally and on the server: it trims, repairs
// and compacts; it refuses while a teacher program holds "gp", and refuses a bad count before it
// changes anything; with "stil" the real program does its work, or its refusal, and ends.

#include "utilities/assistant/assistantwork.h"
#include "utilities/assistant/lxassistem.h"

#include "tests/support/otheraccount.h"
#include "tests/support/schoolfixture.h"

#include "foundation/helpers/xdos.h"
#include "foundation/language/syllables.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/text/inifile.h"
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"
#include "tests/support/serversettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace {

const QString InUse = u"Er zijn andere gebruikers aan het werk met Lexvane. Sluit deze af en probeer opnieuw."_s;

struct BackEnd
{
    const char *name;
    bool remote;
};

// An installation (local, or with its databases on the test server, as the row's `remote` says)
// holding one group: Anna with five turns, Bram with two, both with difficult words, and Cas
// without settings.
template <class Row>
class SchoolFor : public ::testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
        if (this->GetParam().remote && qEnvironmentVariableIsEmpty("LX_PG_HOST"))
            GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server";
        ASSERT_TRUE(root.isValid());
        if (this->GetParam().remote)
            nameServerDatabases();
        QProcess install;
        install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"),
                      (this->GetParam().remote ? QStringList{u"--remote"_s} : QStringList{}) + QStringList{root.path()});
        ASSERT_TRUE(install.waitForFinished(240000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

        lx::test::SchoolRows rows(productDir());
        const int group = rows.AddGroup(u"Groep 5"_s);
        anna = rows.AddPupil(group, u"Anna"_s, {}, u"Bos"_s);
        bram = rows.AddPupil(group, u"Bram"_s, {}, u"Smit"_s);
        cas = rows.AddPupil(group, u"Cas"_s, {}, u"Vos"_s);
        const int folder = rows.AddFolder(u"Map"_s);
        const int exercise = rows.AddExercise(folder, 1, u"Hakken"_s);
        rows.AddSettings(anna, folder, exercise, 80, u"1|fiets|1-1-2026|fiest|1|\r\n"_s);
        rows.AddSettings(bram, folder, exercise, 80, u"2|boom|1-1-2026|bom|2|\r\n"_s);
        for (int turn = 1; turn <= 5; ++turn)
            annaTurns << rows.AddResult(anna, folder, exercise, u"beurt %1"_s.arg(turn), 10, 9, true);
        for (int turn = 1; turn <= 2; ++turn)
            bramTurns << rows.AddResult(bram, folder, exercise, u"beurt %1"_s.arg(turn), 10, 9, true);
        lx::db::TSession::Default().SetActive(false); // the rows are written; the form starts afresh
    }

    void TearDown() override { lx::db::TSession::Default().SetActive(false); }

    void nameServerDatabases()
    {
        ASSERT_TRUE(lx::test::WriteServerSettings(root.path(), lx::test::RunServerAccount()));
        static int serial = 0;
        const QString suffix = u"%1 %2"_s.arg(lx::test::ProcessTag()).arg(++serial);
        ASSERT_TRUE(lx::test::NameServerDatabases(productDir(), u"assistent "_s + suffix));
    }

    QString productDir() const { return root.path() + u"/lxnet3"_s; }

    // The result numbers of a pupil, oldest first, read in a session of their own.
    QList<int> turnsOf(int pupil)
    {
        lx::db::TSession reader(u"reader"_s);
        SetUpDatabases(productDir(), reader);
        TTable results(Aliases::Product, u"Results"_s);
        results.SetSession(reader);
        results.Open();
        QList<int> turns;
        for (results.First(); !results.Eof(); results.Next()) {
            if (results.FieldByName(u"PupilNo"_s).AsInteger() == pupil)
                turns << results.FieldByName(u"ResultNo"_s).AsInteger();
        }
        return turns;
    }

    // How many turns the pupils have together.
    int allTurns() { return int(turnsOf(anna).size() + turnsOf(bram).size()); }

    QString personalWordsOf(int pupil)
    {
        lx::db::TSession reader(u"reader"_s);
        SetUpDatabases(productDir(), reader);
        TTable settings(Aliases::Product, u"PSettings"_s);
        settings.SetSession(reader);
        settings.Open();
        return settings.FindKey({pupil}) ? settings.FieldByName(u"PersonalWords"_s).AsString() : u"(geen)"_s;
    }

    QStringList backupFiles() const
    {
        return QDir(productDir() + u"/data"_s).entryList({u"*.?up"_s, u"*.?bk"_s}, QDir::Files);
    }

    struct SilentRun
    {
        bool ended = false;
        int code = -1;
        QString errors;
    };

    // "lxassistent stil" in the product's folder, as a scheduled task starts it, in `environment`
    // (the test's own when empty); as `account` of the school's group (0: the test's own); with
    // `cutOff`, its error output leads nowhere, so the run is ended at the first word it says
    // there, as a run killed before its end.
    SilentRun runSilently(const QProcessEnvironment &environment = {}, uid_t account = 0, bool cutOff = false)
    {
        QProcess run;
        QProcessEnvironment task = environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment;
        if (account != 0 || cutOff) {
            // A runtime folder of its own, so that the run says nothing about it on its error output.
            const QString runtime = root.path() + u"/runtime-%1"_s.arg(account);
            QDir().mkpath(runtime);
            lx::test::SetOwnerAndMode(runtime, account, account, 0700);
            task.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        }
        int nowhere[2] = {-1, -1};
        if (cutOff) {
            if (::pipe2(nowhere, O_CLOEXEC) != 0)
                return {};
            ::close(nowhere[0]);
        }
        const int errorOutput = nowhere[1];
        if (!environment.isEmpty() || account != 0 || cutOff)
            run.setProcessEnvironment(task);
        run.setChildProcessModifier([account, errorOutput] {
            if (errorOutput >= 0)
                ::dup2(errorOutput, STDERR_FILENO);
            if (account == 0)
                return;
            const gid_t group = lx::test::SchoolGroup;
            ::umask(022);
            if (::setgroups(1, &group) != 0 || ::setgid(account) != 0 || ::setuid(account) != 0)
                ::_exit(127);
        });
        run.setWorkingDirectory(productDir());
        run.start(productDir() + u"/lxassistent"_s, {u"stil"_s}, QIODevice::ReadOnly);
        SilentRun ran;
        ran.ended = run.waitForFinished(120000);
        if (errorOutput >= 0)
            ::close(errorOutput);
        ran.code = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
        ran.errors = QString::fromLocal8Bit(run.readAllStandardError());
        return ran;
    }

    // The window's Start, clicked once; the boxes it showed.
    std::vector<lx::ui::ShownBox> startInTheWindow()
    {
        lx::ui::ScriptedBoxes boxes;
        {
            TLXAssistemForm form({});
            form.show();
            QTest::mouseClick(form.btStart, Qt::LeftButton);
            EXPECT_EQ(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
        }
        return boxes.shown();
    }

    // The assistant run twice, unattended (`silent`) or by the window's Start: the first run says
    // it repaired the results table with every row, the second finds it sound and says nothing of it.
    void repairsTheResultsThenFindsThemSound(bool silent)
    {
        for (int pass = 0; pass < 2; ++pass) {
            QString said;
            if (silent) {
                const SilentRun run = runSilently();
                ASSERT_TRUE(run.ended) << "the silent run did not end";
                EXPECT_EQ(run.code, 0) << run.errors.toStdString();
                said = run.errors;
            } else {
                for (const lx::ui::ShownBox &box : startInTheWindow())
                    said += box.text + u'\n';
            }
            if (pass == 0)
                EXPECT_TRUE(said.contains(u"De tabel \"results.dat\" was beschadigd en is hersteld. Alle rijen zijn gered."_s))
                    << said.toStdString();
            else
                EXPECT_FALSE(said.contains(u"results.dat"_s)) << said.toStdString();
        }
    }

    QTemporaryDir root;
    int anna = 0, bram = 0, cas = 0;
    QList<int> annaTurns, bramTurns;
};

using AssistantSchool = SchoolFor<BackEnd>;

TEST_P(AssistantSchool, TrimsToTheNewestTurnsThenRepairsAndCompactsEveryTableButGp)
{
    lx::ui::ScriptedBoxes boxes;
    const QFileInfo centralBefore(root.path() + u"/cdbzandor/data/pupils.dat"_s);
    {
        TLXAssistemForm form({});
        form.show();
        ASSERT_TRUE(form.btStart->isEnabled());
        EXPECT_FALSE(form.edMaxResults->isEnabled());
        QTest::mouseClick(form.cbResizeResults, Qt::LeftButton);
        ASSERT_TRUE(form.edMaxResults->isEnabled());
        form.edMaxResults->setText(u"3"_s);
        boxes.queue(lx::ui::Answer::Yes);
        QTest::mouseClick(form.btStart, Qt::LeftButton);
        EXPECT_EQ(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
        EXPECT_TRUE(form.btStart->isEnabled()); // it can be run again
        // Anna's two oldest turns go, and the administrator was asked first.
        ASSERT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Question);
        EXPECT_TRUE(boxes.shown().front().text.startsWith(u"Er worden 2 beurten verwijderd"_s))
            << boxes.shown().front().text.toStdString();
        EXPECT_FALSE(boxes.unansweredQuestion());
    }
    EXPECT_EQ(turnsOf(anna), annaTurns.mid(2));
    EXPECT_EQ(turnsOf(bram), bramTurns); // fewer than three: all kept
    EXPECT_EQ(personalWordsOf(anna), QString());
    EXPECT_EQ(personalWordsOf(bram), QString());
    EXPECT_EQ(personalWordsOf(cas), u"(geen)"_s); // no settings row is made
    if (!GetParam().remote) {
        EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(u' ').toStdString();
        const QFileInfo centralAfter(root.path() + u"/cdbzandor/data/pupils.dat"_s);
        EXPECT_EQ(centralAfter.lastModified(), centralBefore.lastModified());
    }
}

// A teacher program holds "gp" exclusively; one that found "gp" taken (by a teacher program
// elsewhere, or by the assistant itself) holds it shared.
TEST_P(AssistantSchool, RefusesWhileATeacherProgramHoldsGp)
{
    for (const bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        lx::db::TSession teacher(u"teacher"_s);
        SetUpDatabases(productDir(), teacher);
        TTable gp(Aliases::Product, u"gp"_s);
        gp.SetSession(teacher);
        gp.SetExclusive(exclusive);
        gp.Open();

        lx::ui::ScriptedBoxes boxes;
        TLXAssistemForm form({});
        form.show();
        EXPECT_EQ(boxes.texts(), QStringList{InUse});
        EXPECT_FALSE(form.btStart->isEnabled());
        QTest::mouseClick(form.btStart, Qt::LeftButton);
        EXPECT_EQ(turnsOf(anna), annaTurns);
    }
}

// The assistant opened first; then a teacher program opens, finds "gp" held and holds it shared
// (it says the assistant may be at work and goes on). "Start" looks for it again and refuses, as
// when the teacher program came first; once it is closed, the work runs.
TEST_P(AssistantSchool, RefusesOnStartWhenATeacherProgramOpenedAfterIt)
{
    lx::ui::ScriptedBoxes boxes;
    TLXAssistemForm form({});
    form.show();
    ASSERT_TRUE(form.btStart->isEnabled());
    {
        lx::db::TSession teacher(u"teacher"_s);
        SetUpDatabases(productDir(), teacher);
        TTable exclusive(Aliases::Product, u"gp"_s);
        exclusive.SetSession(teacher);
        exclusive.SetExclusive(true);
        EXPECT_THROW(exclusive.Open(), lx::db::EDBEngineError);
        TTable gp(Aliases::Product, u"gp"_s);
        gp.SetSession(teacher);
        gp.Open();

        QTest::mouseClick(form.cbResizeResults, Qt::LeftButton);
        form.edMaxResults->setText(u"1"_s);
        QTest::mouseClick(form.btStart, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{InUse});
        EXPECT_NE(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
        EXPECT_TRUE(form.btStart->isEnabled()); // once the teacher program is closed, it can run
        EXPECT_EQ(turnsOf(anna), annaTurns);
        EXPECT_EQ(personalWordsOf(anna), u"1|fiets|1-1-2026|fiest|1|\r\n"_s);
        if (!GetParam().remote)
            EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(u' ').toStdString();
    }
    boxes.clear();
    boxes.queue(lx::ui::Answer::Yes);
    QTest::mouseClick(form.btStart, Qt::LeftButton);
    EXPECT_EQ(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
    EXPECT_EQ(turnsOf(anna), annaTurns.mid(4));
}

// Unattended, the work starts right after the opening; a teacher program that came in between is
// found all the same, and the run ends with its refusal.
TEST_P(AssistantSchool, SilentRunRefusesWhenATeacherProgramOpenedAfterIt)
{
    lx::ui::ScriptedBoxes boxes;
    TLXAssistemForm form({u"stil"_s});
    form.show();
    ASSERT_TRUE(form.btStart->isEnabled()) << boxes.texts().join(u'\n').toStdString();
    lx::db::TSession teacher(u"teacher"_s);
    SetUpDatabases(productDir(), teacher);
    TTable gp(Aliases::Product, u"gp"_s);
    gp.SetSession(teacher);
    gp.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 60000)) << "the silent run did not end";
    EXPECT_EQ(form.ExitCode(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(turnsOf(anna), annaTurns);
    if (!GetParam().remote)
        EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(u' ').toStdString();
}

// A launcher holding one of the turns to go stops the trim with the engine's own Dutch words and
// what to do, never as an unknown engine error.
TEST_P(AssistantSchool, ATurnInUseStopsTheTrimInDutch)
{
    lx::db::TSession launcher(u"launcher"_s);
    SetUpDatabases(productDir(), launcher);
    TTable results(Aliases::Product, u"Results"_s);
    results.SetSession(launcher);
    results.Open();
    ASSERT_TRUE(results.FindKey({annaTurns.first()}));
    results.Edit();

    lx::ui::ScriptedBoxes boxes;
    {
        TLXAssistemForm form({});
        form.show();
        QTest::mouseClick(form.cbResizeResults, Qt::LeftButton);
        form.edMaxResults->setText(u"3"_s);
        boxes.queue(lx::ui::Answer::Yes);
        QTest::mouseClick(form.btStart, Qt::LeftButton);
        EXPECT_NE(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
    }
    results.Cancel();
    ASSERT_EQ(boxes.shown().size(), 2u) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.shown().back().kind, lx::ui::BoxKind::Error);
    EXPECT_EQ(boxes.shown().back().text, u"Een rij van tabel Results wordt door een andere gebruiker bewerkt. Probeer het "
                                         u"opnieuw wanneer niemand meer met Lexvane werkt."_s);
    EXPECT_TRUE(turnsOf(anna).contains(annaTurns.first()));
}

// A trim that fails before its first commit leaves every turn and every difficult word.
TEST_P(AssistantSchool, ATrimThatFailsBeforeItsFirstCommitChangesNothing)
{
    {
        lx::db::TSession session(u"trim"_s);
        SetUpDatabases(productDir(), session);
        Assistant::TProgress progress{[](const QString &) {}, [](int) {},
                                      [] { throw std::runtime_error("de schijf is vol"); }, [] {}};
        EXPECT_THROW(Assistant::TrimResults(session, 1, progress), std::runtime_error);
    }
    EXPECT_EQ(turnsOf(anna), annaTurns);
    EXPECT_EQ(turnsOf(bram), bramTurns);
    EXPECT_EQ(personalWordsOf(anna), u"1|fiets|1-1-2026|fiest|1|\r\n"_s);
    EXPECT_EQ(personalWordsOf(bram), u"2|boom|1-1-2026|bom|2|\r\n"_s);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, AssistantSchool,
                         ::testing::Values(BackEnd{"SQLite", false}, BackEnd{"PostgreSQL", true}),
                         lx::test::RowName());

// --- local only --------------------------------------------------------------------------

class LocalAssistant : public AssistantSchool
{
};

// The title and the three lines of explanation stand whole in the window.
TEST_P(LocalAssistant, TitleAndExplanationAreNotCutOff)
{
    lx::ui::ScriptedBoxes boxes;
    TLXAssistemForm form({});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const QString &name : {u"lbTitle"_s, u"lbExplanation"_s}) {
        auto *label = form.findChild<QLabel *>(name);
        ASSERT_NE(label, nullptr) << name.toStdString();
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), 0, label->text());
        EXPECT_GE(label->contentsRect().width(), needed.width()) << name.toStdString();
        EXPECT_GE(label->contentsRect().height(), needed.height()) << name.toStdString();
        EXPECT_TRUE(form.rect().contains(QRect(label->mapTo(&form, QPoint()), label->size()))) << name.toStdString();
    }
    EXPECT_EQ(form.findChild<QLabel *>(u"lbExplanation"_s)->text().count(u'\n'), 2);
}

TEST_P(LocalAssistant, RefusesABadCountBeforeChangingAnything)
{
    for (const QString &count : {u"-1"_s, u"abc"_s, QString(), u"2.5"_s}) {
        lx::ui::ScriptedBoxes boxes;
        TLXAssistemForm form({});
        form.show();
        QTest::mouseClick(form.cbResizeResults, Qt::LeftButton);
        form.edMaxResults->setText(count);
        QTest::mouseClick(form.btStart, Qt::LeftButton);
        ASSERT_EQ(boxes.texts().size(), 1) << count.toStdString();
        EXPECT_TRUE(boxes.texts().first().contains(u"geen geldig aantal beurten"_s)) << boxes.texts().first().toStdString();
        EXPECT_NE(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
        EXPECT_TRUE(form.btStart->isEnabled());
    }
    EXPECT_EQ(turnsOf(anna), annaTurns);
    EXPECT_FALSE(personalWordsOf(anna).isEmpty());
    EXPECT_TRUE(backupFiles().isEmpty());
}

// 0 keeps no turn at all: every result of every pupil goes, but only after a question.
TEST_P(LocalAssistant, ZeroTurnsKeptEmptiesEveryPupilsResultsOnlyAfterAQuestion)
{
    lx::ui::ScriptedBoxes boxes;
    const QString question = u"Alle resultaten van alle leerlingen worden verwijderd.\nWilt u doorgaan?"_s;
    {
        TLXAssistemForm form({});
        form.show();
        QTest::mouseClick(form.cbResizeResults, Qt::LeftButton);
        ASSERT_EQ(form.edMaxResults->text(), u"0"_s); // the default
        boxes.queue(lx::ui::Answer::No);
        QTest::mouseClick(form.btStart, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{question});
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown().front().defaultAnswer, lx::ui::Answer::No); // Enter deletes nothing
        EXPECT_NE(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
        EXPECT_TRUE(form.btStart->isEnabled());
    }
    EXPECT_EQ(turnsOf(anna), annaTurns);
    EXPECT_EQ(turnsOf(bram), bramTurns);
    EXPECT_FALSE(personalWordsOf(anna).isEmpty());
    EXPECT_TRUE(backupFiles().isEmpty());

    boxes.clear();
    {
        TLXAssistemForm form({});
        form.show();
        QTest::mouseClick(form.cbResizeResults, Qt::LeftButton);
        boxes.queue(lx::ui::Answer::Yes);
        QTest::mouseClick(form.btStart, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{question});
        EXPECT_EQ(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
    }
    EXPECT_TRUE(turnsOf(anna).isEmpty());
    EXPECT_TRUE(turnsOf(bram).isEmpty());

    // Nothing left to delete: no question.
    boxes.clear();
    {
        TLXAssistemForm form({});
        form.show();
        QTest::mouseClick(form.cbResizeResults, Qt::LeftButton);
        QTest::mouseClick(form.btStart, Qt::LeftButton);
        EXPECT_EQ(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
}

// Bram gets 600 turns more, so the results span many pages.
void addManyTurns(const QString &productDir, int bram)
{
    lx::test::SchoolRows rows(productDir);
    const auto held = rows.table(Aliases::Product, u"Results"_s); // keeps the transaction's table open
    lx::db::TTransaction transaction(lx::db::TSession::Default().Database(Aliases::Product), {u"Results"_s});
    for (int turn = 0; turn < 600; ++turn)
        rows.AddResult(bram, 0, 0, QString(60, u'x'), 10, 9, true, QString(300, u'r'));
    transaction.Commit();
    lx::db::TSession::Default().SetActive(false);
}

// Bram gets many turns, so the results span many pages; then one page of turns in the middle
// of the file is overwritten, as a bad disk does. Returns how many turns the table held.
int damageResults(const QString &productDir, int bram)
{
    addManyTurns(productDir, bram);
    QFile file(productDir + u"/data/results.dat"_s);
    if (!file.open(QIODevice::ReadWrite))
        return 0;
    const qint64 pageSize = 4096;
    const QByteArray turnText(300, 'r');
    for (qint64 page = file.size() / pageSize / 2; page * pageSize < file.size(); ++page) {
        file.seek(page * pageSize);
        if (file.read(pageSize).contains(turnText)) {
            file.seek(page * pageSize);
            file.write(QByteArray(pageSize, '\xab'));
            break;
        }
    }
    return 5 + 2 + 600;
}

TEST_P(LocalAssistant, RepairsADamagedResultsTableKeepsTheDamagedFileAndSaysHowManyTurnsWent)
{
    const int total = damageResults(productDir(), bram);
    ASSERT_GT(total, 0);

    lx::ui::ScriptedBoxes boxes;
    {
        TLXAssistemForm form({});
        form.show();
        QTest::mouseClick(form.btStart, Qt::LeftButton);
        EXPECT_EQ(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
    }
    EXPECT_EQ(turnsOf(anna), annaTurns); // the first pages hold the oldest turns
    const int kept = int(turnsOf(bram).size());
    EXPECT_GT(kept, 500);
    EXPECT_LT(kept, 602);
    const int lost = total - int(turnsOf(anna).size()) - kept;

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Warning);
    const QString text = boxes.shown().front().text;
    EXPECT_TRUE(text.contains(u"\"results.dat\""_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"%1 rijen konden niet worden gered."_s.arg(lost))) << text.toStdString();

    // The damaged file is kept, named in the message, out of reach of the backup clean-up.
    const QStringList damaged = QDir(productDir() + u"/data"_s).entryList({u"results-*.beschadigd"_s}, QDir::Files);
    ASSERT_EQ(damaged.size(), 1);
    EXPECT_TRUE(text.contains(damaged.first())) << text.toStdString();
    EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(u' ').toStdString();

    // A second run finds a sound table, says nothing and leaves the damaged file.
    boxes.clear();
    {
        TLXAssistemForm form({});
        form.show();
        QTest::mouseClick(form.btStart, Qt::LeftButton);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(QDir(productDir() + u"/data"_s).entryList({u"results-*.beschadigd"_s}, QDir::Files), damaged);
}

// Bram gets `count` turns more, so that the results table's tree has an interior root page
// above its leaf pages; then the file's page `page` (1 = the file header and the tables'
// structure, 2 = that root page) is zeroed. The leaf pages, which hold every turn, stay intact.
// Returns the highest result number the table gave.
int zeroResultsPage(const QString &productDir, int bram, int count, qint64 page)
{
    int highest = 0;
    {
        lx::test::SchoolRows rows(productDir);
        const auto held = rows.table(Aliases::Product, u"Results"_s);
        lx::db::TTransaction transaction(lx::db::TSession::Default().Database(Aliases::Product), {u"Results"_s});
        for (int turn = 0; turn < count; ++turn)
            highest = rows.AddResult(bram, 0, 0, u"beurt %1"_s.arg(turn), 10, 9, true, QString(300, u'r'));
        transaction.Commit();
        lx::db::TSession::Default().SetActive(false);
    }
    QFile file(productDir + u"/data/results.dat"_s);
    if (!file.open(QIODevice::ReadWrite))
        return 0;
    const qint64 pageSize = 4096;
    file.seek(pageSize);
    if (file.read(1) != QByteArray(1, '\x05')) // page 2 is the table's interior root page
        return 0;
    file.seek((page - 1) * pageSize);
    file.write(QByteArray(pageSize, '\0'));
    return highest;
}

// Every other table file's identity: a treated table is a new file.
std::map<QString, ino_t> tableFiles(const QString &productDir)
{
    std::map<QString, ino_t> files;
    const QDir data(productDir + u"/data"_s);
    for (const QString &name : data.entryList({u"*.dat"_s}, QDir::Files)) {
        struct stat st = {};
        if (::stat(QFile::encodeName(data.filePath(name)).constData(), &st) == 0)
            files[name] = st.st_ino;
    }
    return files;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(onleesbaar)");
}

// The damaged files kept of the table file `table` ("results.dat") in the product's data folder.
QStringList keptCopies(const QString &productDir, const QString &table)
{
    return QDir(productDir + u"/data"_s).entryList({QFileInfo(table).completeBaseName() + u"-*.beschadigd"_s}, QDir::Files);
}

// The school's case: about 850 turns and the results table's second page zeroed. The unattended
// run keeps every turn (they all lie on intact pages) and says so, keeps the damaged file and
// says where, ends as a run that lost nothing, and the next turn gets the next number, never
// one of a kept turn.
TEST_P(LocalAssistant, ADamagedUpperPageOfTheResultsLosesNoTurnAndTheCounterGoesOn)
{
    const int highest = zeroResultsPage(productDir(), bram, 850, 2);
    ASSERT_GT(highest, 850);
    const QByteArray damaged = contentOf(productDir() + u"/data/results.dat"_s);
    const SilentRun run = runSilently();
    ASSERT_TRUE(run.ended) << "the silent run did not end";
    const QString &errors = run.errors;
    EXPECT_EQ(run.code, 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(u"De tabel \"results.dat\" was beschadigd en is hersteld. Alle rijen zijn gered."_s))
        << errors.toStdString();
    EXPECT_EQ(turnsOf(anna), annaTurns);
    const QList<int> bramsTurns = turnsOf(bram);
    ASSERT_EQ(bramsTurns.size(), 2 + 850);
    EXPECT_EQ(bramsTurns.mid(0, 2), bramTurns);
    EXPECT_EQ(bramsTurns.last(), highest);
    EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(u' ').toStdString();
    const QStringList kept = keptCopies(productDir(), u"results.dat"_s);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(errors.contains(kept.first())) << errors.toStdString();
    EXPECT_EQ(contentOf(productDir() + u"/data/"_s + kept.first()), damaged);

    lx::test::SchoolRows rows(productDir());
    EXPECT_EQ(rows.AddResult(anna, 0, 0, u"nieuw"_s, 10, 10, true), highest + 1);
}

// A zeroed first page leaves nothing to rebuild the table from: the run names the table in
// Dutch, leaves its file alone, still treats every other table and leaves no backup file.
TEST_P(LocalAssistant, ATableBeyondRepairIsNamedAndTheOthersAreStillTreated)
{
    ASSERT_GT(zeroResultsPage(productDir(), bram, 300, 1), 0);
    const QString resultsPath = productDir() + u"/data/results.dat"_s;
    QFile results(resultsPath);
    ASSERT_TRUE(results.open(QIODevice::ReadOnly));
    const QByteArray damaged = results.readAll();
    results.close();
    const std::map<QString, ino_t> before = tableFiles(productDir());

    const SilentRun run = runSilently();
    ASSERT_TRUE(run.ended) << "the silent run did not end";
    const QString &errors = run.errors;
    EXPECT_EQ(run.code, 2) << errors.toStdString();
    EXPECT_TRUE(errors.contains(u"De tabel \"results.dat\" is zo beschadigd dat ze niet kan worden hersteld"_s))
        << errors.toStdString();
    for (const QString &foreign : {u"Onbekende"_s, u"engine error"_s, u"malformed"_s, u"not a database"_s})
        EXPECT_FALSE(errors.contains(foreign, Qt::CaseInsensitive)) << errors.toStdString();
    ASSERT_TRUE(results.open(QIODevice::ReadOnly));
    EXPECT_EQ(results.readAll(), damaged);
    const std::map<QString, ino_t> after = tableFiles(productDir());
    ASSERT_EQ(after.size(), before.size());
    int treated = 0;
    for (const auto &[name, inode] : before) {
        if (name == u"gp.dat"_s || name == u"results.dat"_s) {
            EXPECT_EQ(after.at(name), inode) << name.toStdString();
        } else {
            EXPECT_NE(after.at(name), inode) << name.toStdString() << " was not treated";
            ++treated;
        }
    }
    EXPECT_GT(treated, 5);
    EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(u' ').toStdString();
}

// With the box ticked the trim reads the results first: a damaged table is repaired before the
// question, so the count asked about and the trim are right and no turn is lost; the damaged
// file is kept and named at the end.
TEST_P(LocalAssistant, TheTrimRepairsADamagedResultsTableFirst)
{
    const int highest = zeroResultsPage(productDir(), bram, 850, 2);
    ASSERT_GT(highest, 0);
    lx::ui::ScriptedBoxes boxes;
    {
        TLXAssistemForm form({});
        form.show();
        QTest::mouseClick(form.cbResizeResults, Qt::LeftButton);
        form.edMaxResults->setText(u"3"_s);
        boxes.queue(lx::ui::Answer::Yes);
        QTest::mouseClick(form.btStart, Qt::LeftButton);
        EXPECT_EQ(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
    }
    ASSERT_EQ(boxes.shown().size(), 2u) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Question);
    EXPECT_TRUE(boxes.shown().front().text.startsWith(u"Er worden %1 beurten verwijderd"_s.arg(2 + 852 - 3)))
        << boxes.shown().front().text.toStdString();
    EXPECT_EQ(boxes.shown().back().kind, lx::ui::BoxKind::Warning);
    const QStringList kept = keptCopies(productDir(), u"results.dat"_s);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(boxes.shown().back().text.contains(u"Alle rijen zijn gered. De beschadigde tabel is bewaard als"_s))
        << boxes.shown().back().text.toStdString();
    EXPECT_TRUE(boxes.shown().back().text.contains(kept.first())) << boxes.shown().back().text.toStdString();
    EXPECT_EQ(turnsOf(anna), annaTurns.mid(2));
    EXPECT_EQ(turnsOf(bram), (QList<int>{highest - 2, highest - 1, highest}));
    EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(u' ').toStdString();
}

// A results table beyond repair stops the trim before its question, in Dutch and naming the
// table; nothing is deleted and no backup file stays.
TEST_P(LocalAssistant, TheTrimStopsAtAResultsTableBeyondRepair)
{
    ASSERT_GT(zeroResultsPage(productDir(), bram, 300, 1), 0);
    lx::ui::ScriptedBoxes boxes;
    {
        TLXAssistemForm form({});
        form.show();
        QTest::mouseClick(form.cbResizeResults, Qt::LeftButton);
        form.edMaxResults->setText(u"3"_s);
        QTest::mouseClick(form.btStart, Qt::LeftButton);
        EXPECT_NE(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
        EXPECT_TRUE(form.btStart->isEnabled());
    }
    EXPECT_FALSE(boxes.unansweredQuestion());
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Error);
    const QString text = boxes.shown().front().text;
    EXPECT_TRUE(text.startsWith(u"De tabel \"results.dat\" is zo beschadigd"_s)) << text.toStdString();
    for (const QString &foreign : {u"Onbekende"_s, u"engine error"_s, u"malformed"_s, u"not a database"_s})
        EXPECT_FALSE(text.contains(foreign, Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_EQ(personalWordsOf(anna), u"1|fiets|1-1-2026|fiest|1|\r\n"_s);
    EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(u' ').toStdString();
}

TEST_P(LocalAssistant, OnlyTheExactArgumentStilWorksUnattended)
{
    lx::ui::ScriptedBoxes boxes;
    TLXAssistemForm form({u"STIL"_s});
    form.show();
    QTest::qWait(300);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.lbStatus->text().isEmpty());
    EXPECT_TRUE(form.btStart->isEnabled());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The real program, as a scheduled task starts it: without a desktop.
TEST_P(LocalAssistant, SilentRunDoesItsWorkAndEndsOrEndsWithItsRefusal)
{
    const QString program = productDir() + u"/lxassistent"_s;
    ASSERT_TRUE(QFile::exists(program));
    QFile stray(productDir() + u"/data/results.dbk"_s); // a backup left by an earlier run
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    QProcess run;
    QProcessEnvironment task = QProcessEnvironment::systemEnvironment();
    for (const QString &screen : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        task.remove(screen);
    run.setProcessEnvironment(task);
    run.setWorkingDirectory(productDir());
    run.start(program, {u"stil"_s}, QIODevice::ReadOnly);
    ASSERT_TRUE(run.waitForFinished(120000)) << "the silent run did not end";
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_TRUE(backupFiles().isEmpty());
    EXPECT_EQ(turnsOf(anna), annaTurns); // no trim under "stil"

    lx::db::TSession teacher(u"teacher"_s);
    SetUpDatabases(productDir(), teacher);
    TTable gp(Aliases::Product, u"gp"_s);
    gp.SetSession(teacher);
    gp.SetExclusive(true);
    gp.Open();
    QProcess refused;
    refused.start(program, {u"stil"_s}, QIODevice::ReadOnly);
    ASSERT_TRUE(refused.waitForFinished(120000)) << "a refused silent run left its window open";
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(refused.readAllStandardError()).contains(InUse));
}

// Unattended, a repair that lost turns says so on the error output and in its exit code.
TEST_P(LocalAssistant, SilentRunTellsWhichTableLostRows)
{
    ASSERT_GT(damageResults(productDir(), bram), 0);
    const SilentRun run = runSilently();
    ASSERT_TRUE(run.ended) << "the silent run did not end";
    const QString &errors = run.errors;
    EXPECT_EQ(run.code, 2) << errors.toStdString();
    EXPECT_TRUE(errors.contains(u"De tabel \"results.dat\" was beschadigd"_s)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(u"rijen konden niet worden gered"_s)) << errors.toStdString();
    EXPECT_EQ(QDir(productDir() + u"/data"_s).entryList({u"results-*.beschadigd"_s}, QDir::Files).size(), 1);
}

// A run cut off before its end (here the moment it would say what it found) has repaired the
// results and kept the damaged file with what it found beside it. The next run tells that, in the
// window or unattended, and ends as a run that lost turns; once told, a run is silent again.
TEST_P(LocalAssistant, WhatARunCutOffFoundIsToldOnceByTheNextRun)
{
    const QString data = productDir() + u"/data"_s;
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "told in the window" : "told unattended");
        const QStringList keptBefore = keptCopies(productDir(), u"results.dat"_s);
        const int before = allTurns() + 600;
        ASSERT_GT(damageResults(productDir(), bram), 0);

        const SilentRun cut = runSilently({}, 0, true);
        ASSERT_TRUE(cut.ended) << "the silent run did not end";
        ASSERT_EQ(cut.code, -1) << "the run was not cut off";
        QStringList kept = keptCopies(productDir(), u"results.dat"_s);
        for (const QString &earlier : keptBefore)
            kept.removeOne(earlier);
        ASSERT_EQ(kept.size(), 1) << "the results were not repaired before the run was cut off";
        const QString copy = data + u'/' + kept.first();
        const int lost = before - allTurns();
        ASSERT_GT(lost, 0);

        // Cut off before it marked its findings told: whether it said them first cannot be known.
        const QString told = u"werd de assistent onderbroken; misschien is dit toen al gemeld: De tabel \"results.dat\" was "
                             u"beschadigd en is hersteld. %1 rijen konden niet worden gered. De beschadigde tabel is "
                             u"bewaard als \"%2\"."_s.arg(lost)
                                 .arg(QDir::toNativeSeparators(copy));
        QString said;
        if (window) {
            lx::ui::ScriptedBoxes boxes;
            {
                TLXAssistemForm form({});
                form.show();
                QTest::mouseClick(form.btStart, Qt::LeftButton);
                EXPECT_EQ(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
            }
            ASSERT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u'\n').toStdString();
            EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Warning);
            said = boxes.shown().front().text;
        } else {
            const SilentRun next = runSilently();
            ASSERT_TRUE(next.ended) << "the silent run did not end";
            EXPECT_EQ(next.code, 2) << next.errors.toStdString();
            said = next.errors;
        }
        EXPECT_TRUE(said.startsWith(u"Op "_s) && said.contains(told)) << said.toStdString();
        for (const QString &earlier : keptBefore)
            EXPECT_FALSE(said.contains(earlier)) << "told again: " << said.toStdString();

        const SilentRun after = runSilently();
        ASSERT_TRUE(after.ended) << "the silent run did not end";
        EXPECT_EQ(after.code, 0) << after.errors.toStdString();
        EXPECT_FALSE(after.errors.contains(u"beschadigd"_s)) << after.errors.toStdString();
        EXPECT_TRUE(QFile::exists(copy));
    }
}

// A run cut off after it gave the damaged table a second name, before the repaired one took its
// place, leaves a "kept copy" that is the table itself, with findings that never came true. The
// next run repairs the table as it finds it and tells only what it found; the second name goes.
TEST_P(LocalAssistant, ASecondNameOfTheTableItselfIsNoKeptCopy)
{
    ASSERT_GT(damageResults(productDir(), bram), 0);
    const QString data = productDir() + u"/data"_s;
    const QString stale = data + u"/results-20260102-030405.beschadigd"_s;
    ASSERT_EQ(::link(QFile::encodeName(data + u"/results.dat"_s).constData(), QFile::encodeName(stale).constData()), 0);
    lx::IniFile findings(stale + u".txt"_s);
    findings.writeString(u"Herstel"_s, u"Tabel"_s, u"results.dat"_s);
    findings.writeString(u"Herstel"_s, u"Verloren"_s, u"3"_s);
    findings.writeBool(u"Herstel"_s, u"AantalBekend"_s, true);
    findings.writeBool(u"Herstel"_s, u"Gemeld"_s, false);
    ASSERT_TRUE(findings.save());

    const SilentRun run = runSilently();
    ASSERT_TRUE(run.ended) << "the silent run did not end";
    EXPECT_EQ(run.code, 2) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(u"onderbroken"_s)) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(QFile::exists(stale + u".txt"_s));
    const QStringList kept = keptCopies(productDir(), u"results.dat"_s);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(run.errors.startsWith(u"De tabel \"results.dat\" was beschadigd en is hersteld."_s)
                && run.errors.contains(kept.first()))
        << run.errors.toStdString();
}

// Gives the school's folders under `root` to its group, and its data folder the sticky bit (03770)
// with every file in it the colleague's, as a school that shares its data folder so sets it up.
void shareWithTheStickyBit(const QString &root, const QString &data, uid_t colleague)
{
    using namespace lx::test;
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    for (QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink())
            continue;
        const mode_t mode = ModeOf(entry.filePath());
        ASSERT_TRUE(SetOwnerAndMode(entry.filePath(), 0, SchoolGroup, entry.isDir() ? 02775 : (mode | 0660) & ~mode_t(07)));
    }
    ASSERT_TRUE(SetOwnerAndMode(data, 0, SchoolGroup, 03770));
    for (const QString &file : QDir(data).entryList(QDir::Files))
        ASSERT_TRUE(SetOwnerAndMode(data + u'/' + file, colleague, SchoolGroup, 0660));
}

// A run cut off while it wrote the repaired results into their own file left what it found, and
// the table changed since (a launcher stored a turn before the next run): whether that repair
// took effect can no longer be told. The next run says so once, keeps the copy, and tells no
// loss of it as certain.
TEST_P(LocalAssistant, ARepairCutOffWhoseTableChangedSinceIsToldAsCutOffOnce)
{
    const QString data = productDir() + u"/data"_s;
    const QString copy = data + u"/results-20260102-030405.beschadigd"_s;
    ASSERT_TRUE(QFile::copy(data + u"/results.dat"_s, copy));
    {
        lx::test::SchoolRows rows(productDir());
        rows.AddResult(anna, 0, 0, u"later"_s, 10, 9, true);
        lx::db::TSession::Default().SetActive(false);
    }
    lx::IniFile findings(copy + u".txt"_s);
    findings.writeString(u"Herstel"_s, u"Tabel"_s, u"results.dat"_s);
    findings.writeString(u"Herstel"_s, u"Datum"_s, u"2-1-2026 3:04"_s);
    findings.writeString(u"Herstel"_s, u"Verloren"_s, u"3"_s);
    findings.writeBool(u"Herstel"_s, u"AantalBekend"_s, true);
    findings.writeString(u"Herstel"_s, u"Hersteld"_s, QString(64, u'0'));
    findings.writeBool(u"Herstel"_s, u"Gemeld"_s, false);
    ASSERT_TRUE(findings.save());

    const SilentRun run = runSilently();
    ASSERT_TRUE(run.ended) << "the silent run did not end";
    EXPECT_EQ(run.code, 2) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(u"Op 2-1-2026 3:04 werd de assistent onderbroken terwijl hij de tabel \"results.dat\" "
                                    u"herstelde; of het herstel toen is voltooid, kan niet meer worden nagegaan. De tabel "
                                    u"zoals ze toen was is bewaard als \"%1\"."_s.arg(QDir::toNativeSeparators(copy))))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(u"3 rijen"_s)) << run.errors.toStdString();
    EXPECT_TRUE(QFile::exists(copy));

    const SilentRun after = runSilently();
    ASSERT_TRUE(after.ended) << "the silent run did not end";
    EXPECT_EQ(after.code, 0) << after.errors.toStdString();
    EXPECT_FALSE(after.errors.contains(u"onderbroken"_s)) << after.errors.toStdString();
    EXPECT_TRUE(QFile::exists(copy));
}

// A school that shares its data folder with the sticky bit (03770): a teacher of the group may
// write a colleague's tables but not replace them. Her unattended run repairs the damaged results
// and compacts every table in their own files, in Dutch; the damaged file is kept as a copy of her
// own for the group, and no file stays behind as a second name of a table.
TEST_P(LocalAssistant, ATeacherOfTheGroupRepairsAColleaguesTablesInAFolderWithTheStickyBit)
{
    using namespace lx::test;
    const uid_t colleague = PupilAccount; // another account of the school's group, who made the tables
    const int before = allTurns() + 600;
    ASSERT_GT(damageResults(productDir(), bram), 0);
    const QString data = productDir() + u"/data"_s;
    const QByteArray damaged = contentOf(data + u"/results.dat"_s);
    shareWithTheStickyBit(root.path(), data, colleague);
    std::map<QString, ino_t> files;
    for (const QString &file : QDir(data).entryList(QDir::Files)) {
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(data + u'/' + file).constData(), &st), 0);
        files[file] = st.st_ino;
    }

    const SilentRun run = runSilently({}, TeacherAccount);
    ASSERT_TRUE(run.ended) << "the silent run did not end";
    EXPECT_EQ(run.code, 2) << run.errors.toStdString();
    const int lost = before - allTurns();
    EXPECT_TRUE(run.errors.contains(u"De tabel \"results.dat\" was beschadigd en is hersteld. %1 rijen konden niet "
                                    u"worden gered."_s.arg(lost)))
        << run.errors.toStdString();
    for (const QString &foreign : {u"Onbekende"_s, u"engine error"_s, u"not permitted"_s, u"Operation"_s})
        EXPECT_FALSE(run.errors.contains(foreign, Qt::CaseInsensitive)) << run.errors.toStdString();
    EXPECT_EQ(turnsOf(anna), annaTurns);

    // Every table is the colleague's file it was, written in place, and the only name of it.
    const QStringList kept = keptCopies(productDir(), u"results.dat"_s);
    ASSERT_EQ(kept.size(), 1);
    QStringList expected = QStringList{kept.first(), kept.first() + u".txt"_s};
    for (const auto &[file, inode] : files) {
        expected << file;
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(data + u'/' + file).constData(), &st), 0);
        EXPECT_EQ(st.st_ino, inode) << file.toStdString();
        EXPECT_EQ(st.st_nlink, nlink_t(1)) << file.toStdString() << " has a second name";
        EXPECT_EQ(st.st_uid, colleague) << file.toStdString();
    }
    expected.sort();
    EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), expected);
    EXPECT_EQ(contentOf(data + u'/' + kept.first()), damaged);
    for (const QString &file : {kept.first(), kept.first() + u".txt"_s}) {
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(data + u'/' + file).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, TeacherAccount) << file.toStdString();
        EXPECT_EQ(st.st_gid, SchoolGroup) << file.toStdString();
        EXPECT_EQ(st.st_mode & 07777, mode_t(0660)) << file.toStdString();
    }

    // The colleague's next run finds every table sound, and what was found told already.
    const SilentRun next = runSilently({}, colleague);
    ASSERT_TRUE(next.ended) << "the silent run did not end";
    EXPECT_EQ(next.code, 0) << next.errors.toStdString();
}

// Every turn of the results file as a line of all its values, by result number.
std::map<int, QString> resultRows(const QString &path)
{
    std::map<int, QString> rows;
    const QString name = u"read-results"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(u"SELECT * FROM results"_s);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? u"(null)"_s : q.value(i).toString());
            rows[q.value(u"ResultNo"_s).toInt()] = values.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// The results file cut off in the middle of a turn, as a full disk or a copy broken off leaves
// it: the engine reads zeros past the file's end with no error. The unattended run keeps no turn
// it read only in part, and says how many went: no turn was ever deleted, so the most that can
// have gone is the true count.
TEST_P(LocalAssistant, ACutOffResultsTableKeepsNoTurnReadInPartAndSaysHowManyWent)
{
    {
        lx::test::SchoolRows rows(productDir());
        const auto held = rows.table(Aliases::Product, u"Results"_s);
        lx::db::TTransaction transaction(lx::db::TSession::Default().Database(Aliases::Product), {u"Results"_s});
        for (int turn = 0; turn < 900; ++turn)
            rows.AddResult(bram, 0, 0, u"beurt %1"_s.arg(turn), 14, 11, true, QString(300, u'r'));
        transaction.Commit();
        lx::db::TSession::Default().SetActive(false);
    }
    const QString path = productDir() + u"/data/results.dat"_s;
    const std::map<int, QString> before = resultRows(path);
    ASSERT_EQ(before.size(), 5u + 2 + 900);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 cut = file.readAll().indexOf("beurt 450") + 40; // within that turn's report
    ASSERT_GT(cut, 40);
    ASSERT_NE(cut % 4096, 0);
    ASSERT_TRUE(file.resize(cut));
    file.close();

    const SilentRun run = runSilently();
    ASSERT_TRUE(run.ended) << "the silent run did not end";
    const QString &errors = run.errors;
    EXPECT_EQ(run.code, 2) << errors.toStdString();

    const std::map<int, QString> after = resultRows(path);
    ASSERT_GT(after.size(), 400u);
    for (const auto &[turn, values] : after) {
        ASSERT_TRUE(before.count(turn)) << turn;
        EXPECT_EQ(values, before.at(turn)) << "turn " << turn << " is not as it was written";
    }
    const qint64 lost = qint64(before.size() - after.size());
    EXPECT_TRUE(errors.contains(u"De tabel \"results.dat\" was beschadigd en is hersteld. %1 rijen konden niet worden gered."_s.arg(lost))
                || (errors.contains(u"De tabel \"results.dat\" was beschadigd en is hersteld. Tussen "_s)
                    && errors.contains(u" en %1 rijen konden niet worden gered."_s.arg(lost))))
        << errors.toStdString() << "\n" << lost << " turns went";
}

// The indexes of the results file, with their fields, as the engine lists them.
QStringList resultIndexes(const QString &path)
{
    QStringList indexes;
    const QString name = u"results-indexes"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(u"SELECT il.name || ' ' || (SELECT group_concat(name, ',') FROM pragma_index_info(il.name)) "
               u"FROM pragma_index_list('results') il ORDER BY il.name"_s);
        while (q.next())
            indexes << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    return indexes;
}

// Damage to the results table's structure, once as a lowered count of entries on its first page
// (the last index made is no longer named) and once as a sound file that lacks that index: both
// paths of the assistant rebuild the table from the program's definition, every turn kept and
// every index back, so the care overview, which reads the turns by pupil and folder, opens the
// table again. A second run finds the table sound.
TEST_P(LocalAssistant, ADamagedStructureOfTheResultsLosesNoTurnAndNoIndex)
{
    const QString path = productDir() + u"/data/results.dat"_s;
    const std::map<int, QString> sound = resultRows(path);
    ASSERT_EQ(sound.size(), size_t(annaTurns.size() + bramTurns.size()));
    const QStringList indexes = resultIndexes(path);
    ASSERT_TRUE(indexes.contains(u"results#ind_PupilNo_ExerciseMapNo PupilNo,ExerciseMapNo"_s)) << indexes.join(u' ').toStdString();

    struct Run
    {
        const char *name;
        bool silent;
        void (*damage)(const QString &path);
    };
    const Run runs[] = {
        {"entry count lowered, unattended", true,
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             const QByteArray header = file.read(105);
             ASSERT_EQ(header.at(100), '\x0d') << "the structure is more than one page";
             ASSERT_EQ(header.at(103), 0);
             ASSERT_EQ(header.at(104), 5) << "the table, its counter and three indexes";
             file.seek(104);
             file.write(QByteArray(1, '\x04'));
         }},
        {"index missing, in the window", false,
         [](const QString &path) {
             const QString name = u"drop-index"_s;
             {
                 QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
                 db.setDatabaseName(path);
                 ASSERT_TRUE(db.open());
                 ASSERT_TRUE(QSqlQuery(db).exec(u"DROP INDEX \"results#ind_PupilNo_ExerciseMapNo\""_s));
             }
             QSqlDatabase::removeDatabase(name);
         }},
    };
    for (const Run &r : runs) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(r.damage(path));
        ASSERT_FALSE(resultIndexes(path).contains(u"results#ind_PupilNo_ExerciseMapNo PupilNo,ExerciseMapNo"_s));
        ASSERT_NO_FATAL_FAILURE(repairsTheResultsThenFindsThemSound(r.silent));
        EXPECT_EQ(resultIndexes(path), indexes);
        EXPECT_EQ(resultRows(path), sound);

        // The care overview's read of the turns: by pupil and folder.
        lx::db::TSession reader(u"reader"_s);
        SetUpDatabases(productDir(), reader);
        TTable results(Aliases::Product, u"Results"_s);
        results.SetSession(reader);
        results.SetReadOnly(true);
        results.SetIndexName(u"ind_PupilNo_ExerciseMapNo"_s);
        ASSERT_NO_THROW(results.Open());
        EXPECT_EQ(results.RecordCount(), int(sound.size()));
    }
}

// The results table as the engine reads its definition: every column with its type, NOT NULL
// and default, and every index.
QStringList resultsDefinition(const QString &path)
{
    QStringList lines;
    const QString name = u"results-definition"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(u"SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || ifnull(dflt_value, '-') || ' ' || pk "
               u"FROM pragma_table_info('results')"_s);
        while (q.next())
            lines << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    return lines + resultIndexes(path);
}

// One byte of the results table's definition on the file's first page, so that it no longer is
// the program's while the engine's own check finds nothing: a column renamed (every query of it
// fails), and a column's default changed. Both paths of the assistant rebuild the table on the
// program's definition with every turn, say so, and a turn's every field reads again. A second
// run finds the table sound.
TEST_P(LocalAssistant, ADefinitionOfTheResultsOtherThanTheProgramsLosesNoTurn)
{
    const QString path = productDir() + u"/data/results.dat"_s;
    const std::map<int, QString> sound = resultRows(path);
    ASSERT_EQ(sound.size(), size_t(annaTurns.size() + bramTurns.size()));
    const QStringList definition = resultsDefinition(path);

    struct Run
    {
        const char *name;
        bool silent;
        QByteArray text; // of the definition on the first page
        qsizetype at;
        char to;
    };
    const Run runs[] = {
        {"a column renamed, unattended", true, "\"WorkedTime\"", 4, '\xff'},
        {"a default changed, in the window", false, "\"PercCorrect\" SMALLINT DEFAULT 0", 31, '7'},
    };
    for (const Run &r : runs) {
        SCOPED_TRACE(r.name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const QByteArray first = file.read(4096);
            const qsizetype offset = first.indexOf(r.text);
            ASSERT_GE(offset, 0) << r.text.toStdString();
            file.seek(offset + r.at);
            file.write(QByteArray(1, r.to));
        }
        ASSERT_NE(resultsDefinition(path), definition);
        ASSERT_NO_FATAL_FAILURE(repairsTheResultsThenFindsThemSound(r.silent));
        EXPECT_EQ(resultsDefinition(path), definition);
        EXPECT_EQ(resultRows(path), sound);

        lx::db::TSession reader(u"reader"_s);
        SetUpDatabases(productDir(), reader);
        TTable results(Aliases::Product, u"Results"_s);
        results.SetSession(reader);
        results.SetReadOnly(true);
        ASSERT_NO_THROW(results.Open());
        EXPECT_EQ(results.RecordCount(), int(sound.size()));
        EXPECT_NO_THROW(results.FieldByName(u"WorkedTime"_s).AsString());
    }
}

// One byte of Anna's settings row makes it claim Bram's pupil number, which the index on the
// pupil proves to be Bram's own row: Bram keeps his own settings, Anna's row is counted as lost
// and stays in the damaged copy, and nothing says that every row was saved.
TEST_P(LocalAssistant, ASettingsRowThatClaimsAnotherPupilsNumberNeverTakesHisPlace)
{
    const QString bramsWords = personalWordsOf(bram);
    ASSERT_EQ(bramsWords, u"2|boom|1-1-2026|bom|2|\r\n"_s);
    ASSERT_LT(bram, 128) << "the pupil number is no one-byte integer";
    {
        const QString path = productDir() + u"/data/psettings.dat"_s;
        qint64 root = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"settings-root"_s);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(u"SELECT rootpage FROM sqlite_master WHERE name = 'psettings'"_s) && q.next());
            root = q.value(0).toLongLong();
        }
        QSqlDatabase::removeDatabase(u"settings-root"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        const qint64 page = (root - 1) * 4096;
        ASSERT_EQ(bytes.at(page), '\x0d') << "the settings are more than one page";
        // The first cell, Anna's: its size, its row number, its record's header size and the
        // pupil's serial type, each a varint.
        const auto varint = [&](qint64 &at) {
            qint64 v = 0;
            for (int i = 0; i < 9; ++i) {
                const uchar b = uchar(bytes.at(at++));
                v = v << 7 | (b & 0x7f);
                if (!(b & 0x80))
                    break;
            }
            return v;
        };
        qint64 at = page + (uchar(bytes.at(page + 8)) << 8 | uchar(bytes.at(page + 9)));
        varint(at);
        ASSERT_EQ(varint(at), 1) << "not Anna's row";
        const qint64 record = at;
        const qint64 headerSize = varint(at);
        ASSERT_EQ(varint(at), 1) << "the pupil number is no one-byte integer";
        const qint64 pupil = record + headerSize;
        ASSERT_EQ(bytes.at(pupil), char(anna));
        file.seek(pupil);
        file.write(QByteArray(1, char(bram)));
    }

    QString said;
    for (const lx::ui::ShownBox &box : startInTheWindow())
        said += box.text + u'\n';
    EXPECT_TRUE(said.contains(u"De tabel \"psettings.dat\" was beschadigd en is hersteld. 1 rij kon niet worden gered."_s))
        << said.toStdString();
    EXPECT_EQ(personalWordsOf(bram), bramsWords);
    EXPECT_EQ(personalWordsOf(anna), u"(geen)"_s);
    EXPECT_EQ(keptCopies(productDir(), u"psettings.dat"_s).size(), 1);
}

// The silent run never uses a screen, whatever the task that starts it inherited: a display that
// is not there, a Wayland session that is gone, or a platform named for the desktop.
TEST_P(LocalAssistant, SilentRunNeedsNoDesktopWhateverItInherits)
{
    struct Inherited
    {
        const char *name;
        QStringList set; // "NAME=value"
    };
    const QString runtime = root.path() + u"/runtime"_s;
    ASSERT_TRUE(QDir().mkpath(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    ASSERT_FALSE(QFile::exists(u"/tmp/.X11-unix/X99"_s)) << "display :99 is there after all";
    const Inherited cases[] = {
        {"a display that is not there", {u"DISPLAY=:99"_s}},
        {"a Wayland session that is gone", {u"WAYLAND_DISPLAY=lx-gone"_s, u"XDG_RUNTIME_DIR="_s + runtime}},
        {"the desktop's platform named", {u"DISPLAY=:99"_s, u"QT_QPA_PLATFORM=xcb"_s}},
    };
    for (const Inherited &inherited : cases) {
        SCOPED_TRACE(inherited.name);
        QProcessEnvironment task = QProcessEnvironment::systemEnvironment();
        for (const QString &screen : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            task.remove(screen);
        for (const QString &variable : inherited.set)
            task.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        const SilentRun run = runSilently(task);
        ASSERT_TRUE(run.ended) << "the silent run did not end";
        EXPECT_EQ(run.code, 0) << run.errors.toStdString();
    }
    EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(u' ').toStdString();
}

// A school that shares its folders among one group (folders 02775, tables 0660 of the school's
// group, umask 022). While the assistant repairs and compacts, every file it makes beside a table
// (the new table, its journal) is never open to an account outside the group, and the damaged file
// it keeps, with what it found beside it, is the group's alone.
TEST_P(LocalAssistant, EveryFileItMakesIsForOwnerAndGroupFromTheStart)
{
    using namespace lx::test;
    ASSERT_GT(damageResults(productDir(), bram), 0);
    const QString data = productDir() + u"/data"_s;
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    for (const QString &folder : {productDir(), data})
        ASSERT_TRUE(SetOwnerAndMode(folder, 0, SchoolGroup, 02775));
    for (const QString &file : QDir(data).entryList({u"*.dat"_s, u"*.lck"_s}, QDir::Files))
        ASSERT_TRUE(SetOwnerAndMode(data + u'/' + file, 0, SchoolGroup, 0660));

    // Each new file is looked at as soon as it is there.
    struct Seen
    {
        QString name;
        mode_t mode;
        gid_t group;
    };
    std::vector<Seen> seen;
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(data).constData(), IN_CREATE), 0);
    std::atomic<bool> done = false;
    std::thread watcher([&] {
        alignas(struct inotify_event) char buffer[64 * 1024];
        while (!done) {
            struct pollfd ready = {watch, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const ssize_t length = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                at += ssize_t(sizeof(struct inotify_event) + event->len);
                const QString name = QFile::decodeName(event->len ? event->name : "");
                if (!name.contains(u".new"_s) && !name.endsWith(u"-journal"_s))
                    continue;
                struct stat st = {};
                if (::lstat(QFile::encodeName(data + u'/' + name).constData(), &st) == 0)
                    seen.push_back({name, mode_t(st.st_mode & 07777), st.st_gid});
            }
        }
    });
    const mode_t mask = ::umask(022);
    const SilentRun run = runSilently();
    ::umask(mask);
    done = true;
    watcher.join();
    ::close(watch);
    ASSERT_TRUE(run.ended) << "the silent run did not end";
    EXPECT_EQ(run.code, 2) << run.errors.toStdString();

    QStringList names;
    for (const Seen &file : seen) {
        names << file.name;
        EXPECT_EQ(file.mode & S_IRWXO, mode_t(0)) << file.name.toStdString() << " " << std::oct << file.mode;
        EXPECT_EQ(file.group, SchoolGroup) << file.name.toStdString();
    }
    // Each new table under a name of its own ("<table>.new.XXXXXX"), with the engine's journal of it.
    for (const QString &made : {u"^results\\.dat\\.new\\.\\w{6}$"_s, u"^results\\.dat\\.new\\.\\w{6}-journal$"_s,
                                u"^cfg\\.dat\\.new\\.\\w{6}$"_s})
        EXPECT_FALSE(names.filter(QRegularExpression(made)).isEmpty())
            << made.toStdString() << " was not seen: " << names.join(u' ').toStdString();

    const QStringList kept = keptCopies(productDir(), u"results.dat"_s);
    ASSERT_EQ(kept.size(), 1);
    for (const QString &file : {data + u'/' + kept.first(), data + u'/' + kept.first() + u".txt"_s, data + u"/results.dat"_s,
                                data + u"/cfg.dat"_s}) {
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        EXPECT_EQ(st.st_mode & 07777, mode_t(0660)) << file.toStdString();
        EXPECT_EQ(st.st_gid, SchoolGroup) << file.toStdString();
        {
            AsAccount outsider(OutsiderAccount);
            ASSERT_TRUE(outsider.Active());
            QFile read(file);
            EXPECT_FALSE(read.open(QIODevice::ReadOnly)) << file.toStdString() << " is open to an account outside the group";
        }
        AsAccount teacher(TeacherAccount);
        ASSERT_TRUE(teacher.Active());
        QFile read(file);
        EXPECT_TRUE(read.open(QIODevice::ReadOnly)) << file.toStdString() << " is not the group's";
    }
}

// --- damaged table files ---------------------------------------------------------------------

enum class Damage {
    Empty,           // 0 bytes, as a full disk or a copy broken off at once leaves it
    ShortOfHeader,   // the first 60 bytes only
    WithoutTheTable, // a file of the engine without the table, as an earlier compaction of an empty file left it
    LeafWithoutRows, // the one page of cfg.dat says it holds no row: a table without an index over its rows
    RowNumberRaised, // a turn's number raised onto the next turn's on their leaf: it holds its values under that number
};

struct DamageRow
{
    const char *name;
    bool remote;
    const char *table;
    Damage damage;
    bool silent;    // "lxassistent stil", or the window's Start
    bool repaired;  // repaired with the damaged file kept, or left as it is
    const char *says;
};

// Damages the table file `path` as the row says; false when it is not the file expected.
bool damageTableFile(const QString &path, Damage damage)
{
    QFile file(path);
    switch (damage) {
    case Damage::Empty:
        return file.resize(0);
    case Damage::ShortOfHeader:
        return file.resize(60);
    case Damage::WithoutTheTable: {
        if (!file.remove())
            return false;
        const QString name = u"without-table"_s;
        bool made = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(path);
            made = db.open() && QSqlQuery(db).exec(u"PRAGMA user_version = 7"_s);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return made && QFileInfo(path).size() >= 512;
    }
    case Damage::LeafWithoutRows: {
        if (!file.open(QIODevice::ReadWrite))
            return false;
        const QByteArray bytes = file.readAll();
        const qint64 pageSize = (uchar(bytes.at(16)) << 8) | uchar(bytes.at(17));
        // The table's root is its only page: its header says 1 cell (the one row), set to 0.
        for (qint64 page = pageSize; page + pageSize <= bytes.size(); page += pageSize) {
            if (bytes.at(page) == '\x0d' && bytes.at(page + 3) == 0 && bytes.at(page + 4) == 1) {
                file.seek(page + 3);
                return file.write(QByteArray(2, '\0')) == 2;
            }
        }
        return false;
    }
    case Damage::RowNumberRaised: {
        if (!file.open(QIODevice::ReadWrite))
            return false;
        const QByteArray bytes = file.readAll();
        const auto at = [&](qint64 offset) { return uchar(bytes.at(offset)); };
        const qint64 pageSize = (at(16) << 8) | at(17);
        for (qint64 page = pageSize; page + pageSize <= bytes.size(); page += pageSize) {
            if (at(page) != 0x0d || ((at(page + 3) << 8) | at(page + 4)) < 2)
                continue;
            // Each cell: its payload size and row number, here of one byte each.
            const qint64 first = page + ((at(page + 8) << 8) | at(page + 9));
            const qint64 second = page + ((at(page + 10) << 8) | at(page + 11));
            if (at(first) < 0x80 && at(first + 1) < 0x7f && at(second) < 0x80 && at(second + 1) == at(first + 1) + 1) {
                file.seek(first + 1);
                return file.write(QByteArray(1, char(at(second + 1)))) == 1;
            }
        }
        return false;
    }
    }
    return false;
}

class DamagedTableFiles : public SchoolFor<DamageRow>
{
};

// Whatever the repair found wrong in a file is said, with what became of the rows, in the window
// and unattended; the exit code says rows were lost unless the repair proved none was. A file
// repaired is kept as it was, under a name of its own that is named; a file that holds no table is
// named as lost with the advice to put back a backup, and left exactly as it is: never compacted
// into a file without the table. The other tables are still treated.
TEST_P(DamagedTableFiles, AreNamedKeptAndNeverLeftForSound)
{
    const DamageRow &row = GetParam();
    const QString data = productDir() + u"/data"_s;
    const QString path = data + u'/' + QString::fromLatin1(row.table);
    ASSERT_TRUE(damageTableFile(path, row.damage));
    const QByteArray damaged = contentOf(path);
    const std::map<QString, ino_t> before = tableFiles(productDir());

    QString said;
    if (row.silent) {
        const SilentRun run = runSilently();
        ASSERT_TRUE(run.ended) << "the silent run did not end";
        said = run.errors;
        if (!row.repaired)
            EXPECT_EQ(run.code, 2) << said.toStdString();
        else
            EXPECT_EQ(run.code, said.contains(u"Alle rijen zijn gered."_s) ? 0 : 2) << said.toStdString();
    } else {
        const std::vector<lx::ui::ShownBox> shown = startInTheWindow();
        ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? std::string() : shown.back().text.toStdString());
        EXPECT_EQ(shown.front().kind, lx::ui::BoxKind::Warning);
        said = shown.front().text;
    }
    EXPECT_TRUE(said.contains(QString::fromUtf8(row.says))) << said.toStdString();
    // A leaf whose cell count was set to 0 may have held more than the cells found in its bytes:
    // the walk proves nothing there, so nothing may be called saved.
    // A row raised onto its neighbour's number holds values the file's own order and indexes
    // deny: its loss, or a row kept without proof, is never called nothing.
    if (row.damage == Damage::LeafWithoutRows || row.damage == Damage::RowNumberRaised)
        EXPECT_FALSE(said.contains(u"Alle rijen zijn gered."_s)) << said.toStdString();
    for (const QString &foreign : {u"Onbekende"_s, u"engine error"_s, u"malformed"_s, u"not a database"_s})
        EXPECT_FALSE(said.contains(foreign, Qt::CaseInsensitive)) << said.toStdString();

    const QStringList kept = keptCopies(productDir(), QString::fromLatin1(row.table));
    const std::map<QString, ino_t> after = tableFiles(productDir());
    if (row.repaired) {
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(contentOf(data + u'/' + kept.first()), damaged);
        EXPECT_TRUE(said.contains(u"De beschadigde tabel is bewaard als \"%1\""_s.arg(QDir::toNativeSeparators(data + u'/' + kept.first()))))
            << said.toStdString();
    } else {
        EXPECT_TRUE(kept.isEmpty()) << kept.join(u' ').toStdString();
        EXPECT_EQ(contentOf(path), damaged);
        EXPECT_EQ(after.at(QString::fromLatin1(row.table)), before.at(QString::fromLatin1(row.table)));
        EXPECT_TRUE(said.contains(u"Laat deze tabel terugzetten uit een reservekopie"_s)) << said.toStdString();
    }
    const QString other = row.table == std::string("cfg.dat") ? u"results.dat"_s : u"cfg.dat"_s;
    EXPECT_NE(after.at(other), before.at(other)) << "the other tables were not treated";
    EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTableFiles,
    ::testing::Values(
        DamageRow{"EmptyResultsUnattended", false, "results.dat", Damage::Empty, true, false,
                  "De tabel \"results.dat\" is verloren: het bestand is leeg (0 bytes) en bevat geen tabel meer."},
        DamageRow{"EmptyResultsInTheWindow", false, "results.dat", Damage::Empty, false, false,
                  "De tabel \"results.dat\" is verloren: het bestand is leeg (0 bytes) en bevat geen tabel meer."},
        DamageRow{"ResultsShortOfTheirHeader", false, "results.dat", Damage::ShortOfHeader, true, false,
                  "De tabel \"results.dat\" is verloren: het bestand is korter dan de kop van een tabel (60 bytes)"},
        DamageRow{"ResultsFileWithoutTheTable", false, "results.dat", Damage::WithoutTheTable, true, false,
                  "De tabel \"results.dat\" is zo beschadigd dat ze niet kan worden hersteld; ze is ongewijzigd gelaten."},
        DamageRow{"CfgLeafWithoutItsRowUnattended", false, "cfg.dat", Damage::LeafWithoutRows, true, true,
                  "De tabel \"cfg.dat\" was beschadigd en is hersteld."},
        DamageRow{"CfgLeafWithoutItsRowInTheWindow", false, "cfg.dat", Damage::LeafWithoutRows, false, true,
                  "De tabel \"cfg.dat\" was beschadigd en is hersteld."},
        DamageRow{"ResultsRowNumberRaisedUnattended", false, "results.dat", Damage::RowNumberRaised, true, true,
                  "De tabel \"results.dat\" was beschadigd en is hersteld."},
        DamageRow{"ResultsRowNumberRaisedInTheWindow", false, "results.dat", Damage::RowNumberRaised, false, true,
                  "De tabel \"results.dat\" was beschadigd en is hersteld."}),
    lx::test::RowName());

struct CutOffRow
{
    const char *name;
    bool remote;
    bool damaged; // repaired and then compacted, or a sound table only compacted
};

// A school whose data folder has the sticky bit, every table in it a colleague's: a teacher's run
// writes the results into their own file.
class CutOffInPlace : public SchoolFor<CutOffRow>
{
protected:
    struct FileState
    {
        QByteArray content;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    using Folder = std::map<QString, FileState>;

    static QStringList filesIn(const QString &data)
    {
        return QDir(data).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    static Folder snapshot(const QString &data)
    {
        Folder folder;
        for (const QString &name : filesIn(data)) {
            struct stat st = {};
            EXPECT_EQ(::stat(QFile::encodeName(data + u'/' + name).constData(), &st), 0);
            folder[name] = {contentOf(data + u'/' + name), st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
        }
        return folder;
    }

    static void restore(const QString &data, const Folder &folder)
    {
        for (const QString &name : filesIn(data))
            ASSERT_TRUE(QFile::remove(data + u'/' + name)) << name.toStdString();
        for (const auto &[name, state] : folder) {
            QFile file(data + u'/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(state.content) == state.content.size());
            file.close();
            ASSERT_TRUE(lx::test::SetOwnerAndMode(file.fileName(), state.owner, state.group, state.mode));
        }
    }

    struct Probe
    {
        bool ended = false;
        bool killed = false;
        QStringList steps;
    };

    // The assistant's work as the teacher, killed at the in-place step `step` of the results.
    Probe killedAt(int step)
    {
        QProcess run;
        run.start(QStringLiteral(LX_CUTOFF_PROBE),
                  {productDir(), u"%1:%1:%2"_s.arg(lx::test::TeacherAccount).arg(lx::test::SchoolGroup), QString::number(step)});
        Probe probe;
        probe.ended = run.waitForFinished(120000);
        if (!probe.ended)
            run.kill();
        probe.killed = run.exitStatus() == QProcess::CrashExit;
        EXPECT_TRUE(probe.killed || run.exitCode() == 0) << run.readAllStandardError().toStdString();
        probe.steps = QString::fromLocal8Bit(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        return probe;
    }
};

// The teacher's run is killed at each step of its write into the results' own file in turn: the
// copy made, what it found kept, each batch of pages, the table committed, the work file gone;
// for a sound table's compaction, and for a damaged table's repair and then its compaction. Her
// next run reads every turn a run that was never cut off keeps, tells the repair exactly once,
// keeps the one whole copy of the damaged table, and leaves no file of the cut-off run behind:
// no journal, no work file, no hidden file of a copy or of what it found.
TEST_P(CutOffInPlace, LosesNoTurnWhereverTheRunIsKilled)
{
    using namespace lx::test;
    const CutOffRow &row = GetParam();
    const QString data = productDir() + u"/data"_s;
    const QString table = data + u"/results.dat"_s;
    if (row.damaged)
        ASSERT_GT(damageResults(productDir(), bram), 0);
    else
        addManyTurns(productDir(), bram);
    const QByteArray original = contentOf(table);
    const std::map<int, QString> sound = resultRows(table);
    shareWithTheStickyBit(root.path(), data, PupilAccount);
    // What an earlier run of hers, cut off while it wrote a copy or what it found, left behind;
    // and a hidden file that is none of the assistant's.
    const QStringList stale{u".results-20260102-030405.beschadigd.Ab12Cd"_s, u".results-20260102-030405.beschadigd.txt.x9Y8z7"_s,
                            u".results.dbk.Q1w2E3"_s};
    for (const QString &name : stale + QStringList{u".iemands"_s}) {
        QFile file(data + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("half") == 4);
        file.close();
        ASSERT_TRUE(SetOwnerAndMode(file.fileName(), TeacherAccount, SchoolGroup, 0600));
    }
    const Folder before = snapshot(data);

    const SilentRun whole = runSilently({}, TeacherAccount);
    ASSERT_TRUE(whole.ended) << "the silent run did not end";
    ASSERT_EQ(whole.code, row.damaged ? 2 : 0) << whole.errors.toStdString();
    const std::map<int, QString> expected = resultRows(table);
    ASSERT_GT(expected.size(), 500u);
    if (!row.damaged) {
        EXPECT_EQ(expected, sound);
    }

    bool halfWritten = false;
    for (int step = 0;; ++step) {
        restore(data, before);
        const Probe cut = killedAt(step);
        ASSERT_TRUE(cut.ended) << "the probe did not end";
        const std::string where = cut.killed ? "killed after " + cut.steps.join(u' ').toStdString() : "not killed";
        SCOPED_TRACE(where);
        if (cut.killed) {
            ASSERT_EQ(cut.steps.size(), step + 1);
        }

        // Killed in the middle of the table's write: the file holds new pages and old ones.
        halfWritten = halfWritten || (QFile::exists(table + u"-journal"_s) && contentOf(table) != before.at(u"results.dat"_s).content);

        const SilentRun next = runSilently({}, TeacherAccount);
        ASSERT_TRUE(next.ended) << "the silent run did not end";
        EXPECT_EQ(next.code, row.damaged ? 2 : 0) << next.errors.toStdString();
        EXPECT_EQ(resultRows(table), expected);
        EXPECT_EQ(next.errors.count(u"De tabel \"results.dat\" was beschadigd en is hersteld."_s), row.damaged ? 1 : 0)
            << next.errors.toStdString();
        EXPECT_FALSE(next.errors.contains(u"onderbroken terwijl"_s)) << next.errors.toStdString();
        const QStringList kept = keptCopies(productDir(), u"results.dat"_s);
        if (row.damaged) {
            ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
            EXPECT_EQ(contentOf(data + u'/' + kept.first()), original);
        } else {
            EXPECT_TRUE(kept.isEmpty()) << kept.join(u' ').toStdString();
        }
        QStringList left;
        for (const QString &name : filesIn(data)) {
            if ((name.startsWith(u'.') && name != u".iemands"_s) || name.endsWith(u"-journal"_s) || name.contains(u".new"_s)
                || name.endsWith(u".dbk"_s))
                left << name;
        }
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        EXPECT_TRUE(QFile::exists(data + u"/.iemands"_s));

        const SilentRun after = runSilently({}, TeacherAccount);
        ASSERT_TRUE(after.ended) << "the silent run did not end";
        EXPECT_EQ(after.code, 0) << after.errors.toStdString();
        EXPECT_FALSE(after.errors.contains(u"beschadigd"_s)) << after.errors.toStdString();
        if (!cut.killed) {
            EXPECT_GE(step, row.damaged ? 8 : 4) << "too few steps: " << cut.steps.join(u' ').toStdString();
            EXPECT_TRUE(halfWritten) << "no run was killed while the table held new pages and old ones";
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(StickyFolder, CutOffInPlace,
                         ::testing::Values(CutOffRow{"SoundResultsCompacted", false, false},
                                           CutOffRow{"DamagedResultsRepairedAndCompacted", false, true}),
                         lx::test::RowName());

// --- what another account's run left ------------------------------------------------------

enum class Leftover {
    KilledAtItsCopy,    // her run killed once it had copied the results, with its new table made beside them
    SecondNameAsBackup, // her compaction killed after it gave her results their backup's name, before the new table took their place
};

struct LeftoverRow
{
    const char *name;
    bool remote;
    bool damaged; // the results damaged, so that her run repaired them, or sound and only compacted
    Leftover leftover;
};

// A school whose data folder has the sticky bit (03770). A teacher's run of the assistant was cut
// off and left its files there, which no colleague may remove. A colleague's run after hers does
// its whole work all the same, and deletes nothing of hers; the colleague's next run finds
// nothing left to do.
class ColleagueAfterACutOffRun : public SchoolFor<LeftoverRow>
{
};

TEST_P(ColleagueAfterACutOffRun, DoesTheWholeWorkAndDeletesNothingOfHers)
{
    using namespace lx::test;
    const LeftoverRow &row = GetParam();
    const QString data = productDir() + u"/data"_s;
    const QString table = data + u"/results.dat"_s;
    if (row.damaged)
        ASSERT_GT(damageResults(productDir(), bram), 0);
    else
        addManyTurns(productDir(), bram);
    const int turns = allTurns();
    // The tables are the colleague's, or, where the teacher's compaction gave them a second name, hers.
    const uid_t teacher = TeacherAccount;
    const uid_t colleague = PupilAccount;
    shareWithTheStickyBit(root.path(), data, row.leftover == Leftover::SecondNameAsBackup ? teacher : colleague);
    if (row.leftover == Leftover::KilledAtItsCopy) {
        QProcess cut;
        cut.start(QStringLiteral(LX_CUTOFF_PROBE), {productDir(), u"%1:%1:%2"_s.arg(teacher).arg(SchoolGroup), u"0"_s});
        const bool ended = cut.waitForFinished(120000);
        if (!ended)
            cut.kill();
        ASSERT_TRUE(ended) << "the probe did not end";
        ASSERT_EQ(cut.exitStatus(), QProcess::CrashExit) << cut.readAllStandardError().toStdString();
    } else {
        AsAccount hers(teacher);
        ASSERT_TRUE(hers.Active());
        ASSERT_EQ(::link(QFile::encodeName(table).constData(), QFile::encodeName(data + u"/results.dbk"_s).constData()), 0);
    }
    // Her files beside the tables, with what each holds.
    std::map<QString, QByteArray> hers;
    for (const QString &name : QDir(data).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(data + u'/' + name).constData(), &st), 0);
        if (st.st_uid == teacher && !name.endsWith(u".dat"_s) && !name.endsWith(u".lck"_s))
            hers[name] = contentOf(data + u'/' + name);
    }
    ASSERT_FALSE(hers.empty()) << "her run left nothing";

    const SilentRun run = runSilently({}, colleague);
    ASSERT_TRUE(run.ended) << "the silent run did not end";
    EXPECT_EQ(run.code, row.damaged ? 2 : 0) << run.errors.toStdString();
    for (const QString &foreign : {u"kan niet worden gemaakt"_s, u"er staat al een bestand"_s, u"Onbekende"_s})
        EXPECT_FALSE(run.errors.contains(foreign)) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count(u"De tabel \"results.dat\" was beschadigd en is hersteld."_s), row.damaged ? 1 : 0)
        << run.errors.toStdString();
    EXPECT_EQ(turnsOf(anna), annaTurns);
    if (!row.damaged) {
        EXPECT_EQ(allTurns(), turns);
    }
    for (const auto &[name, content] : hers) {
        EXPECT_TRUE(QFile::exists(data + u'/' + name)) << name.toStdString() << " of hers was deleted";
        // A compaction's backup of hers the group may write is written over (a second name of her
        // table holds what the table holds); anything else stays as it was.
        if (!name.endsWith(u".dbk"_s)) {
            EXPECT_EQ(contentOf(data + u'/' + name), content) << name.toStdString();
        }
    }

    const SilentRun next = runSilently({}, colleague);
    ASSERT_TRUE(next.ended) << "the silent run did not end";
    EXPECT_EQ(next.code, 0) << next.errors.toStdString();
    EXPECT_TRUE(next.errors.isEmpty()) << next.errors.toStdString();
    // Nothing of the colleague's own runs is left beside the tables.
    QStringList left;
    for (const QString &name : QDir(data).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(data + u'/' + name).constData(), &st), 0);
        if (st.st_uid == colleague && (name.contains(u".new"_s) || name.endsWith(u"-journal"_s) || name.endsWith(u"bk"_s)))
            left << name;
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    StickyFolder, ColleagueAfterACutOffRun,
    ::testing::Values(LeftoverRow{"RepairKilledAtItsCopy", false, true, Leftover::KilledAtItsCopy},
                      LeftoverRow{"CompactionKilledAtItsCopy", false, false, Leftover::KilledAtItsCopy},
                      LeftoverRow{"CompactionKilledWithTheTableAsItsBackup", false, false, Leftover::SecondNameAsBackup}),
    lx::test::RowName());

// --- the tables read at start -------------------------------------------------------------

enum class StartDamage {
    PageKind,   // the kind byte of a page, as one bad byte on a disk
    ColumnName, // one letter of a column's name in the table's definition
};

struct ReadAtStartRow
{
    const char *name;
    bool remote;
    const char *table;
    const char *column; // as the definition names it
    StartDamage damage;
    bool silent; // "lxassistent stil", or the window's Start
};

// Damages the table file `path` by one byte; false when it is not the file expected.
bool damageByOneByte(const QString &path, StartDamage damage, const QByteArray &column)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    if (damage == StartDamage::ColumnName) {
        const qsizetype at = bytes.indexOf('"' + column + '"');
        return at > 0 && file.seek(at + 2) && file.write(QByteArray(1, char(bytes.at(at + 2) + 1))) == 1;
    }
    // The last page of a tree: of "gp" its table's, of the syllables their index's, which every
    // program reads them by.
    const qint64 pageSize = (uchar(bytes.at(16)) << 8) | uchar(bytes.at(17));
    for (qint64 page = bytes.size() / pageSize * pageSize - pageSize; page >= pageSize; page -= pageSize) {
        if (QByteArray("\x02\x05\x0a\x0d", 4).contains(bytes.at(page)))
            return file.seek(page) && file.write(QByteArray(1, '\0')) == 1;
    }
    return false;
}

class TableReadAtStart : public SchoolFor<ReadAtStartRow>
{
};

// The syllables and the lock table "gp", which the assistant used to read before its work, damaged
// by one byte: the assistant repairs them with every other table, in the window and unattended,
// instead of stopping before its work or leaving them damaged. Afterwards every program reads them
// again, and the next run finds nothing.
TEST_P(TableReadAtStart, IsRepairedBeforeItIsRead)
{
    const ReadAtStartRow &row = GetParam();
    const QString path = productDir() + u"/data/"_s + QString::fromLatin1(row.table);
    ASSERT_TRUE(damageByOneByte(path, row.damage, QByteArray(row.column)));

    QString said;
    if (row.silent) {
        const SilentRun run = runSilently();
        ASSERT_TRUE(run.ended) << "the silent run did not end";
        said = run.errors;
        EXPECT_EQ(run.code, said.contains(u"Alle rijen zijn gered."_s) ? 0 : 2) << said.toStdString();
    } else {
        lx::ui::ScriptedBoxes boxes;
        {
            TLXAssistemForm form({});
            form.show();
            EXPECT_TRUE(form.btStart->isEnabled()) << boxes.texts().join(u'\n').toStdString();
            QTest::mouseClick(form.btStart, Qt::LeftButton);
            EXPECT_EQ(form.lbStatus->text(), u"Klaar. Kies Afsluiten."_s);
        }
        ASSERT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Warning);
        said = boxes.shown().front().text;
    }
    EXPECT_TRUE(said.contains(u"De tabel \"%1\" was beschadigd en is hersteld."_s.arg(QString::fromLatin1(row.table))))
        << said.toStdString();
    EXPECT_EQ(keptCopies(productDir(), QString::fromLatin1(row.table)).size(), 1);

    // As the launcher and the teacher program read them at their start.
    lx::db::TSession &session = lx::db::TSession::Default();
    SetUpDatabases(productDir(), session);
    EXPECT_NO_THROW(SetUpSyllables(productDir(), session));
    EXPECT_TRUE(Syllables().Active());
    Syllables().Close();
    TTable gp(Aliases::Product, u"gp"_s);
    gp.SetExclusive(true);
    EXPECT_NO_THROW(gp.Open());
    EXPECT_NO_THROW(gp.FieldByName(u"Tag"_s));
    gp.Close();
    session.SetActive(false);

    const SilentRun next = runSilently();
    ASSERT_TRUE(next.ended) << "the silent run did not end";
    EXPECT_EQ(next.code, 0) << next.errors.toStdString();
    EXPECT_FALSE(next.errors.contains(u"beschadigd"_s)) << next.errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, TableReadAtStart,
    ::testing::Values(
        ReadAtStartRow{"SyllablesPageKindUnattended", false, "syllable.dat", "InSyllables", StartDamage::PageKind, true},
        ReadAtStartRow{"SyllablesPageKindInTheWindow", false, "syllable.dat", "InSyllables", StartDamage::PageKind, false},
        ReadAtStartRow{"SyllablesColumnNameUnattended", false, "syllable.dat", "InSyllables", StartDamage::ColumnName, true},
        ReadAtStartRow{"SyllablesColumnNameInTheWindow", false, "syllable.dat", "InSyllables", StartDamage::ColumnName, false},
        ReadAtStartRow{"GpPageKindUnattended", false, "gp.dat", "Tag", StartDamage::PageKind, true},
        ReadAtStartRow{"GpPageKindInTheWindow", false, "gp.dat", "Tag", StartDamage::PageKind, false},
        ReadAtStartRow{"GpColumnNameUnattended", false, "gp.dat", "Tag", StartDamage::ColumnName, true}),
    lx::test::RowName());

// Without syllables of its own the product reads the central register's, which the assistant never
// treats. Damaged, they no longer stop its work: it repairs and compacts the product's tables, and
// then names the central table that every program still cannot read.
TEST_P(LocalAssistant, CentralSyllablesThatCannotBeReadAreNamedAfterTheWork)
{
    const QString central = root.path() + u"/cdbzandor/data/syllable.dat"_s;
    ASSERT_TRUE(QFile::rename(productDir() + u"/data/syllable.dat"_s, central));
    ASSERT_TRUE(damageByOneByte(central, StartDamage::PageKind, {}));
    const QByteArray damaged = contentOf(central);
    const std::map<QString, ino_t> before = tableFiles(productDir());

    const SilentRun run = runSilently();
    ASSERT_TRUE(run.ended) << "the silent run did not end";
    EXPECT_EQ(run.code, 2) << run.errors.toStdString();
    EXPECT_EQ(run.errors.trimmed(), u"De tabel \"%1\" kan ook na het herstel niet worden gelezen; de programma's van Lexvane "
                                    u"kunnen zo niet starten. Laat deze tabel terugzetten uit een reservekopie (vraag dit "
                                    u"aan wie uw computers beheert)."_s.arg(QDir::toNativeSeparators(central)));
    EXPECT_NE(tableFiles(productDir()).at(u"results.dat"_s), before.at(u"results.dat"_s)) << "the tables were not treated";
    EXPECT_EQ(contentOf(central), damaged);
}

TEST(AssistantWork, TheReportSaysHowManyRowsWentAsFarAsThatIsKnown)
{
    struct Case
    {
        qint64 rows;
        bool known;
        qint64 atMost;
        qint64 unproven; // rows kept that the damaged file could not prove right
        QString says;
    };
    const Case cases[] = {
        {0, true, -1, 0, u"Alle rijen zijn gered."_s},
        {1, true, -1, 0, u"1 rij kon niet worden gered."_s},
        {1854, true, -1, 0, u"1854 rijen konden niet worden gered."_s},
        {748, false, 1854, 0, u"Tussen 748 en 1854 rijen konden niet worden gered."_s},
        {0, false, 1, 0, u"Hoogstens 1 rij kon niet worden gered."_s},
        {0, false, 40, 0, u"Hoogstens 40 rijen konden niet worden gered."_s},
        {589, false, -1, 0, u"Minstens 589 rijen konden niet worden gered."_s},
        {0, false, -1, 0, u"Een onbekend aantal rijen kon niet worden gered."_s},
        {0, true, -1, 1, u"1 rij is behouden, maar kon niet worden nagegaan en kan onjuist zijn."_s},
        {2, true, -1, 3,
         u"2 rijen konden niet worden gered. 3 rijen zijn behouden, maar konden niet worden nagegaan en kunnen onjuist "
         u"zijn."_s},
        {0, false, 1, 1,
         u"Hoogstens 1 rij kon niet worden gered. 1 rij is behouden, maar kon niet worden nagegaan en kan onjuist zijn."_s},
    };
    for (const Case &c : cases) {
        Assistant::TLostRows lost{u"results.dat"_s, c.rows, c.known, QString(), true, c.atMost};
        lost.rowsUnproven = c.unproven;
        EXPECT_EQ(Assistant::LostRowsReport({lost}), u"De tabel \"results.dat\" was beschadigd en is hersteld. "_s + c.says);
        // Only a repair that proved every row saved is no loss, which the unattended run ends 0 for.
        EXPECT_EQ(Assistant::AnyRowsLost({lost}), c.rows > 0 || !c.known || c.unproven > 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Local, LocalAssistant, ::testing::Values(BackEnd{"SQLite", false}),
                         lx::test::RowName());

TEST(AssistantWork, OnlyTableFilesOtherThanGpAreTreated)
{
    for (const QString &name : {u"a.dat"_s, u"A.DAT"_s, u"a.Dat"_s})
        EXPECT_TRUE(Assistant::IsDatFile(name));
    for (const QString &name : {u"a.dat.new"_s, u"a.dbk"_s, u"dat"_s})
        EXPECT_FALSE(Assistant::IsDatFile(name));

    QTemporaryDir dir;
    QDir().mkpath(dir.path() + u"/data"_s);
    for (const QString &name : {u"results.dat"_s, u"gp.dat"_s, u"exer.DAT"_s, u"results.lck"_s, u"notes.txt"_s}) {
        QFile f(dir.path() + u"/data/"_s + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(dir.path() + u"/data/sub.dat"_s);
    lx::db::TSession session(u"list"_s);
    QStringList names = Assistant::TablesToTreat(session, dir.path());
    names.sort();
    EXPECT_EQ(names, QStringList{u"results.dat"_s});
}

} // namespace
