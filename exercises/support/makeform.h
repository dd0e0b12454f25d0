#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>

class QDialog;

namespace lx::exercise {

// What every module does when the launcher calls MakeForm: settle its own start-up (program
// folder, settings, letter lists), run the form and make sure no exception leaves the module.
// An error before the form runs tells the launcher that the exercise never began.
void RunModule(const std::function<void()> &runForm);
// Runs the exercise form, modally: from here on the exercise has begun.
void RunFormModally(QDialog &form);

// The folder of the module file itself: the launcher's folder, as the modules lie beside it.
QString ModuleFolder();

template <typename Form>
void RunModuleForm(std::int32_t pupilNo)
{
    RunModule([pupilNo] {
        Form form;
        form.resize(1024, 768);
        form.SetPupilNo(pupilNo);
        RunFormModally(form);
    });
}

} // namespace lx::exercise
