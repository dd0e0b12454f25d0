// A folder the school's accounts share with the sticky bit: one account's program killed while it
// commits to a table leaves the table's journal, which no other account may delete. Every other
// account rolls it back and goes on; nothing is lost and nothing applied twice. The accounts are
// helper processes that become them, so these cases need root.

#include "tests/platform/db/testbackend.h"
#include "tests/support/otheraccount.h"
#include "tests/support/rowname.h"

#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace lxtest;

namespace {

using lx::test::SchoolGroup;
const QString TeacherA = u"as=4271:4271:4270"_s; // three accounts of the school's group
const QString TeacherB = u"as=4272:4272:4270"_s;
const QString TeacherC = u"as=4274:4274:4270"_s;

struct Helper
{
    QString said;
    bool killed = false;
};

// The helper as `account` on the folder, killed at `cut` of its commit when one is named.
Helper run(const QString &account, const QString &folder, const QStringList &command, const QString &cut = {})
{
    QProcess helper;
    if (!cut.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LX_ENGINE_CUT"_s, cut);
        helper.setProcessEnvironment(environment);
    }
    helper.start(QStringLiteral(LX_DB_HELPER), QStringList{account, u"local"_s, folder} + command);
    Helper result;
    if (!helper.waitForFinished(60000)) {
        helper.kill();
        helper.waitForFinished(5000);
        result.said = u"(no answer)"_s;
        return result;
    }
    result.killed = helper.exitStatus() == QProcess::CrashExit;
    result.said = QString::fromLocal8Bit(helper.readAllStandardOutput()).trimmed();
    return result;
}

struct stat statOf(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_nlink = 0;
    return st;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(onleesbaar)");
}

// The table's Ids and its check by the engine, read as the administrator.
struct Seen
{
    QList<int> ids;
    QString check;
};

Seen seen(const QString &table)
{
    Seen s;
    const QString name = u"sharedjournal-check"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(table);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(u"PRAGMA integrity_check"_s) && q.next())
                s.check = q.value(0).toString();
            q.exec(u"SELECT Id FROM items ORDER BY Id"_s);
            while (q.next())
                s.ids << q.value(0).toInt();
            if (s.check == u"ok"_s && q.exec(u"SELECT name FROM sqlite_master WHERE name = 'lx_cut'"_s) && q.next())
                s.check = u"the cut-off change is in the table"_s;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return s;
}

struct CutRow
{
    const char *name;
    QStringList command; // what account A was doing when she was killed
    const char *step;
    mode_t folderMode;
};

class SharedJournal : public ::testing::TestWithParam<CutRow>
{
};

// Account A is killed at one step of her commit to a colleague's table. B reads the table as it
// was before A's commit, and stores; C stores over the journal A left, and is killed there in
// turn; B reads without C's row, and stores again; C then stores. At each turn the journal is
// done with (gone or empty) and, while a writer lives, left alone.
TEST_P(SharedJournal, EveryAccountRollsBackWhatAnotherLeftAndGoesOn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching accounts needs root";
    const CutRow &row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.path() + u"/data"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(folder, 0, SchoolGroup, row.folderMode));
    QList<int> ids;
    {
        TSession admin(u"admin"_s);
        admin.Database(u"Test"_s).SetDirectory(folder);
        admin.Database(u"Test"_s).CreateTable(itemsTable());
        TTable items(u"Test"_s, u"Items"_s);
        items.SetSession(admin);
        items.Open();
        TTransaction transaction(admin.Database(u"Test"_s), {u"Items"_s});
        for (int id = 1; id <= 40; ++id) {
            items.Append();
            items.FieldByName(u"Id"_s).SetAsInteger(id);
            items.FieldByName(u"Name"_s).SetAsString(u"r%1"_s.arg(id));
            items.FieldByName(u"Notes"_s).SetAsString(QString(500, QChar(u'a' + id % 26)));
            items.FieldByName(u"Code"_s).SetAsString(u"c"_s);
            items.Post();
            ids << id;
        }
        transaction.Commit();
    }
    // The table and its lock file are B's, for the group; with folder mode 01775 nothing gives a
    // new file the group.
    const QString table = folder + u"/items.dat"_s;
    const QString journal = table + u"-journal"_s;
    for (const QString &file : {table, folder + u"/items.lck"_s})
        ASSERT_TRUE(lx::test::SetOwnerAndMode(file, 4272, SchoolGroup, 0660));
    const QByteArray before = contentOf(table);

    const Helper a = run(TeacherA, folder, row.command, QString::fromLatin1(row.step));
    ASSERT_TRUE(a.killed) << a.said.toStdString();
    ASSERT_GT(statOf(journal).st_size, 0) << "no journal left";
    EXPECT_EQ(statOf(journal).st_uid, uid_t(4271));
    const ino_t left = statOf(journal).st_ino;

    EXPECT_EQ(run(TeacherB, folder, {u"read"_s}).said.toStdString(), "rows 40");
    EXPECT_EQ(contentOf(table), before) << "A's commit was not rolled back whole";
    EXPECT_EQ(run(TeacherB, folder, {u"tryappend"_s, u"1001"_s}).said.toStdString(), "ok");
    ids << 1001;
    // A's journal is done with: gone, or left empty where B may not delete it.
    EXPECT_TRUE(statOf(journal).st_nlink == 0 || statOf(journal).st_size == 0) << statOf(journal).st_size;

    // C's commit over the journal A left, killed at the same step: B rolls it back in turn.
    const Helper c = run(TeacherC, folder, {u"tryappend"_s, u"1002"_s}, QString::fromLatin1(row.step));
    ASSERT_TRUE(c.killed) << c.said.toStdString();
    ASSERT_GT(statOf(journal).st_size, 0);
    EXPECT_EQ(run(TeacherB, folder, {u"read"_s}).said.toStdString(), "rows 41");
    EXPECT_EQ(run(TeacherB, folder, {u"tryappend"_s, u"1003"_s}).said.toStdString(), "ok");
    ids << 1003;

    // A writer that lives keeps her journal, though the others may read meanwhile.
    QProcess living;
    living.start(QStringLiteral(LX_DB_HELPER), {TeacherC, u"local"_s, folder, u"pending"_s, u"1004"_s});
    ASSERT_TRUE(living.waitForReadyRead(30000));
    ASSERT_EQ(QString::fromLocal8Bit(living.readLine()).trimmed().toStdString(), "ready");
    const QByteArray pending = contentOf(journal);
    ASSERT_FALSE(pending.isEmpty());
    EXPECT_EQ(run(TeacherB, folder, {u"read"_s}).said.toStdString(), "rows 42");
    EXPECT_EQ(contentOf(journal), pending);
    living.write("\n");
    ASSERT_TRUE(living.waitForReadyRead(30000));
    EXPECT_EQ(QString::fromLocal8Bit(living.readLine()).trimmed().toStdString(), "committed");
    living.kill();
    living.waitForFinished(5000);
    ids << 1004;
    EXPECT_TRUE(statOf(journal).st_nlink == 0 || statOf(journal).st_size == 0) << statOf(journal).st_size;

    EXPECT_EQ(run(TeacherC, folder, {u"tryappend"_s, u"1005"_s}).said.toStdString(), "ok");
    ids << 1005;
    EXPECT_EQ(run(TeacherA, folder, {u"tryappend"_s, u"1006"_s}).said.toStdString(), "ok");
    ids << 1006;
    const Seen end = seen(table);
    EXPECT_EQ(end.check.toStdString(), "ok");
    EXPECT_EQ(end.ids, ids);
    // No account ever deleted another's journal: it is A's file until A herself ends it.
    if (statOf(journal).st_nlink != 0) {
        EXPECT_EQ(statOf(journal).st_ino, left);
        EXPECT_EQ(statOf(journal).st_size, 0);
    }
}

const QStringList Store{u"tryappend"_s, u"900"_s};
const QStringList Compact{u"compact"_s};

INSTANTIATE_TEST_SUITE_P(
    StickyFolder, SharedJournal,
    ::testing::Values(CutRow{"StoreKilledWithItsJournalWritten", Store, "journal", 03775},
                      CutRow{"StoreKilledHalfway", Store, "table", 03775},
                      CutRow{"StoreKilledBeforeItsJournalWent", Store, "unlink", 03775},
                      CutRow{"InPlaceWriteKilledWithItsJournalWritten", Compact, "journal", 03775},
                      CutRow{"InPlaceWriteKilledHalfway", Compact, "table", 03775},
                      CutRow{"InPlaceWriteKilledBeforeItsJournalWent", Compact, "unlink", 03775},
                      CutRow{"StoreKilledHalfwayWithoutSetGroupId", Store, "table", 01775},
                      CutRow{"InPlaceWriteKilledHalfwayWithoutSetGroupId", Compact, "table", 01775}),
    lx::test::RowName());

} // namespace
