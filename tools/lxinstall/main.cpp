#include "tools/lxinstall/demoschool.h"
#include "tools/lxinstall/installer.h"

#include <QCoreApplication>

// Added installation steps are registered here, one call each (lx::install::AddStep), before
// the command line runs.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    lx::install::AddDemoStep();
    return lx::install::RunCommandLine(app.arguments());
}
