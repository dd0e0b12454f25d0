#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/startup.h"
#include "platform/db/dberror.h"
#include "platform/desktop/instance.h"
#include "platform/ui/application.h"
#include "pupil/launcher/topract.h"

#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    lx::ui::Application app(argc, argv);
    QApplication::setApplicationName(u"Lexvane leerling"_s);
    QApplication::setApplicationDisplayName(u"Lexvane leerling"_s);
    // The exercises run in this process: what the server's failures say is meant for a pupil.
    lx::db::SetAudience(lx::db::Audience::Pupils);

    // One launcher per desktop: a second start brings the first to the front and ends.
    lx::desktop::SingleInstance instance(u"LXNETPupilCopy"_s);
    if (!instance.claim())
        return 0;
    lx::desktop::WindowBeacon beacon(u"Lexvane leerling"_s);

    std::unique_ptr<lx::pupil::TMainFormLXNETPupil> form;
    if (!Startup::Run([&form] {
            Misc::ReadSettings(XDos::MainDir());
            Fonems::ReadFonemStrings(XDos::MainDir());
            form = std::make_unique<lx::pupil::TMainFormLXNETPupil>();
        }))
        return Startup::NotStarted;
    QObject::connect(&instance, &lx::desktop::SingleInstance::restoreRequested, form.get(),
                     [window = form.get()] { lx::desktop::restoreWindow(window); });
    form->show();
    return app.exec();
}
