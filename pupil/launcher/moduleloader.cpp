#include "pupil/launcher/moduleloader.h"

#include "foundation/helpers/modulestart.h"
#include "platform/desktop/launch.h"

#include <QLibrary>

#include <exception>

using namespace Qt::StringLiterals;

namespace lx::pupil {

QString ModulePath(const QString &mainDir, int exercisePageNo)
{
    switch (exercisePageNo) {
    case 7:
    case 9:
    case 12:
    case 14:
        return mainDir + u"/praxmod_7.so"_s;
    default:
        return mainDir + u"/praxmod_"_s + QString::number(exercisePageNo) + u".so"_s;
    }
}

ModuleTurn RunExerciseModule(const QString &modulePath, std::int32_t pupilNo)
{
    ModuleTurn turn;
    // A loaded module stays loaded for the life of the process: Qt keeps pointers into a library
    // that registered a meta-type, so unloading it crashes the next turn. Loading it again only
    // takes another reference to the same library.
    QLibrary module(modulePath);
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (!module.load()) {
        turn.outcome = ModuleTurn::Outcome::LoadFailed;
        turn.message = u"DLL fout: de oefening kan niet beginnen, want %1. Waarschuw de meester of juf."_s.arg(
            lx::desktop::libraryLoadFault(modulePath));
        return turn;
    }
    using MakeFormFn = void (*)(std::int32_t);
    const auto makeForm = reinterpret_cast<MakeFormFn>(module.resolve("MakeForm"));
    if (!makeForm) {
        turn.outcome = ModuleTurn::Outcome::NoEntry;
        turn.message = u"DLL fout: "_s + modulePath + u" heeft geen MakeForm."_s;
        return turn;
    }
    ModuleStart::Clear();
    try {
        makeForm(pupilNo);
        if (ModuleStart::Failed())
            turn.outcome = ModuleTurn::Outcome::NotStarted;
    } catch (const std::exception &e) {
        turn.outcome = ModuleTurn::Outcome::Raised;
        turn.message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        turn.outcome = ModuleTurn::Outcome::Raised;
        turn.message = u"Onbekende fout in de oefening."_s;
    }
    return turn;
}

} // namespace lx::pupil
