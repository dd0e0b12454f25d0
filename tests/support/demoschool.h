#pragma once

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace lx::test {

namespace detail {

inline void RunInstaller(const QString &root, const QStringList &options)
{
    QProcess install;
    install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), options + QStringList{QStringLiteral("--demo"), root});
    ASSERT_TRUE(install.waitForFinished(240000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
}

// Copies an installation: programs and modules become hard links (tests run, rename or remove
// them; a test that puts a stand-in in their place removes them first), every other file a copy
// of its own.
inline bool CopyInstallation(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + source.mid(from.size());
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
            continue;
        }
        const bool program = info.isExecutable() || info.suffix() == QStringLiteral("so");
        if (program && ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
            continue;
        if (!QFile::copy(source, target) || !QFile::setPermissions(target, info.permissions()))
            return false;
    }
    return true;
}

} // namespace detail

// Fills root with a fresh installation and the demo school, as `lxinstall --demo` does for a
// newcomer. Use inside ASSERT_NO_FATAL_FAILURE.
// More options (such as "--remote") go before the folder. Without options the school is a copy
// of one made by this build's lxinstall today: every suite of the run installs one, and speaking
// the words each time would take most of the run.
inline void InstallDemoSchool(const QString &root, const QStringList &options = {})
{
    if (!options.isEmpty()) {
        ASSERT_NO_FATAL_FAILURE(detail::RunInstaller(root, options));
        return;
    }
    const QFileInfo installer(QStringLiteral(LX_BIN_DIR "/lxinstall"));
    const QString cache = QStringLiteral(LX_BIN_DIR "/../demo-template");
    const QString key = QStringLiteral("%1-%2-%3")
                            .arg(installer.lastModified().toMSecsSinceEpoch())
                            .arg(installer.size())
                            .arg(QDate::currentDate().toString(Qt::ISODate));
    const QString made = cache + QLatin1Char('/') + key;
    QDir().mkpath(cache);
    QLockFile lock(cache + QStringLiteral("/.lock"));
    lock.setStaleLockTime(0);  // held while a school is made; a dead holder is still noticed
    ASSERT_TRUE(lock.tryLock(600000)) << "no demo school template: its lock stays taken";
    if (!QFileInfo::exists(made + QStringLiteral("/.complete"))) {
        for (const QString &old : QDir(cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(cache + QLatin1Char('/') + old).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(made));
        ASSERT_NO_FATAL_FAILURE(detail::RunInstaller(made, {}));
        QFile complete(made + QStringLiteral("/.complete"));
        ASSERT_TRUE(complete.open(QIODevice::WriteOnly));
    }
    lock.unlock();
    ASSERT_TRUE(detail::CopyInstallation(made, root)) << "the demo school could not be copied to " << root.toStdString();
    QFile::remove(root + QStringLiteral("/.complete"));
}

// A suite whose tests share one demo school, installed once before the first test and removed
// after the last.
class DemoSchoolTest : public ::testing::Test
{
public:
    // The product folder of the demo installation.
    static QString ProductDir() { return root()->path() + QStringLiteral("/lxnet3"); }

protected:
    static void SetUpTestSuite()
    {
        root() = std::make_unique<QTemporaryDir>();
        ASSERT_NO_FATAL_FAILURE(InstallDemoSchool(root()->path()));
    }
    static void TearDownTestSuite() { root().reset(); }

private:
    static std::unique_ptr<QTemporaryDir> &root()
    {
        static std::unique_ptr<QTemporaryDir> dir;
        return dir;
    }
};

} // namespace lx::test
