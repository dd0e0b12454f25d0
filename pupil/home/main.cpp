#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/startup.h"
#include "platform/base/random.h"
#include "platform/ui/application.h"
#include "pupil/home/mainform.h"

#include <memory>

using namespace Qt::StringLiterals;

// lxhome runs from the homework stick's folder on a home computer: no database, no network, no
// single-copy guard; its own folder holds every file it reads and writes.
int main(int argc, char **argv)
{
    lx::ui::Application app(argc, argv);
    QApplication::setApplicationName(u"Lexvane huiswerk usb-stick"_s);
    lx::Random::reseedFromClock();
    std::unique_ptr<lx::home::TMainForm> form;
    if (!Startup::Run([&form] {
            Fonems::ReadFonemStrings(XDos::MainDir());
            form = std::make_unique<lx::home::TMainForm>();
        }))
        return Startup::NotStarted;
    form->show();
    return app.exec();
}
