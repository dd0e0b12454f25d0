#include "utilities/care/halvetform.h"

#include "foundation/settings/startup.h"
#include "platform/ui/application.h"

#include <memory>

// The care overview. The teacher program that starts it passes its own path; the overview
// finds every product from its own folder.
int main(int argc, char **argv)
{
    lx::ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("halvet"));
    std::unique_ptr<THalvetForm> form;
    if (!Startup::Run([&form] { form = std::make_unique<THalvetForm>(); }))
        return Startup::NotStarted;
    form->show();
    const int result = app.exec();
    form.reset();
    return result;
}
