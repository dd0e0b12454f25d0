#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace lx::test {

// Fills root with a fresh installation and the demo school, as `lxinstall --demo` does for a
// newcomer. Use inside ASSERT_NO_FATAL_FAILURE.
inline void InstallDemoSchool(const QString &root)
{
    QProcess install;
    install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), {QStringLiteral("--demo"), root});
    ASSERT_TRUE(install.waitForFinished(240000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
}

} // namespace lx::test
