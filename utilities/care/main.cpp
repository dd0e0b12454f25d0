#include "utilities/care/halvetform.h"

#include "platform/ui/application.h"

// The care overview. The teacher program that starts it passes its own path; the overview
// finds every product from its own folder.
int main(int argc, char **argv)
{
    lx::ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("halvet"));
    int result = 0;
    {
        THalvetForm form;
        form.show();
        result = app.exec();
    }
    return result;
}
