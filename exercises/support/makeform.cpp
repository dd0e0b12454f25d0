#include "exercises/support/makeform.h"

#include "foundation/helpers/modulestart.h"
#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/settings.h"
#include "exercises/support/modulesession.h"
#include "platform/db/database.h"
#include "platform/ui/application.h"

#include <QDialog>
#include <QFileInfo>

#include <dlfcn.h>

namespace lx::exercise {

QString ModuleFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ModuleFolder), &info) == 0 || !info.dli_fname)
        return XDos::MainDir();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

namespace {

bool formRuns = false;

} // namespace

void RunFormModally(QDialog &form)
{
    formRuns = true;
    form.exec();
}

void RunModule(const std::function<void()> &runForm)
{
    formRuns = false;
    try {
        XDos::SetMainDir(ModuleFolder());
        Misc::ReadSettings(XDos::MainDir());
        Fonems::ReadFonemStrings(XDos::MainDir());
        runForm();
    } catch (...) {
        if (!formRuns)
            ModuleStart::MarkFailed();
        lx::ui::showException(std::current_exception());
    }
    // The module stays loaded between turns; its tables close with the turn, its server
    // connections stay for the next one (they close with the program).
    ModuleSession().CloseTables();
}

} // namespace lx::exercise
