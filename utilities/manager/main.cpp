#include "utilities/manager/maincdbzandor.h"

#include "foundation/helpers/xdos.h"
#include "foundation/settings/startup.h"
#include "platform/ui/application.h"

#include <memory>

using namespace Qt::StringLiterals;

// The central register manager. Several may run at once: the engine's row locks keep them apart.
int main(int argc, char **argv)
{
    lx::ui::Application app(argc, argv);
    QApplication::setApplicationName(u"Zandor Software Centrale Database"_s);
    QApplication::setApplicationDisplayName(u"Zandor Software Centrale Database"_s);
    std::unique_ptr<Zandor::TMainCDBZANDOR> form;
    if (!Startup::Run([&form] { form = std::make_unique<Zandor::TMainCDBZANDOR>(); }))
        return Startup::NotStarted;
    form->show();
    return app.exec();
}
