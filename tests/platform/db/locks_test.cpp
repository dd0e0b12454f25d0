// Locks and durability across real processes, on both back ends.

#include "tests/platform/db/backendcase.h"
#include "tests/support/serverwait.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace lxtest;

namespace {

class OtherProcess : public OnBothBackEnds
{
protected:
    void SetUp() override
    {
        OnBothBackEnds::SetUp();
        if (setUpStopped())
            return;
        session.Database(u"Test"_s).CreateTable(itemsTable());
        items.SetSession(session);
        items.Open();
        for (int id = 1; id <= 3; ++id) {
            items.Append();
            items.FieldByName(u"Id"_s).SetAsInteger(id);
            items.FieldByName(u"Code"_s).SetAsString(u"c"_s);
            items.Post();
        }
        items.Close();
    }

    void TearDown() override
    {
        if (helper.state() != QProcess::NotRunning)
            kill();
    }

    // Starts the helper and waits for its first line.
    QString start(const QStringList &command)
    {
        helper.start(QStringLiteral(LX_DB_HELPER), place.arguments() + command);
        if (!helper.waitForStarted(10000) || !helper.waitForReadyRead(20000))
            return u"(no answer)"_s;
        return QString::fromLocal8Bit(helper.readLine()).trimmed();
    }

    void kill()
    {
        ::kill(pid_t(helper.processId()), SIGKILL);
        helper.waitForFinished(10000);
    }

    TTable items{u"Test"_s, u"Items"_s};
    QProcess helper;
};

TEST_P(OtherProcess, ExclusiveOpenIsRefusedWhileTheTableIsOpenElsewhere)
{
    ASSERT_EQ(start({u"hold"_s}), u"ready"_s);
    items.SetExclusive(true);
    try {
        items.Open();
        FAIL() << "exclusive open succeeded";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::TableInUse);
    }
    kill();
    // The lock went with the process; on the server once it has ended the killed one's backend.
    const auto opened = lx::test::AwaitServer([&] { return openRefusal(items); }, QString());
    EXPECT_TRUE(opened) << opened;
    EXPECT_TRUE(items.Active());
}

TEST_P(OtherProcess, AnExclusiveHolderKeepsEveryoneOut)
{
    ASSERT_EQ(start({u"holdex"_s}), u"ready"_s);
    try {
        items.Open();
        FAIL() << "open succeeded while another process held the table exclusively";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::TableInUse);
    }
}

TEST_P(OtherProcess, ARowBeingEditedIsRefusedAndSeenAsLocked)
{
    ASSERT_EQ(start({u"edit"_s, u"2"_s}), u"ready"_s);
    items.Open();
    ASSERT_TRUE(items.FindKey({2}));
    EXPECT_TRUE(items.IsRecordLocked());
    try {
        items.Edit();
        FAIL() << "edited a row held by another process";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::RecordLocked);
    }
    ASSERT_TRUE(items.FindKey({3}));
    EXPECT_FALSE(items.IsRecordLocked());
    ASSERT_TRUE(items.FindKey({2}));
    kill();
    const auto free = lx::test::AwaitServer([&] { return items.IsRecordLocked(); }, false);
    EXPECT_TRUE(free) << "the killed process's row lock stayed: " << free;
    EXPECT_NO_THROW(items.Edit());
    items.Cancel();
}

// A program that must not drop what it stores (the launcher's advance) waits for a row that
// another user holds only for a moment, and reads the row as that user left it.
TEST_P(OtherProcess, ARowHeldBrieflyIsWaitedForAndOneHeldLongerIsRefusedAfterTheWait)
{
    ASSERT_EQ(start({u"brief"_s, u"2"_s}), u"ready"_s);
    items.Open();
    ASSERT_TRUE(items.FindKey({2}));
    try {
        items.Edit(300);
        FAIL() << "edited a row held by another process";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::RecordLocked);
    }
    EXPECT_EQ(items.State(), TDataSetState::Browse);

    helper.write("release\n");
    ASSERT_TRUE(helper.waitForBytesWritten(5000));
    // The helper lets go only once this edit waits for it (on the server; a moment later locally).
    try {
        items.Edit(30000);
    } catch (const EDBEngineError &e) {
        FAIL() << "the wait gave up: " << e.Message().toStdString();
    }
    EXPECT_EQ(items.FieldByName(u"Code"_s).AsString(), u"kort"_s);
    // The helper saw this edit wait for the row before it let go.
    ASSERT_TRUE(helper.canReadLine() || helper.waitForReadyRead(5000));
    EXPECT_EQ(QString::fromLocal8Bit(helper.readLine()).trimmed(), u"released"_s);
    items.FieldByName(u"Name"_s).SetAsString(u"verder"_s);
    EXPECT_NO_THROW(items.Post());
}

TEST_P(OtherProcess, APostedRowSurvivesAKillRightAfter)
{
    ASSERT_EQ(start({u"post"_s, u"42"_s}), u"posted"_s);
    kill();
    items.Open();
    EXPECT_TRUE(items.FindKey({42}));
    EXPECT_EQ(items.FieldByName(u"Code"_s).AsString(), u"kill"_s);
}

// The launcher and its module hold the same table and row locks, on the server through one
// connection: another process is kept out until the last of them lets go.
TEST_P(OtherProcess, LocksOfTwoSessionsKeepOthersOutUntilTheLastLetsGo)
{
    // What another process gets when it tries this now: "ok" or "error CODE ...".
    const auto other = [&](const QStringList &command) {
        const QString answer = start(command);
        helper.waitForFinished(20000);
        return answer;
    };
    const QString inUse = u"error %1"_s.arg(ErrorCodes::TableInUse);
    const QString rowLocked = u"error %1"_s.arg(ErrorCodes::RecordLocked);

    TSession module(u"module"_s);
    place.configure(module, u"Test"_s);
    TTable theirs(u"Test"_s, u"Items"_s);
    theirs.SetSession(module);
    items.Open();
    theirs.Open();
    items.Close();
    EXPECT_TRUE(other({u"tryexclusive"_s}).startsWith(inUse)) << "the table was free while a session had it open";
    theirs.Close();
    EXPECT_EQ(other({u"tryexclusive"_s}), u"ok"_s);

    items.Open();
    theirs.Open();
    ASSERT_TRUE(items.FindKey({2}));
    items.Edit();
    EXPECT_TRUE(other({u"tryedit"_s, u"2"_s}).startsWith(rowLocked));
    items.Cancel();
    ASSERT_TRUE(theirs.FindKey({2}));
    theirs.Edit();
    EXPECT_TRUE(other({u"tryedit"_s, u"2"_s}).startsWith(rowLocked)) << "the other session's row lock went";
    theirs.Cancel();
    EXPECT_EQ(other({u"tryedit"_s, u"2"_s}), u"ok"_s);

    // An exclusive holder keeps the other session and other processes out.
    items.Close();
    theirs.Close();
    items.SetExclusive(true);
    items.Open();
    EXPECT_THROW(theirs.Open(), EDBEngineError);
    EXPECT_TRUE(other({u"read"_s}).startsWith(inUse));
    items.Close();
    EXPECT_TRUE(other({u"read"_s}).startsWith(u"rows "_s));
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, OtherProcess, BackEndCases, backendCaseName);

} // namespace
