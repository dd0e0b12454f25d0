#include "exercises/praxmod_7/dllpraxmod_7.h"
#include "exercises/support/makeform.h"

#include <cstdint>

// The one entry of the module: the launcher calls it with the pupil's number for every exercise
// of pages 7, 9, 12 and 14.
extern "C" __attribute__((visibility("default"))) void MakeForm(std::int32_t pupilNo)
{
    lx::exercise::RunModule([pupilNo] {
        lx::exercise::TExercise_7Form form;
        form.resize(1024, 768);
        form.SetPupilNo(pupilNo);
        form.SetExercisePage();
        lx::exercise::RunFormModally(form);
    });
}
