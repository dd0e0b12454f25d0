#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>

namespace lx::exercise {

// What every module does when the launcher calls MakeForm: settle its own start-up (program
// folder, settings, letter lists), run the form and make sure no exception leaves the module.
void RunModule(const std::function<void()> &runForm);

// The folder of the module file itself: the launcher's folder, as the modules lie beside it.
QString ModuleFolder();

template <typename Form>
void RunModuleForm(std::int32_t pupilNo)
{
    RunModule([pupilNo] {
        Form form;
        form.resize(1024, 768);
        form.SetPupilNo(pupilNo);
        form.exec();
    });
}

} // namespace lx::exercise
