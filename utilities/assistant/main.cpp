#include "utilities/assistant/lxassistem.h"

#include "platform/ui/application.h"

// The database assistant: "lxassistent" waits for Start; "lxassistent stil" works at once and ends.
int main(int argc, char **argv)
{
    lx::ui::Application app(argc, argv);
    int result = 0;
    {
        TLXAssistemForm form(QApplication::arguments().mid(1));
        form.show();
        result = app.exec();
        if (form.ExitCode() != 0)
            result = form.ExitCode();
    }
    return result;
}
