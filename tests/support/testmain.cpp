#include "tests/support/demoschool.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The tests this process ran, by name, for a fault found at its end.
std::string TestsRun()
{
    std::string names;
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo &test = *suite.GetTestInfo(j);
            if (test.should_run())
                names += std::string(names.empty() ? "" : ", ") + suite.name() + '.' + test.name();
        }
    }
    return names;
}

// The programs' settings (~/.config) and the desktop's runtime folder (their single-copy locks,
// window titles) are the process's own: tests run side by side, and a program one test starts
// must not count as running for another. The sound server stays the one the run started.
void UseOwnDesktopFolders(const QString &temp)
{
    const QString runtime = temp + QStringLiteral("/run");
    const QString shared = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!qEnvironmentVariableIsSet("PULSE_SERVER") && !shared.isEmpty()
        && QFileInfo::exists(shared + QStringLiteral("/pulse/native")))
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(shared + QStringLiteral("/pulse/native")));
    if (QDir().mkpath(runtime) && QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    if (QDir().mkpath(temp + QStringLiteral("/config")))
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(temp + QStringLiteral("/config")));
}

} // namespace

// Every test binary gets a QApplication on the offscreen platform, so widgets can be built and
// painted without a display; ctest's test discovery also runs this main.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // One temporary folder per test process, holding every temporary file and folder the test and
    // the programs it starts make (the programs' own private folder too), removed below: the
    // process ends without static destructors, which would otherwise remove them.
    QTemporaryDir temp(QDir::tempPath() + u'/' + QFileInfo(QString::fromLocal8Bit(argv[0])).fileName()
                       + QStringLiteral("-XXXXXX"));
    if (temp.isValid()) {
        // Others may pass through, as through /tmp: a test's own database server runs as its own user.
        QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               | QFile::ExeGroup | QFile::ExeOther);
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        UseOwnDesktopFolders(temp.path());
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    int result = RUN_ALL_TESTS();
    // Every test starts from the same demo school: one that changed it fails, named.
    if (const std::string changes = lx::test::DemoSchoolChanges(); !changes.empty()) {
        std::fprintf(stderr, "FAILED: %s\n%s", TestsRun().c_str(), changes.c_str());
        result = 1;
    }
    temp.remove();
    // The verdict is in: the process ends without the libraries' own teardown. A test that played
    // sound leaves GStreamer's PulseAudio client behind, and its teardown at exit now and then
    // aborts on an assertion in libpulse (mainloop.c, io_events_please_scan), failing a test that
    // passed.
    std::fflush(nullptr);
    std::_Exit(result);
}
