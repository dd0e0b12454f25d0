#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    temp.remove();
    // The verdict is in: the process ends without the libraries' own teardown. A test that played
    // sound leaves GStreamer's PulseAudio client behind, and its teardown at exit now and then
    // aborts on an assertion in libpulse (mainloop.c, io_events_please_scan), failing a test that
    // passed.
    std::fflush(nullptr);
    std::_Exit(result);
}
