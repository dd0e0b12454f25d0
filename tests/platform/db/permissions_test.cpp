// Several accounts on one data folder: a shared folder of one group, a folder the user may only
// read, a lock file the user may not write. Permission is told apart from another user's lock.
// The second account is a helper process that becomes another user, so these cases need root.

#include "tests/platform/db/testbackend.h"
#include "tests/support/otheraccount.h"
#include "tests/support/rowname.h"

#include "platform/db/maintenance.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace lxtest;

namespace {

constexpr gid_t SchoolGroup = 4270;
const QString AccountA = u"as=4271:4271:4270"_s; // two teachers' accounts of the school's group
const QString AccountB = u"as=4272:4272:4270"_s;
const QString Outsider = u"as=4273:4273:4273"_s; // an account of another group

struct Attempt
{
    QString account;
    QStringList command;
    QString expected; // the start of the helper's line
};

struct PermissionRow
{
    const char *name;
    std::function<void(const QString &folder)> prepare; // the folder as the administrator leaves it
    std::vector<Attempt> attempts;
};

QString run(const QString &account, const QString &folder, const QStringList &command)
{
    QProcess helper;
    helper.start(QStringLiteral(LX_DB_HELPER), QStringList{account, u"local"_s, folder} + command);
    if (!helper.waitForFinished(60000)) {
        helper.kill();
        helper.waitForFinished(5000);
        return u"(no answer)"_s;
    }
    return QString::fromLocal8Bit(helper.readAllStandardOutput()).trimmed();
}

void setMode(const QString &path, mode_t mode, uid_t owner = 0, gid_t group = 0)
{
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Tables made by the administrator (root) in the folder.
void makeTables(const QString &folder)
{
    TSession admin(u"admin"_s);
    admin.Database(u"Test"_s).SetDirectory(folder);
    admin.Database(u"Test"_s).CreateTable(itemsTable());
    TTable items(u"Test"_s, u"Items"_s);
    items.SetSession(admin);
    items.Open();
    items.Append();
    items.FieldByName(u"Id"_s).SetAsInteger(1);
    items.FieldByName(u"Code"_s).SetAsString(u"a"_s);
    items.Post();
}

const QString Denied = u"error %1"_s.arg(ErrorCodes::AccessDenied);

class Permissions : public ::testing::TestWithParam<PermissionRow>
{
};

TEST_P(Permissions, EachAccountGetsWhatItsRightsAllow)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching accounts needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setMode(dir.path(), 0755);
    const QString folder = dir.path() + u"/data"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NO_FATAL_FAILURE(GetParam().prepare(folder));
    for (const Attempt &a : GetParam().attempts) {
        const QString answer = run(a.account, folder, a.command);
        EXPECT_TRUE(answer.startsWith(a.expected))
            << a.account.toStdString() << " " << a.command.join(u' ').toStdString() << ": " << answer.toStdString();
    }
}

const PermissionRow PermissionRows[] = {
    {"SharedFolderOfOneGroup",
     [](const QString &folder) { setMode(folder, 02775, 0, SchoolGroup); },
     {{AccountA, {u"create"_s}, u"ok"_s},
      {AccountB, {u"tryedit"_s, u"1"_s}, u"ok"_s},
      {AccountB, {u"tryappend"_s, u"2"_s}, u"ok"_s},
      {AccountB, {u"tryexclusive"_s}, u"ok"_s},
      {AccountA, {u"tryedit"_s, u"2"_s}, u"ok"_s},
      {AccountB, {u"read"_s}, u"rows 2"_s},
      // Someone outside the group may not even read the pupils' data, and is told why.
      {Outsider, {u"read"_s}, Denied + u" De tabel Items kan niet gelezen worden: u hebt geen leesrechten"_s},
      {Outsider, {u"tryedit"_s, u"1"_s}, Denied},
      {Outsider, {u"tryexclusive"_s}, Denied}}},
    {"OlderTablesReadableByEveryone",
     [](const QString &folder) {
         makeTables(folder);
         setMode(folder + u"/items.dat"_s, 0664, 0, SchoolGroup);
         setMode(folder + u"/items.lck"_s, 0664, 0, SchoolGroup);
         setMode(folder, 02775, 0, SchoolGroup);
     },
     // Someone outside the group reads, and is told why he cannot write.
     {{AccountB, {u"tryedit"_s, u"1"_s}, u"ok"_s},
      {Outsider, {u"read"_s}, u"rows 1"_s},
      {Outsider, {u"tryedit"_s, u"1"_s}, Denied},
      {Outsider, {u"tryexclusive"_s}, Denied}}},
    {"FolderClosedToOtherGroups",
     [](const QString &folder) {
         setMode(folder, 02770, 0, SchoolGroup);
         makeTables(folder);
     },
     // The folder hides its tables from someone outside the group: he is told about his rights,
     // not that the table is missing.
     {{AccountB, {u"read"_s}, u"rows 1"_s},
      {Outsider, {u"read"_s}, Denied + u" De tabel Items kan niet gelezen worden: u hebt geen rechten op de map"_s},
      {Outsider, {u"tryedit"_s, u"1"_s}, Denied}}},
    {"ReadOnlyFolderWithoutLockFiles",
     [](const QString &folder) {
         makeTables(folder);
         QFile::remove(folder + u"/items.lck"_s);
         setMode(folder + u"/items.dat"_s, 0644);
         setMode(folder, 0555);
     },
     {{AccountB, {u"read"_s}, u"rows 1"_s},
      {AccountB, {u"tryedit"_s, u"1"_s}, Denied},
      {AccountB, {u"tryappend"_s, u"2"_s}, Denied},
      {AccountB, {u"tryexclusive"_s}, Denied}}},
    {"LockFileTheUserMayNotWrite",
     [](const QString &folder) {
         makeTables(folder);
         setMode(folder + u"/items.dat"_s, 0666);
         setMode(folder + u"/items.lck"_s, 0644);
         setMode(folder, 0777);
     },
     {{AccountB, {u"read"_s}, u"rows 1"_s},
      {AccountB, {u"tryedit"_s, u"1"_s}, Denied + u" Geen schrijfrechten op het vergrendelingsbestand"_s},
      {AccountB, {u"tryexclusive"_s}, Denied}}},
    {"StickyFolderWithAColleaguesCutOffMake",
     [](const QString &folder) {
         // A's make of the table was cut off and left its file, which B may not remove.
         setMode(folder, 03775, 0, SchoolGroup);
         QFile left(folder + u"/items.dat.new"_s);
         ASSERT_TRUE(left.open(QIODevice::WriteOnly));
         left.write("half a table");
         left.close();
         setMode(left.fileName(), 0660, 4271, SchoolGroup);
     },
     {{AccountB, {u"create"_s}, u"ok"_s},
      {AccountA, {u"read"_s}, u"rows 1"_s}}},
};

INSTANTIATE_TEST_SUITE_P(Accounts, Permissions, ::testing::ValuesIn(PermissionRows),
                         lx::test::RowName());

// A table and its lock file hold pupils' data: readable by the owner and the folder's group
// only, whatever the umask lets through.
TEST(TableFiles, AreKeptFromAccountsOutsideTheFoldersGroup)
{
    struct Row
    {
        mode_t folderMode;
        mode_t fileMode;
    };
    for (const Row row : {Row{0755, 0640}, Row{02775, 0660}}) {
        SCOPED_TRACE(row.folderMode);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path() + u"/data"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), row.folderMode), 0);
        const mode_t mask = ::umask(022);
        makeTables(folder);
        ::umask(mask);
        for (const QString &file : {u"items.dat"_s, u"items.lck"_s}) {
            struct stat st = {};
            ASSERT_EQ(::stat(QFile::encodeName(folder + u'/' + file).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, row.fileMode) << file.toStdString() << " " << std::oct << st.st_mode;
        }
    }
}

// A folder the table layer makes for its tables, in a folder of the school's group, is the
// group's too (handing the group down), and closed to other accounts, as the tables in it.
TEST(TableFiles, AFolderTheLayerMakesIsTheFoldersGroupsToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), 0, SchoolGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 02775), 0);
    const QString folder = dir.path() + u"/data/nieuw"_s;
    const mode_t mask = ::umask(022);
    makeTables(folder);
    ::umask(mask);
    for (const QString &path : {dir.path() + u"/data"_s, folder, folder + u"/items.dat"_s}) {
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_gid, SchoolGroup) << path.toStdString();
        EXPECT_EQ(st.st_mode & 07777, S_ISDIR(st.st_mode) ? mode_t(02770) : mode_t(0660))
            << path.toStdString() << " " << std::oct << st.st_mode;
    }
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(onleesbaar)");
}

struct stat statOf(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_nlink = 0;
    return st;
}

// A folder the school's accounts share with the sticky bit (03770): a teacher of the group may
// write a colleague's table but not replace it. Her repair keeps the damaged table as a copy of her
// own for the group and writes the repaired rows into the table file itself, after the copy and
// what it found are kept; so does her compaction. No second name of the table stays behind.
TEST(TableFiles, ATeacherOfTheGroupRepairsAndCompactsAColleaguesTableInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching accounts needs root";
    const uid_t colleague = lx::test::PupilAccount; // another account of the school's group
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setMode(dir.path(), 0755);
    const QString folder = dir.path() + u"/data"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        TSession admin(u"admin"_s);
        admin.Database(u"Test"_s).SetDirectory(folder);
        admin.Database(u"Test"_s).CreateTable(itemsTable());
        TTable items(u"Test"_s, u"Items"_s);
        items.SetSession(admin);
        items.Open();
        TTransaction transaction(admin.Database(u"Test"_s), {u"Items"_s});
        for (int id = 1; id <= 400; ++id) {
            items.Append();
            items.FieldByName(u"Id"_s).SetAsInteger(id);
            items.FieldByName(u"Notes"_s).SetAsString(QString(200, QChar(u'a' + id % 26)));
            items.FieldByName(u"Code"_s).SetAsString(u"c"_s);
            items.Post();
        }
        transaction.Commit();
    }
    const QString table = folder + u"/items.dat"_s;
    {
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(file.size() / 4096 / 2 * 4096);
        file.write(QByteArray(4096, '\xab'));
    }
    const QByteArray damaged = contentOf(table);
    setMode(folder, 03770, 0, SchoolGroup);
    for (const QString &file : {u"items.dat"_s, u"items.lck"_s})
        setMode(folder + u'/' + file, 0660, colleague, SchoolGroup);
    const ino_t inode = statOf(table).st_ino;

    TRepairResult repaired;
    QByteArray tableWhenKept;
    QByteArray copyWhenKept;
    qint64 rows = 0;
    {
        lx::test::AsAccount teacher(lx::test::TeacherAccount);
        ASSERT_TRUE(teacher.Active());
        TSession session(u"teacher"_s);
        session.Database(u"Test"_s).SetDirectory(folder);
        repaired = RepairTable(session.Database(u"Test"_s), u"Items"_s, nullptr, [&](const TRepairResult &found) {
            tableWhenKept = contentOf(table);
            copyWhenKept = contentOf(found.backupFile);
            return QString();
        });
        OptimizeTable(session.Database(u"Test"_s), u"Items"_s);
        TTable items(u"Test"_s, u"Items"_s);
        items.SetSession(session);
        items.Open();
        rows = items.RecordCount();
    }
    EXPECT_TRUE(repaired.damaged);
    EXPECT_GT(repaired.rowsKept, 300);
    EXPECT_EQ(rows, repaired.rowsKept);
    EXPECT_EQ(tableWhenKept, damaged) << "the table changed before what was found was kept";
    EXPECT_EQ(copyWhenKept, damaged);

    const struct stat st = statOf(table);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_nlink, nlink_t(1));
    EXPECT_EQ(st.st_uid, colleague);
    const QString copy = QFileInfo(repaired.backupFile).fileName();
    EXPECT_EQ(contentOf(repaired.backupFile), damaged);
    QStringList expected{u"items.dat"_s, u"items.dbk"_s, u"items.lck"_s, copy};
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), expected);
    for (const QString &made : {copy, u"items.dbk"_s}) {
        const struct stat own = statOf(folder + u'/' + made);
        EXPECT_EQ(own.st_nlink, nlink_t(1)) << made.toStdString();
        EXPECT_EQ(own.st_uid, lx::test::TeacherAccount) << made.toStdString();
        EXPECT_EQ(own.st_gid, SchoolGroup) << made.toStdString();
        EXPECT_EQ(own.st_mode & 07777, mode_t(0660)) << made.toStdString();
    }

    // Her own table, with a colleague's backup beside it that the sticky bit keeps from going (a
    // run of his cut off): her compaction writes its backup over that one.
    setMode(table, 0660, lx::test::TeacherAccount, SchoolGroup);
    setMode(folder + u"/items.dbk"_s, 0660, colleague, SchoolGroup);
    const QByteArray beforeCompaction = contentOf(table);
    {
        lx::test::AsAccount teacher(lx::test::TeacherAccount);
        ASSERT_TRUE(teacher.Active());
        TSession session(u"teacher"_s);
        session.Database(u"Test"_s).SetDirectory(folder);
        EXPECT_NO_THROW(OptimizeTable(session.Database(u"Test"_s), u"Items"_s));
    }
    EXPECT_EQ(contentOf(folder + u"/items.dbk"_s), beforeCompaction);
    EXPECT_EQ(statOf(table).st_nlink, nlink_t(1));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), expected);
}

} // namespace
