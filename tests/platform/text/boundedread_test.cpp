/*
 * Tests lx::readFileBounded. It reads a whole file into a byte array only when the path is a
 * regular file no larger than the byte limit; otherwise it returns false with a message and leaves
 * the output untouched. The cp1252 line reader and IniFile are checked to keep to the same limit
 * and the same refusal of non-regular files.
 */
#include "platform/text/boundedread.h"
#include "platform/text/cp1252.h"
#include "platform/text/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

class BoundedRead : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // A failed write only registers as a nonfatal expectation; the path is returned either way.
    QString put(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QTemporaryDir m_dir;
};

TEST_F(BoundedRead, AFileUpToItsLimitIsReadWholeAndOneByteMoreIsRefused)
{
    QByteArray bytes;
    QString error;
    // The limit is inclusive, so exactly 100000 bytes is read.
    EXPECT_TRUE(lx::readFileBounded(put(u"vol.txt"_s, QByteArray(100000, 'a')), 100000, bytes, &error));
    EXPECT_EQ(bytes.size(), 100000);
    bytes = "blijft";
    EXPECT_FALSE(lx::readFileBounded(put(u"te.txt"_s, QByteArray(100001, 'a')), 100000, bytes, &error));
    // On refusal the output keeps its earlier contents.
    EXPECT_EQ(bytes, QByteArray("blijft"));
    // The message gives the limit in kB, rounded down: 100000 / 1024 is 97.66, shown as 97.
    EXPECT_TRUE(error.startsWith(u"Het bestand \""_s) && error.contains(u"te groot (meer dan 97 kB)"_s))
        << error.toStdString();
}

// Nothing that never ends, or never starts, is read: a device, a pipe without writer, a folder.
TEST_F(BoundedRead, DevicesPipesAndFoldersAreNoFileToRead)
{
    const QString pipe = m_dir.filePath(u"pijp"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A link to /dev/zero with a .txt name, so the check must look at what the link points to.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, m_dir.filePath(u"nul.txt"_s)));
    // /dev/zero never ends, opening a fifo without a writer would block, and a folder is not a
    // file.
    for (const QString &path : {u"/dev/zero"_s, m_dir.filePath(u"nul.txt"_s), pipe, m_dir.path()}) {
        QByteArray bytes;
        QString error;
        EXPECT_FALSE(lx::readFileBounded(path, lx::MaxTextFileBytes, bytes, &error)) << path.toStdString();
        EXPECT_TRUE(error.contains(u"geen gewoon bestand"_s)) << error.toStdString();
    }
}

TEST_F(BoundedRead, TextAndIniReadersKeepToTheLimit)
{
    const QString big = put(u"groot.txt"_s, QByteArray(2000, 'x'));
    QStringList lines{u"blijft"_s};
    QString error;
    EXPECT_FALSE(lx::cp1252::readLines(big, lines, 1000, &error));
    EXPECT_EQ(lines, QStringList{u"blijft"_s});
    EXPECT_TRUE(error.contains(u"te groot"_s));
    // The same file under a limit equal to its size is accepted.
    EXPECT_TRUE(lx::cp1252::readLines(big, lines, 2000));

    // An ini file that cannot be read is not written over with only the keys this program knew.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, m_dir.filePath(u"mail.ini"_s)));
    // Loaded through a link to /dev/zero, so loading fails and loadError is set.
    lx::IniFile ini(m_dir.filePath(u"mail.ini"_s));
    EXPECT_FALSE(ini.loadError().isEmpty());
    ini.writeString(u"SetUp"_s, u"Host"_s, u"smtp.school.nl"_s);
    // Saving after a failed load is refused, and the link is still a link afterwards, not replaced
    // by a file.
    EXPECT_FALSE(ini.save(&error));
    EXPECT_TRUE(QFileInfo(m_dir.filePath(u"mail.ini"_s)).isSymLink());
}

} // namespace
