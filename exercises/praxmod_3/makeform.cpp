#include "exercises/praxmod_3/dllpraxmod_3.h"
#include "exercises/support/makeform.h"

#include <cstdint>

// The one entry of the module: the launcher calls it with the pupil's number.
extern "C" __attribute__((visibility("default"))) void MakeForm(std::int32_t pupilNo)
{
    lx::exercise::RunModuleForm<lx::exercise::TExercise_3Form>(pupilNo);
}
