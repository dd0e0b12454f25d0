#pragma once

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <unistd.h>

namespace lx::test {

// Makes every file below root that has other names (the programs of a copied school) a file of
// its own. False, with the reason, on failure.
bool MakeProgramsOwn(const QString &root, QString *error);

namespace detail {

// lxinstall sets the rights of the programs it finds: a copied school's are made its own first.
inline void RunInstaller(const QString &root, const QStringList &options)
{
    QString error;
    ASSERT_TRUE(MakeProgramsOwn(root, &error)) << error.toStdString();
    QProcess install;
    install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), options + QStringList{QStringLiteral("--demo"), root});
    ASSERT_TRUE(install.waitForFinished(240000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
}

// Copies an installation file by file, each a file of its own (a clone where the file system has
// them), but for the programs and modules: where the file system cannot clone they are hard links,
// as copying them for every test would take longer than most tests. Programs keep their times, as
// lxinstall compares them with the built ones. False, with the reason, on failure.
bool CopyInstallation(const QString &from, const QString &to, QString *error);

// Copies the demo school this build's lxinstall made today into root, making it first when there
// is none. Empty when all went well; a fault otherwise, also when the school was found changed
// since it was made (it is then made anew, and root still gets a sound copy).
QString CopyDemoSchool(const QString &root);

} // namespace detail

// Fills root with a fresh installation and the demo school, as `lxinstall --demo` does for a
// newcomer. Use inside ASSERT_NO_FATAL_FAILURE.
// More options (such as "--remote") go before the folder. Without options the school is a copy
// of one made by this build's lxinstall today: every suite of the run installs one, and speaking
// the words each time would take most of the run. Tests change their copy only: a test that
// changes the rights, owner or content of its programs first makes them its own
// (MakeProgramsOwn), as RunInstaller does. The run fails, naming the test, when the school
// differs at the end of a test process from what it was when made.
inline void InstallDemoSchool(const QString &root, const QStringList &options = {})
{
    if (!options.isEmpty()) {
        ASSERT_NO_FATAL_FAILURE(detail::RunInstaller(root, options));
        return;
    }
    const QString fault = detail::CopyDemoSchool(root);
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
}

// What changed in the demo school this process copied from since it was made, in lines; empty
// when nothing did or the process copied none. The test main fails the process on it.
std::string DemoSchoolChanges();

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
