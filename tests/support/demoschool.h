#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace lx::test {

// Fills root with a fresh installation and the demo school, as `lxinstall --demo` does for a
// newcomer. Use inside ASSERT_NO_FATAL_FAILURE.
// More options (such as "--remote") go before the folder.
inline void InstallDemoSchool(const QString &root, const QStringList &options = {})
{
    QProcess install;
    install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), options + QStringList{QStringLiteral("--demo"), root});
    ASSERT_TRUE(install.waitForFinished(240000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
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
