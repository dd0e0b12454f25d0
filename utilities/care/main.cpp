#include "utilities/care/halvetform.h"

#include "platform/db/database.h"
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
    // The connections go while Qt's database layer is still there.
    lx::db::TSession::Default().SetActive(false);
    return result;
}
