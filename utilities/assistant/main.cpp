#include "utilities/assistant/lxassistem.h"

#include "foundation/settings/startup.h"
#include "platform/ui/application.h"

#include <memory>

// The database assistant: "lxassistent" waits for Start; "lxassistent stil" works at once and ends.
int main(int argc, char **argv)
{
    lx::ui::Application app(argc, argv);
    std::unique_ptr<TLXAssistemForm> form;
    if (!Startup::Run([&form] { form = std::make_unique<TLXAssistemForm>(QApplication::arguments().mid(1)); }))
        return Startup::NotStarted;
    form->show();
    int result = app.exec();
    if (form->ExitCode() != 0)
        result = form->ExitCode();
    form.reset();
    return result;
}
