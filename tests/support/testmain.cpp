#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test binary gets a QApplication on the offscreen platform, so widgets can be built and
// painted without a display; ctest's test discovery also runs this main.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
