#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Every test binary gets a QApplication on the offscreen platform, so widgets can be built and
// painted without a display; ctest's test discovery also runs this main.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // The verdict is in: the process ends without the libraries' own teardown. A test that played
    // sound leaves GStreamer's PulseAudio client behind, and its teardown at exit now and then
    // aborts on an assertion in libpulse (mainloop.c, io_events_please_scan), failing a test that
    // passed.
    std::fflush(nullptr);
    std::_Exit(result);
}
