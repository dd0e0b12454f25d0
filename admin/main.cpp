/*
 * Entry point of the teacher program. It sets the application names, and ends at once when another
 * instance already holds the single-instance claim. Otherwise Startup::Run reads the settings and
 * phoneme strings and builds the main form. A restore request from a later start brings this
 * form's window to the front.
 */
#include "admin/start/mainformlxnet.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/startup.h"
#include "platform/desktop/instance.h"
#include "platform/ui/application.h"

#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    lx::ui::Application app(argc, argv);
    QApplication::setApplicationName(lx::admin::kTeacherTitle);
    QApplication::setApplicationDisplayName(lx::admin::kTeacherTitle);

    // One teacher program per desktop: a second start brings the first to the front and ends.
    lx::desktop::SingleInstance instance(u"LXNetCopy"_s);
    // A second start returns 0 without building a form; claiming first keeps it from reading
    // settings at all.
    if (!instance.claim())
        return 0;
    lx::desktop::WindowBeacon beacon(lx::admin::kTeacherTitle);

    std::unique_ptr<lx::admin::TMainFormLXNET> form;
    // When Run returns false, the process exits with Startup::NotStarted and no form is shown.
    if (!Startup::Run([&form] {
            Misc::ReadSettings(XDos::MainDir());
            Fonems::ReadFonemStrings(XDos::MainDir());
            form = std::make_unique<lx::admin::TMainFormLXNET>();
        }))
        return Startup::NotStarted;
    // The form is the receiver, so the connection ends when the form is destroyed.
    QObject::connect(&instance, &lx::desktop::SingleInstance::restoreRequested, form.get(),
                     [window = form.get()] { lx::desktop::restoreWindow(window); });
    form->show();
    return app.exec();
}
