// Starts as every program does (a real lx::ui::Application) under the file size limit the test
// gives it, then saves a file larger than that limit at the path it is given and prints the
// message of the failed save.
#include "platform/text/replacingfile.h"
#include "platform/ui/application.h"

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lx::ui::Application app(argc, argv);
    if (argc < 2)
        return 2;
    QString error;
    if (lx::replaceFile(QString::fromLocal8Bit(argv[1]), QByteArray(64 * 1024, 'x'), lx::FileRights::OwnerAndGroup,
                        &error))
        return 3;
    std::printf("%s\n", error.toUtf8().constData());
    return 0;
}
