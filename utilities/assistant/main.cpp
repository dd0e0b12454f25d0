#include "utilities/assistant/lxassistem.h"

#include "platform/ui/application.h"

// The database assistant: "lxassistent" waits for Start; "lxassistent stil" works at once and ends.
int main(int argc, char **argv)
{
    lx::ui::Application app(argc, argv);
    TLXAssistemForm form(QApplication::arguments().mid(1));
    form.show();
    const int result = app.exec();
    return form.ExitCode() != 0 ? form.ExitCode() : result;
}
