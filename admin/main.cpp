#include "admin/start/mainformlxnet.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/settings.h"
#include "platform/desktop/instance.h"
#include "platform/ui/application.h"

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    lx::ui::Application app(argc, argv);
    QApplication::setApplicationName(lx::admin::kTeacherTitle);
    QApplication::setApplicationDisplayName(lx::admin::kTeacherTitle);

    // One teacher program per desktop: a second start brings the first to the front and ends.
    lx::desktop::SingleInstance instance(u"LXNetCopy"_s);
    if (!instance.claim())
        return 0;
    lx::desktop::WindowBeacon beacon(lx::admin::kTeacherTitle);

    Misc::ReadSettings(XDos::MainDir());
    Fonems::ReadFonemStrings(XDos::MainDir());
    lx::admin::TMainFormLXNET form;
    QObject::connect(&instance, &lx::desktop::SingleInstance::restoreRequested, &form,
                     [&form] { lx::desktop::restoreWindow(&form); });
    form.show();
    return app.exec();
}
