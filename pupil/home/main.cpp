#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "platform/base/random.h"
#include "platform/ui/application.h"
#include "pupil/home/mainform.h"

using namespace Qt::StringLiterals;

// lxhome runs from the homework stick's folder on a home computer: no database, no network, no
// single-copy guard; its own folder holds every file it reads and writes.
int main(int argc, char **argv)
{
    lx::ui::Application app(argc, argv);
    QApplication::setApplicationName(u"Lexvane huiswerk usb-stick"_s);
    lx::Random::reseedFromClock();
    Fonems::ReadFonemStrings(XDos::MainDir());
    lx::home::TMainForm form;
    form.show();
    return app.exec();
}
