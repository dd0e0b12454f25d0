/*
 * Tests the file helpers of XDos against real files in temporary folders: buffered copying with
 * date and permissions, reading and copying file dates, wildcard and type checks, folder listing
 * with FindFiles in its callback and path forms, and DeleteFiles with a pattern. The helpers in
 * the anonymous namespace create parent folders, set modification times and sort lists, so results
 * don't depend on directory order. Missing folders show up as lx::ui::UserError with a Dutch
 * message.
 */
#include "foundation/helpers/xdos.h"

#include "platform/ui/application.h"
#include "tests/support/rowname.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Creates the parent folders first. The ASSERT only returns from this helper, so callers keep
// running after a failed open.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// setFileTime works on an open file, so the file is opened read-write without its content being
// changed.
void setDate(const QString &path, const QDateTime &date)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A fixed modification time well in the past, so a copy that took the current time instead would
// fail the date checks.
const QDateTime kOldDate(QDate(2019, 5, 17), QTime(10, 11, 12));

} // namespace

class CopyWithBuffer : public ::testing::TestWithParam<int>
{
protected:
    QTemporaryDir m_dir;
};

TEST_P(CopyWithBuffer, CopiesContentDateAndPermissions)
{
    const int size = GetParam();
    QByteArray content(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        content[i] = char(i * 7 + i / 4096);
    const QString source = m_dir.path() + u"/lxhome"_s;
    const QString dest = m_dir.path() + u"/stick/lexvane/lxhome"_s;
    writeFile(source, content);
    // Owner-only permissions with execute set, to show that the copy keeps the executable bit.
    QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setDate(source, kOldDate);
    // The destination folder must already exist; the failure test below shows the copy does not
    // create it.
    QDir().mkpath(QFileInfo(dest).path());

    XDos::CopyFileWithBuffer(source, dest);
    ASSERT_TRUE(QFile::exists(dest));
    EXPECT_EQ(readFile(dest), content);
    EXPECT_EQ(QFileInfo(dest).lastModified(), kOldDate);
    EXPECT_TRUE(QFileInfo(dest).isExecutable());
}

// Exact multiples of the buffer end with an empty block and still get the date.
INSTANTIATE_TEST_SUITE_P(Sizes, CopyWithBuffer, ::testing::Values(0, 1, 4095, 4096, 8192, 10000),
    lx::test::NamedBy([](int size) { return u"%1 bytes"_s.arg(size); }));

// Neither a missing source nor a missing destination folder raises an error; in both cases no
// destination file is left.
TEST(CopyWithBufferFailures, NothingIsLeftBehind)
{
    QTemporaryDir dir;
    XDos::CopyFileWithBuffer(dir.path() + u"/weg"_s, dir.path() + u"/kopie"_s);
    EXPECT_FALSE(QFile::exists(dir.path() + u"/kopie"_s));

    writeFile(dir.path() + u"/bron"_s, "inhoud");
    XDos::CopyFileWithBuffer(dir.path() + u"/bron"_s, dir.path() + u"/geen/map/kopie"_s);
    EXPECT_FALSE(QFile::exists(dir.path() + u"/geen/map/kopie"_s));
}

TEST(CopyWithBufferFailures, CopyOntoItselfKeepsTheFile)
{
    QTemporaryDir dir;
    writeFile(dir.path() + u"/lxhome"_s, "programma");
    // The /./ spelling names the same file with a different string, and the file still keeps its
    // content.
    XDos::CopyFileWithBuffer(dir.path() + u"/lxhome"_s, dir.path() + u"/./lxhome"_s);
    EXPECT_EQ(readFile(dir.path() + u"/lxhome"_s), QByteArray("programma"));
}

TEST(FileDates, ReadAndCopy)
{
    QTemporaryDir dir;
    writeFile(dir.path() + u"/a"_s, "a");
    writeFile(dir.path() + u"/b"_s, "b");
    setDate(dir.path() + u"/a"_s, kOldDate);
    EXPECT_EQ(XDos::GetFileDate(dir.path() + u"/a"_s), kOldDate);
    XDos::CopyFileDate(dir.path() + u"/a"_s, dir.path() + u"/b"_s);
    EXPECT_EQ(XDos::GetFileDate(dir.path() + u"/b"_s), kOldDate);
    EXPECT_EQ(readFile(dir.path() + u"/b"_s), QByteArray("b"));
    // A missing file throws rather than returning an invalid date.
    EXPECT_THROW(XDos::GetFileDate(dir.path() + u"/weg"_s), lx::ui::UserError);
}

TEST(FileChecks, WildcardsFilesAndFolders)
{
    QTemporaryDir dir;
    writeFile(dir.path() + u"/lx.ini"_s, "");
    EXPECT_TRUE(XDos::HasWildcards(u"/data/*.bak"_s));
    EXPECT_TRUE(XDos::HasWildcards(u"/data/pupil?.dat"_s));
    EXPECT_FALSE(XDos::HasWildcards(u"/data/pupil.dat"_s));
    EXPECT_TRUE(XDos::IsFile(dir.path() + u"/lx.ini"_s));
    EXPECT_FALSE(XDos::IsFile(dir.path()));
    EXPECT_FALSE(XDos::IsFile(dir.path() + u"/weg.ini"_s));
    EXPECT_TRUE(XDos::IsDirectory(dir.path()));
    EXPECT_FALSE(XDos::IsDirectory(dir.path() + u"/lx.ini"_s));
    EXPECT_FALSE(XDos::IsDirectory(dir.path() + u"/weg"_s));
}

// A small folder tree: tekst/ with two files and sub/ with one file and sub/diep/ with one.
class FindFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = m_dir.path() + u"/tekst"_s;
        writeFile(m_root + u"/jan.rtf"_s, "a");
        writeFile(m_root + u"/piet.txt"_s, "b");
        writeFile(m_root + u"/sub/els.rtf"_s, "c");
        writeFile(m_root + u"/sub/diep/kim.rtf"_s, "d");
    }
    QTemporaryDir m_dir;
    QString m_root;
};

// Without an include test the listing does not recurse, yet it includes the . and .. entries and
// the sub folder.
TEST_F(FindFilesTest, WithoutIncludeTestEveryEntryAndDotsAreListed)
{
    QStringList list;
    XDos::FindFiles(m_root, list, false, nullptr);
    const QString p = m_root + u'/';
    EXPECT_EQ(sorted(list), sorted({p + u"."_s, p + u".."_s, p + u"jan.rtf"_s, p + u"piet.txt"_s, p + u"sub"_s}));
}

TEST_F(FindFilesTest, RecursiveWithIncludeTestAndStop)
{
    QStringList list;
    // The callback is used in two passes. With isFilePass false it decides whether a folder is
    // entered; with isFilePass true it decides whether the entry is listed.
    const XDos::TIncludeItemFunc onlyRtf = [](const QFileInfo &entry, bool isFilePass, bool &) {
        return isFilePass ? entry.isFile() && entry.suffix() == u"rtf"_s : true;
    };
    XDos::FindFiles(m_root, list, true, onlyRtf);
    EXPECT_EQ(sorted(list), sorted({m_root + u"/jan.rtf"_s, m_root + u"/sub/els.rtf"_s, m_root + u"/sub/diep/kim.rtf"_s}));

    QStringList notDeep;
    // Refusing the folder named diep in the folder pass keeps its file out, while files above it
    // are still found.
    XDos::FindFiles(m_root, notDeep, true, [](const QFileInfo &entry, bool isFilePass, bool &) {
        return isFilePass ? entry.isFile() : entry.fileName() != u"diep"_s;
    });
    EXPECT_FALSE(notDeep.contains(m_root + u"/sub/diep/kim.rtf"_s));
    EXPECT_TRUE(notDeep.contains(m_root + u"/sub/els.rtf"_s));

    QStringList stopped;
    // Setting stop keeps the entry that set it and lists nothing after it.
    XDos::FindFiles(m_root, stopped, true, [](const QFileInfo &entry, bool, bool &stop) {
        stop = entry.fileName() == u"jan.rtf"_s;
        return entry.isFile();
    });
    EXPECT_EQ(stopped, QStringList{m_root + u"/jan.rtf"_s});
}

TEST_F(FindFilesTest, MissingStartFolderIsADutchError)
{
    // The list keeps its earlier contents when the start folder is missing.
    QStringList list{u"blijft"_s};
    try {
        XDos::FindFiles(m_root + u"/weg"_s, list, true, nullptr);
        FAIL() << "no error";
    } catch (const lx::ui::UserError &e) {
        EXPECT_EQ(e.message(), u"Ik kan de startdirectory niet vinden"_s);
    }
    EXPECT_EQ(list, QStringList{u"blijft"_s});
}

TEST_F(FindFilesTest, PathFormListsMatchesOfOneFolder)
{
    QStringList all;
    // The two-argument form lists one folder without recursing and without . and .., and appends
    // to the list rather than clearing it.
    XDos::FindFiles(m_root, all);
    EXPECT_EQ(sorted(all), sorted({m_root + u"/jan.rtf"_s, m_root + u"/piet.txt"_s, m_root + u"/sub"_s}));

    QStringList rtf{u"eerder"_s};
    // Patterns match without regard to case, so *.RTF finds jan.rtf.
    XDos::FindFiles(m_root + u"/*.RTF"_s, rtf);
    EXPECT_EQ(rtf, (QStringList{u"eerder"_s, m_root + u"/jan.rtf"_s}));

    QStringList everything;
    // *.* also matches the folder sub although its name has no dot, so all three entries count.
    XDos::FindFiles(m_root + u"/*.*"_s, everything);
    EXPECT_EQ(everything.size(), 3);

    QStringList none;
    XDos::FindFiles(m_root + u"/*.doc"_s, none);
    EXPECT_TRUE(none.isEmpty());

    try {
        XDos::FindFiles(m_root + u"/weg/*.rtf"_s, none);
        FAIL() << "no error";
    } catch (const lx::ui::UserError &e) {
        // In this form the message names the missing folder in quotes.
        EXPECT_EQ(e.message(), u"Ik kan de startdirectory \"%1/weg\" niet vinden"_s.arg(m_root));
    }
}

TEST(DeleteFiles, DeletesMatchingFilesOnly)
{
    QTemporaryDir dir;
    const QString data = dir.path() + u"/data"_s;
    writeFile(data + u"/pupils.bak"_s, "x");
    writeFile(data + u"/results.BAK"_s, "x");
    writeFile(data + u"/.verborgen.bak"_s, "x");
    writeFile(data + u"/pupils.dat"_s, "x");
    // A folder whose name fits the pattern is not deleted.
    QDir().mkpath(data + u"/map.bak"_s);

    EXPECT_TRUE(XDos::DeleteFiles(data + u"/*.bak"_s));
    EXPECT_FALSE(QFile::exists(data + u"/pupils.bak"_s));
    EXPECT_FALSE(QFile::exists(data + u"/results.BAK"_s));
    // The file whose name starts with a dot is not matched by the pattern, so it survives.
    EXPECT_TRUE(QFile::exists(data + u"/.verborgen.bak"_s));
    EXPECT_TRUE(QFile::exists(data + u"/pupils.dat"_s));
    EXPECT_TRUE(QFileInfo(data + u"/map.bak"_s).isDir());

    // Returns false when the pattern matched no file.
    EXPECT_FALSE(XDos::DeleteFiles(data + u"/*.old"_s)) << "nothing matched";
}
