#include "utilities/assistant/lxassistem.h"

#include "foundation/settings/startup.h"
#include "platform/ui/application.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// The database assistant: "lxassistent" waits for Start; "lxassistent stil" works at once and ends.
int main(int argc, char **argv)
{
    // "stil" runs from a scheduled task, often without a desktop, or with a DISPLAY inherited
    // from a session that is gone: it shows nothing anyone must answer, so it never uses a screen.
    const bool quiet = argc > 1 && std::strcmp(argv[1], "stil") == 0;
    if (quiet)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
