#include "platform/text/cp1252.h"
#include "platform/text/inifile.h"
#include "platform/text/replacingfile.h"
#include "tests/support/otheraccount.h"
#include "tests/support/rowname.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using lx::test::ModeOf;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As the teacher, with the largest file she may write set to `sizeLimit` bytes (0: left as it is)
// and the signal for a write past it ignored, so that the write fails instead of ending the test;
// all is put back when it goes.
class TeacherWithSizeLimit
{
public:
    explicit TeacherWithSizeLimit(rlim_t sizeLimit)
        : m_teacher(lx::test::TeacherAccount)
    {
        if (!m_teacher.Active())
            return;
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        m_signalSet = true;
        if (::getrlimit(RLIMIT_FSIZE, &m_limit) != 0)
            return;
        m_limitRead = true;
        struct rlimit small = m_limit;
        if (sizeLimit)
            small.rlim_cur = sizeLimit;
        m_limited = !sizeLimit || ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~TeacherWithSizeLimit()
    {
        if (m_limitRead)
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
        if (m_signalSet)
            std::signal(SIGXFSZ, m_previous);
    }
    TeacherWithSizeLimit(const TeacherWithSizeLimit &) = delete;
    TeacherWithSizeLimit &operator=(const TeacherWithSizeLimit &) = delete;

    bool Active() const { return m_teacher.Active(); }
    bool Limited() const { return m_limited; }

private:
    lx::test::AsAccount m_teacher;
    void (*m_previous)(int) = SIG_DFL;
    bool m_signalSet = false;
    struct rlimit m_limit = {};
    bool m_limitRead = false;
    bool m_limited = false;
};

void put(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A folder with a file of the school beside it ("buiten/mail.ini") that must never change.
class ReplaceFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"buiten"_s) && QDir(m_dir.path()).mkpath(u"map"_s));
        put(outside(), "[mail]\r\nWachtwoord=geheim\r\n", 0660);
    }
    QString outside() const { return m_dir.filePath(u"buiten/mail.ini"_s); }
    QString target() const { return m_dir.filePath(u"map/info.ini"_s); }
    QStringList folderEntries() const
    {
        return QDir(m_dir.filePath(u"map"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    void expectOutsideUnchanged() const
    {
        EXPECT_EQ(readAll(outside()), QByteArray("[mail]\r\nWachtwoord=geheim\r\n"));
        EXPECT_EQ(ModeOf(outside()), mode_t(0660));
    }

    QTemporaryDir m_dir;
};

struct BeforeRow
{
    const char *name;
    std::function<void(const ReplaceFile &, const QString &outside, const QString &target)> make;
};

class WhatStandsThere : public ReplaceFile, public ::testing::WithParamInterface<BeforeRow>
{
};

// Whatever stands at the name, the write leaves a plain file of its own there, and nothing outside
// the folder changes: a hard link is broken, a link replaced, never written through.
TEST_P(WhatStandsThere, BecomesAPlainFileOfItsOwnAndNothingOutsideChanges)
{
    GetParam().make(*this, outside(), target());
    QString error;
    ASSERT_TRUE(lx::replaceFile(target(), "[info]\r\nname=lexvane\r\n", lx::FileRights::New, &error))
        << error.toStdString();
    const QFileInfo written(target());
    EXPECT_FALSE(written.isSymLink());
    EXPECT_TRUE(written.isFile());
    EXPECT_EQ(readAll(target()), QByteArray("[info]\r\nname=lexvane\r\n"));
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(target()).constData(), &st), 0);
    EXPECT_EQ(st.st_nlink, nlink_t(1));
    expectOutsideUnchanged();
    EXPECT_EQ(folderEntries(), QStringList{u"info.ini"_s}) << "no new file is left beside it";
    EXPECT_EQ(QDir(m_dir.filePath(u"buiten"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"mail.ini"_s});
}

INSTANTIATE_TEST_SUITE_P(Names, WhatStandsThere, ::testing::Values(
    BeforeRow{"nothing", [](const ReplaceFile &, const QString &, const QString &) {}},
    BeforeRow{"a plain file", [](const ReplaceFile &, const QString &, const QString &t) { put(t, "oud"); }},
    BeforeRow{"a hard link to a file outside",
              [](const ReplaceFile &, const QString &o, const QString &t) {
                  ASSERT_EQ(::link(QFile::encodeName(o).constData(), QFile::encodeName(t).constData()), 0);
              }},
    BeforeRow{"a link to a file outside",
              [](const ReplaceFile &, const QString &o, const QString &t) { ASSERT_TRUE(QFile::link(o, t)); }},
    BeforeRow{"a link to nothing",
              [](const ReplaceFile &, const QString &o, const QString &t) {
                  ASSERT_TRUE(QFile::link(o + u".nieuw"_s, t));
              }}),
    lx::test::RowName());

// A disk that is full (here: the largest file the process may write) fails the write; the old
// file stays whole and nothing is left beside it.
TEST_F(ReplaceFile, AWriteThatFailsLeavesTheOldFileWhole)
{
    put(target(), "[info]\r\nname=lexvane\r\n");
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    struct rlimit small = limit;
    small.rlim_cur = 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool written = lx::replaceFile(target(), QByteArray(100, 'x'), lx::FileRights::Kept, &error);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_TRUE(error.startsWith(u"Ik kan het bestand \""_s) && error.contains(u"info.ini"_s)) << error.toStdString();
    EXPECT_EQ(readAll(target()), QByteArray("[info]\r\nname=lexvane\r\n"));
    EXPECT_EQ(folderEntries(), QStringList{u"info.ini"_s});

    // A folder by that name is no file to replace.
    ASSERT_TRUE(QDir(m_dir.filePath(u"map"_s)).mkdir(u"lx.ini"_s));
    EXPECT_FALSE(lx::replaceFile(m_dir.filePath(u"map/lx.ini"_s), "x", lx::FileRights::Kept, &error));
    EXPECT_TRUE(QFileInfo(m_dir.filePath(u"map/lx.ini"_s)).isDir());
}

struct RightsRow
{
    const char *name;
    lx::FileRights rights;
    mode_t folderMode;
    mode_t oldMode;     // 0: no old file
    bool executable;
    mode_t expected;    // with umask 022
    lx::Durability durability = lx::Durability::OnDisk;
};

class FileRightsOfAWrite : public ReplaceFile, public ::testing::WithParamInterface<RightsRow>
{
};

TEST_P(FileRightsOfAWrite, FollowTheRightsAskedFor)
{
    const RightsRow &row = GetParam();
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.filePath(u"map"_s)).constData(), row.folderMode), 0);
    if (row.oldMode != 0)
        put(target(), "oud", row.oldMode);
    const mode_t mask = ::umask(022);
    lx::ReplacingFile file(target(), row.rights, row.durability);
    file.setExecutable(row.executable);
    const bool written = file.open() && file.write("nieuw") && file.commit();
    ::umask(mask);
    ASSERT_TRUE(written) << file.errorString().toStdString();
    EXPECT_EQ(ModeOf(target()), row.expected) << std::oct << ModeOf(target());
}

INSTANTIATE_TEST_SUITE_P(Rows, FileRightsOfAWrite, ::testing::Values(
    RightsRow{"kept from the old file", lx::FileRights::Kept, 0755, 0600, false, 0600},
    RightsRow{"a new files rights without an old one", lx::FileRights::Kept, 0755, 0, false, 0644},
    RightsRow{"new whatever the old file had", lx::FileRights::New, 0755, 0600, false, 0644},
    RightsRow{"new for a program", lx::FileRights::New, 0755, 0644, true, 0755},
    RightsRow{"pupils data in a folder of one account", lx::FileRights::OwnerAndGroup, 0755, 0, false, 0640},
    RightsRow{"pupils data over a file open to all", lx::FileRights::OwnerAndGroup, 0755, 0666, false, 0660},
    RightsRow{"pupils data in a folder of the schools group", lx::FileRights::OwnerAndGroup, 02775, 0, false, 0660},
    RightsRow{"pupils data in a folder everyone may write", lx::FileRights::OwnerAndGroup, 0777, 0644, false, 0660},
    RightsRow{"pupils data in a temporary file", lx::FileRights::OwnerAndGroup, 0700, 0, false, 0640,
              lx::Durability::Temporary},
    RightsRow{"pupils data over a temporary file open to all", lx::FileRights::OwnerAndGroup, 02775, 0644, false,
              0660, lx::Durability::Temporary}),
    lx::test::RowName());

// The school's files, written at once without rights for other accounts; the text writer keeps
// the rights of the file it replaces for its owner and group.
TEST_F(ReplaceFile, TextAndIniWritersKeepTheirRights)
{
    const mode_t mask = ::umask(022);
    lx::IniFile ini(m_dir.filePath(u"map/mail.ini"_s));
    ini.writeString(u"mail"_s, u"Wachtwoord"_s, u"geheim"_s);
    EXPECT_TRUE(ini.save());
    EXPECT_EQ(ModeOf(m_dir.filePath(u"map/mail.ini"_s)) & S_IRWXO, mode_t(0));
    put(target(), "oud", 0600);
    EXPECT_TRUE(lx::cp1252::writeLines(target(), {u"[info]"_s}));
    ::umask(mask);
    EXPECT_EQ(ModeOf(target()), mode_t(0600));
    EXPECT_EQ(readAll(target()), QByteArray("[info]\r\n"));
}

// On a folder several accounts share, a file of another account is replaced by one of the writer,
// with the date the writer gives it (only a file's owner may set its date).
TEST_F(ReplaceFile, AnotherAccountsFileInASharedFolderIsReplacedWithItsDate)
{
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_dir.path(), 0, lx::test::SchoolGroup, 02775));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_dir.filePath(u"map"_s), 0, lx::test::SchoolGroup, 02775));
    put(target(), "van de leerkracht", 0664);
    ASSERT_TRUE(lx::test::SetOwnerAndMode(target(), lx::test::TeacherAccount, lx::test::SchoolGroup, 0664));
    const QDateTime date(QDate(2019, 5, 17), QTime(10, 11, 12));
    bool written = false;
    QString error;
    {
        lx::test::AsAccount pupil(lx::test::PupilAccount);
        ASSERT_TRUE(pupil.Active());
        lx::ReplacingFile file(target(), lx::FileRights::New);
        file.setModified(date);
        written = file.open() && file.write("van de leerling") && file.commit();
        error = file.errorString();
    }
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_EQ(readAll(target()), QByteArray("van de leerling"));
    EXPECT_EQ(QFileInfo(target()).lastModified(), date);
    EXPECT_EQ(QFileInfo(target()).ownerId(), lx::test::PupilAccount);
    EXPECT_EQ(QFileInfo(target()).groupId(), lx::test::SchoolGroup);
    EXPECT_EQ(folderEntries(), QStringList{u"info.ini"_s});
}

// Files written before their rights were mended lose other accounts' rights; another account's
// file is left alone.
TEST_F(ReplaceFile, WithholdingFromOthersTouchesOnlyOwnFiles)
{
    put(target(), "oud", 0664);
    lx::withholdFromOthers(target());
    EXPECT_EQ(ModeOf(target()), mode_t(0660));
    const QString other = m_dir.filePath(u"map/ander.txt"_s);
    put(other, "x", 0664);
    ASSERT_TRUE(lx::test::SetOwnerAndMode(other, lx::test::TeacherAccount, lx::test::SchoolGroup, 0664));
    lx::withholdFromOthers(other);
    EXPECT_EQ(ModeOf(other), mode_t(0664));
    lx::withholdFromOthers(m_dir.filePath(u"map/weg.txt"_s));
}

// A folder the teacher may not write ("map", the school's), with files in it she may: what stands
// at the name decides whether it is written in place. Nothing outside ever changes.
class FolderSheMayNotWrite : public ReplaceFile
{
protected:
    void SetUp() override
    {
        ReplaceFile::SetUp();
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        ASSERT_TRUE(lx::test::SetOwnerAndMode(m_dir.filePath(u"map"_s), 0, 0, 0755));
        // The file outside is hers: a link to it would let her write it.
        ASSERT_TRUE(lx::test::SetOwnerAndMode(outside(), lx::test::TeacherAccount, lx::test::SchoolGroup, 0660));
    }
    static ino_t inodeOf(const QString &path)
    {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
};

struct StandsRow
{
    const char *name;
    std::function<void(const QString &outside, const QString &target)> make;
    bool written;
    mode_t modeAfter; // of a file written in place, with umask 022
};

class InPlace : public FolderSheMayNotWrite, public ::testing::WithParamInterface<StandsRow>
{
};

TEST_P(InPlace, OnlyAPlainFileOfOneLinkSheMayWriteIsWritten)
{
    const StandsRow &row = GetParam();
    row.make(outside(), target());
    const QStringList before = folderEntries();
    const ino_t inode = inodeOf(target());
    bool written = false;
    QString error;
    {
        lx::test::AsAccount teacher(lx::test::TeacherAccount);
        ASSERT_TRUE(teacher.Active());
        written = lx::replaceFile(target(), "[info]\r\nname=lexvane\r\n", lx::FileRights::OwnerAndGroup, &error);
    }
    EXPECT_EQ(written, row.written) << error.toStdString();
    if (row.written) {
        EXPECT_EQ(readAll(target()), QByteArray("[info]\r\nname=lexvane\r\n"));
        EXPECT_EQ(inodeOf(target()), inode) << "written in place";
        EXPECT_EQ(ModeOf(target()), row.modeAfter) << std::oct << ModeOf(target());
    } else {
        // Said once, in Dutch.
        EXPECT_EQ(error, u"Ik kan het bestand \"%1\" niet schrijven (geen toestemming om daar te schrijven)."_s.arg(
                             QDir::toNativeSeparators(target())));
        EXPECT_EQ(inodeOf(target()), inode);
    }
    expectOutsideUnchanged();
    EXPECT_EQ(folderEntries(), before) << "nothing new in the folder";
}

INSTANTIATE_TEST_SUITE_P(Names, InPlace, ::testing::Values(
    StandsRow{"her own file", [](const QString &, const QString &t) {
                  put(t, "oud en langer dan het nieuwe, dat het einde afsnijdt", 0664);
                  ASSERT_TRUE(lx::test::SetOwnerAndMode(t, lx::test::TeacherAccount, lx::test::SchoolGroup, 0664));
              }, true, 0660},
    StandsRow{"a file of the group she may write", [](const QString &, const QString &t) {
                  put(t, "oud");
                  ASSERT_TRUE(lx::test::SetOwnerAndMode(t, 0, lx::test::SchoolGroup, 0660));
              }, true, 0660},
    StandsRow{"a file she may only read", [](const QString &, const QString &t) { put(t, "oud", 0644); }, false, 0},
    StandsRow{"a hard link to her file outside", [](const QString &o, const QString &t) {
                  ASSERT_EQ(::link(QFile::encodeName(o).constData(), QFile::encodeName(t).constData()), 0);
              }, false, 0},
    StandsRow{"a link to her file outside", [](const QString &o, const QString &t) { ASSERT_TRUE(QFile::link(o, t)); },
              false, 0},
    StandsRow{"nothing", [](const QString &, const QString &) {}, false, 0}),
    lx::test::RowName());

// The content of a file written in place may come from another file, read only when committed: a
// write that fails before the first byte leaves the file as it was; one that fails halfway says so,
// and the caller is told the file was written in part.
TEST_F(FolderSheMayNotWrite, AFileWrittenInPlaceFromAnotherFileIsWholeOrSaysItWasWrittenInPart)
{
    const QByteArray old(8192, 'o');
    const struct
    {
        const char *name;
        qint64 sourceSize;
        rlim_t sizeLimit; // 0: none
        bool written;
        bool inPart;
    } cases[] = {
        {"a longer file", 20000, 0, true, false},
        {"a shorter file", 5, 0, true, false},
        {"a longer file beyond her size limit", 20000, 10000, false, false},
        {"a file past her size limit in the middle", 8192, 4096, false, true},
    };
    const QString source = m_dir.filePath(u"bron"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        put(target(), old, 0660);
        ASSERT_TRUE(lx::test::SetOwnerAndMode(target(), 0, lx::test::SchoolGroup, 0660));
        const QByteArray content(c.sourceSize, 'n');
        put(source, content, 0644);
        const ino_t inode = inodeOf(target());
        bool written = false;
        bool inPart = false;
        QString error;
        {
            TeacherWithSizeLimit teacher(c.sizeLimit);
            ASSERT_TRUE(teacher.Active());
            ASSERT_TRUE(teacher.Limited());
            lx::ReplacingFile file(target());
            written = file.open() && file.copyFrom(source) && file.commit();
            inPart = file.writtenInPart();
            error = file.errorString();
        }
        EXPECT_EQ(written, c.written) << error.toStdString();
        EXPECT_EQ(inPart, c.inPart) << error.toStdString();
        EXPECT_EQ(inodeOf(target()), inode) << "written in place";
        if (c.written)
            EXPECT_EQ(readAll(target()), content);
        else if (!c.inPart)
            EXPECT_EQ(readAll(target()), old);
        if (!c.written)
            EXPECT_TRUE(error.contains(c.inPart ? u"maar voor een deel geschreven"_s : u"gebleven zoals het was"_s))
                << error.toStdString();
        EXPECT_EQ(folderEntries(), QStringList{u"info.ini"_s}) << "nothing new in the folder";
    }
}

// A list of whole words, each line ending in CR LF.
QByteArray wordList(const char *word, int lines)
{
    QByteArray list;
    for (int i = 0; i < lines; ++i)
        list += word + QByteArray::number(i) + "\r\n";
    return list;
}

// Her file in a folder she may not write, on a small memory disk of its own: a write that does not
// fit (the disk full, or the largest file she may write) fails before the old list is touched, and
// the message says so.
class NoRoomInPlace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=256k,mode=0755") != 0)
            GTEST_SKIP() << "a memory disk of 256 KB cannot be mounted here (it needs root): " << std::strerror(errno);
        m_mounted = true;
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"map"_s));
        put(target(), oldList(), 0664);
        ASSERT_TRUE(lx::test::SetOwnerAndMode(target(), lx::test::TeacherAccount, lx::test::SchoolGroup, 0664));
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
public:
    QString target() const { return m_dir.filePath(u"map/woorden.lst"_s); }
    static QByteArray oldList() { return wordList("fiets", 600); }
    static QByteArray newList() { return wordList("paraplu", 3000); }
    // Fills the disk to its last byte.
    void fillDisk() const
    {
        QFile filler(m_dir.filePath(u"vol"_s));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
    }

protected:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

struct NoRoomRow
{
    const char *name;
    std::function<void(const NoRoomInPlace &)> before;
    const char *reason;
    bool sizeLimit;
};

class NoRoom : public NoRoomInPlace, public ::testing::WithParamInterface<NoRoomRow>
{
};

TEST_P(NoRoom, LeavesHerOldListWholeAndSaysSo)
{
    const NoRoomRow &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(row.before(*this));
    bool written = false;
    QString error;
    {
        TeacherWithSizeLimit teacher(row.sizeLimit ? rlim_t(oldList().size() + 1000) : 0);
        ASSERT_TRUE(teacher.Active());
        ASSERT_TRUE(teacher.Limited());
        written = lx::replaceFile(target(), newList(), lx::FileRights::OwnerAndGroup, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(readAll(target()), oldList()) << "her list is as it was";
    EXPECT_EQ(error, u"Ik kan het bestand \"%1\" niet schrijven (%2). Het bestand is gebleven zoals het was."_s.arg(
                         QDir::toNativeSeparators(target()), QString::fromUtf8(row.reason)));
    EXPECT_EQ(QDir(m_dir.filePath(u"map"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"woorden.lst"_s});

    // With room again the same write succeeds in place.
    QFile::remove(m_dir.filePath(u"vol"_s));
    {
        lx::test::AsAccount teacher(lx::test::TeacherAccount);
        ASSERT_TRUE(teacher.Active());
        EXPECT_TRUE(lx::replaceFile(target(), newList(), lx::FileRights::OwnerAndGroup, &error)) << error.toStdString();
    }
    EXPECT_EQ(readAll(target()), newList());
}

INSTANTIATE_TEST_SUITE_P(Limits, NoRoom, ::testing::Values(
    NoRoomRow{"a full disk", [](const NoRoomInPlace &f) { f.fillDisk(); }, "de schijf is vol", false},
    NoRoomRow{"a file size limit", [](const NoRoomInPlace &) {}, "het bestand wordt te groot", true}),
    lx::test::RowName());

// A folder the school's accounts share with the sticky bit: each may make files there, but only
// write another's in place. A file the programs made is the group's to write, so the next account
// of the group saves it too; an account outside the group cannot read it.
TEST_F(ReplaceFile, AFileOfTheSchoolIsSavedByEveryAccountOfTheGroupOnly)
{
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_dir.path(), 0, lx::test::SchoolGroup, 0755));
    ASSERT_TRUE(lx::test::SetOwnerAndMode(m_dir.filePath(u"map"_s), 0, lx::test::SchoolGroup, 03775));
    const QString ini = m_dir.filePath(u"map/lexvane.ini"_s);
    const struct
    {
        uid_t account;
        const char *value;
    } saves[] = {{lx::test::TeacherAccount, "1"}, {lx::test::PupilAccount, "0"}};
    for (const auto &save : saves) {
        lx::test::AsAccount account(save.account);
        ASSERT_TRUE(account.Active());
        lx::IniFile settings(ini);
        settings.writeString(u"UseAsPostOffice"_s, u"lokaal12"_s, QString::fromLatin1(save.value));
        QString error;
        EXPECT_TRUE(settings.save(&error)) << save.account << ": " << error.toStdString();
    }
    EXPECT_EQ(lx::IniFile(ini).readString(u"UseAsPostOffice"_s, u"lokaal12"_s), u"0"_s);
    EXPECT_EQ(ModeOf(ini), mode_t(0660)) << std::oct << ModeOf(ini);
    EXPECT_EQ(QFileInfo(ini).groupId(), lx::test::SchoolGroup);
    lx::test::AsAccount outsider(lx::test::OutsiderAccount);
    ASSERT_TRUE(outsider.Active());
    QFile file(ini);
    EXPECT_FALSE(file.open(QIODevice::ReadOnly));
}

} // namespace
