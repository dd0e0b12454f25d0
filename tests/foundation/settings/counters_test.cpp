/*
 * Tests drawing numbers from the product counter table NEXTNO.DAT, the check for a pupil row
 * locked by another session, and the activity log. The Counters fixture creates an empty product
 * database "Lexvane" in a temporary folder and a central one "CDBZANDOR" in its "central"
 * subfolder, both through one session. Tests then make the tables busy through a second session or
 * through separate helper processes. Scripted message boxes hand out queued answers to each
 * question and record every box shown, so tests can count the boxes and check their text. One test
 * runs its own PostgreSQL server, stopped before a draw and started again while the draw waits.
 */
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/counters.h"
#include "foundation/settings/databases.h"
#include "foundation/helpers/xdos.h"
#include "tests/support/modal.h"
#include "tests/support/privatecluster.h"
#include "tests/support/serversettings.h"

#include "platform/base/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;
using lx::db::EDBEngineError;
using lx::db::TSession;
using lx::db::TTable;

namespace {

class Counters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works in a folder
        // that was never made.
        ASSERT_TRUE(dir.isValid());
        lx::schema::CreateEmptyDatabase(session, u"Lexvane"_s, dir.path(), lx::schema::DatabaseKind::Product);
        lx::schema::CreateEmptyDatabase(session, u"CDBZANDOR"_s, dir.path() + u"/central"_s,
                                        lx::schema::DatabaseKind::Central);
    }

    // Members are built in declaration order and destroyed in reverse, so the session goes before
    // the temporary folder is removed.
    QTemporaryDir dir;
    TSession session{u"counters"_s};
};

TEST_F(Counters, TwoDrawsInARowAreConsecutive)
{
    const int n = Misc::DrawNextNo(u"Lexvane"_s, session);
    // A fresh counter hands out FirstCounterNo first.
    EXPECT_EQ(n, lx::schema::FirstCounterNo);
    EXPECT_EQ(Misc::DrawNextNo(u"Lexvane"_s, session), n + 1);
    // The counter is read back through a separate table object. After draws n and n+1 the stored
    // "No" must be n+2, so the table holds the next number to hand out, not the last one given.
    TTable counter(u"Lexvane"_s, u"NEXTNO.DAT"_s);
    counter.SetSession(session);
    counter.Open();
    EXPECT_EQ(counter.FieldByName(u"No"_s).AsInteger(), n + 2);
}

// Another program holds the counter; the user is asked, and the holder lets go meanwhile.
class ReleaseOnQuestion : public lx::ui::ScriptedBoxes
{
public:
    // When this is null the boxes only answer; when set, the table is closed as each question is
    // answered.
    TTable *holder = nullptr;
    // The scripted answer is taken first and the holding table is closed afterwards, so the retry
    // that follows a "Yes" finds the counter free.
    lx::ui::Answer show(QWidget *parent, lx::ui::BoxKind kind, const QString &title, const QString &text) override
    {
        const lx::ui::Answer answer = ScriptedBoxes::show(parent, kind, title, text);
        if (holder)
            holder->Close();
        return answer;
    }
};

TEST_F(Counters, ABusyCounterAsksAndRetries)
{
    TSession other(u"other"_s);
    // The other session must point its "Lexvane" alias at the same folder, or it would hold a
    // different NEXTNO.DAT.
    other.Database(u"Lexvane"_s).SetDirectory(dir.path());
    TTable holder(u"Lexvane"_s, u"NEXTNO.DAT"_s);
    holder.SetSession(other);
    holder.Open();

    ReleaseOnQuestion boxes;
    boxes.holder = &holder;
    boxes.queue(lx::ui::Answer::Yes);
    // The first number still comes out after the failed open, so the failed attempt used up no
    // number.
    EXPECT_EQ(Misc::DrawNextNo(u"Lexvane"_s, session), lx::schema::FirstCounterNo);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().text, u"Ik kan de tabel NEXTNO.DAT niet openen. Nog eens proberen?"_s);
}

// The school's server is away as a number is drawn: "Ja" waits for the server before the counter
// is tried again, so the question does not come back at once; the number is drawn once it is back.
TEST(CountersOnServer, JaWaitsForTheServerBeforeTryingAgain)
{
    lx::test::PrivateCluster cluster;
    // Without server programs there is nothing to stop and start, so the test is skipped rather
    // than failed.
    if (!cluster.available())
        GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
    ASSERT_TRUE(cluster.create()) << cluster.error().toStdString();
    QTemporaryDir base;
    ASSERT_TRUE(lx::test::WriteServerSettings(base.path(), cluster.account()));
    const QString mainDir = base.path() + u"/lxnet3"_s;
    ASSERT_TRUE(QDir().mkpath(mainDir));
    // The global main folder is pointed at the test's installation while the test runs and is set
    // back at the end.
    const QString previousMainDir = XDos::MainDir();
    XDos::SetMainDir(mainDir);
    TSession session(u"counters-server"_s);
    SetUpDatabases(mainDir, session);
    lx::db::CreateRemoteDatabase(cluster.account(), RemoteDatabaseName(mainDir, RemoteNames::Central));
    lx::db::CreateRemoteDatabase(cluster.account(), RemoteDatabaseName(mainDir, RemoteNames::Product));
    lx::schema::CreateMissingTables(session.Database(u"Lexvane"_s), lx::schema::DatabaseKind::Product);
    // The tables are closed before the server stops, so the draw has to open the counter again
    // against a server that is gone.
    session.CloseTables();

    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    lx::ui::ScriptedBoxes boxes;
    boxes.queue(lx::ui::Answer::Yes);
    bool started = false;
    int number = 0;
    {
        // The hook starts the server when the "ServerWait" dialog appears. The inner block limits
        // the hook object's lifetime to this one draw.
        auto wait = lx::test::OnModal(u"ServerWait"_s, [&](QDialog *) { started = cluster.start(); });
        EXPECT_NO_THROW(number = Misc::DrawNextNo(u"Lexvane"_s, session));
    }
    // If the wait dialog never showed, the server is started here, so the cluster is running again
    // whichever path the draw took.
    if (!started)
        started = cluster.start();
    ASSERT_TRUE(started) << cluster.error().toStdString();
    EXPECT_EQ(number, lx::schema::FirstCounterNo);
    // Exactly one box: after "Ja" and the wait, the draw succeeded without asking again.
    EXPECT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_FALSE(boxes.unansweredQuestion());
    // The session is deactivated before the main folder is set back.
    session.SetActive(false);
    XDos::SetMainDir(previousMainDir);
}

TEST_F(Counters, NoPassesTheEnginesErrorOn)
{
    TSession other(u"other"_s);
    other.Database(u"Lexvane"_s).SetDirectory(dir.path());
    TTable holder(u"Lexvane"_s, u"NEXTNO.DAT"_s);
    holder.SetSession(other);
    holder.Open();
    lx::ui::ScriptedBoxes boxes;
    // Two answers: "Yes" retries against the still-held table, and "No" gives up.
    boxes.queue(lx::ui::Answer::Yes);
    boxes.queue(lx::ui::Answer::No);
    try {
        Misc::DrawNextNo(u"Lexvane"_s, session);
        FAIL() << "a number was drawn from a busy counter";
    } catch (const EDBEngineError &e) {
        // The engine's own TableInUse code reaches the caller unchanged.
        EXPECT_EQ(e.ErrorCode(), lx::db::ErrorCodes::TableInUse);
    }
    EXPECT_EQ(boxes.shown().size(), 2u);
    holder.Close();
    // After both failed attempts the first number is still handed out.
    EXPECT_EQ(Misc::DrawNextNo(u"Lexvane"_s, session), lx::schema::FirstCounterNo); // nothing was lost
}

// Four helper processes draw 15 numbers each at the same time. A set of 60 distinct numbers
// running from FirstCounterNo to FirstCounterNo + 59 means they are also consecutive, with no gap.
TEST_F(Counters, ProgramsDrawingAtOnceGetDistinctConsecutiveNumbers)
{
    constexpr int Programs = 4;
    constexpr int Draws = 15;
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < Programs; ++i) {
        programs.push_back(std::make_unique<QProcess>());
        programs.back()->start(QStringLiteral(LX_DRAW_HELPER), {dir.path(), QString::number(Draws)});
    }
    std::set<int> numbers;
    for (auto &p : programs) {
        // Each process gets up to 60 seconds to finish.
        ASSERT_TRUE(p->waitForFinished(60000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        const QStringList lines = QString::fromLocal8Bit(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), Draws);
        for (const QString &line : lines)
            EXPECT_TRUE(numbers.insert(line.toInt()).second) << "number drawn twice: " << line.toStdString();
    }
    ASSERT_EQ(numbers.size(), size_t(Programs * Draws));
    EXPECT_EQ(*numbers.begin(), lx::schema::FirstCounterNo);
    EXPECT_EQ(*numbers.rbegin(), lx::schema::FirstCounterNo + Programs * Draws - 1);
}

// A pupil is locked when another session is editing its row. The manager session opens the table,
// and Edit puts its current row, the only pupil, into edit mode.
TEST_F(Counters, ALockedPupilIsRefusedWithTheMessage)
{
    TTable pupils(u"CDBZANDOR"_s, u"pupils"_s);
    pupils.SetSession(session);
    pupils.Open();
    pupils.Append();
    pupils.FieldByName(u"PupilNo"_s).SetAsInteger(5);
    pupils.FieldByName(u"FirstName"_s).SetAsString(u"Anouk"_s);
    pupils.Post();

    lx::ui::ScriptedBoxes boxes;
    // With no other session editing, the check passes silently.
    EXPECT_NO_THROW(Misc::CheckPupilNotLocked(pupils));
    EXPECT_TRUE(boxes.shown().empty());

    TSession manager(u"manager"_s);
    manager.Database(u"CDBZANDOR"_s).SetDirectory(dir.path() + u"/central"_s);
    TTable edited(u"CDBZANDOR"_s, u"pupils"_s);
    edited.SetSession(manager);
    edited.Open();
    edited.Edit();
    // The check shows one error box with PupilLockedMessage and then throws Abort.
    EXPECT_THROW(Misc::CheckPupilNotLocked(pupils), lx::ui::Abort);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().kind, lx::ui::BoxKind::Error);
    EXPECT_EQ(boxes.shown().front().text, Misc::PupilLockedMessage);
}

TEST_F(Counters, ActivityLogAppendsOneRow)
{
    // The clock is fixed so the logged time can be compared exactly, then returned to its normal
    // source.
    lx::Clock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(10, 15, 30)));
    Misc::WriteActivityLog(12, u"werkblad afgedrukt"_s, session, u"CDBZANDOR"_s);
    lx::Clock::setSource({});
    TTable log(u"CDBZANDOR"_s, u"log.dat"_s);
    log.SetSession(session);
    log.Open();
    ASSERT_EQ(log.RecordCount(), 1);
    EXPECT_EQ(log.FieldByName(u"PupilNo"_s).AsInteger(), 12);
    EXPECT_EQ(log.FieldByName(u"Action"_s).AsString(), u"werkblad afgedrukt"_s);
    // The application name is stored as "Lexvane" even though the row goes into the CDBZANDOR
    // database.
    EXPECT_EQ(log.FieldByName(u"AppName"_s).AsString(), u"Lexvane"_s);
    EXPECT_EQ(log.FieldByName(u"Datum"_s).AsTime(), QTime(10, 15, 30));
}

} // namespace
