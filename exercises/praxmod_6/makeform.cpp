#include "exercises/praxmod_6/dllpraxmod_6.h"
#include "exercises/support/makeform.h"

#include <cstdint>

// The one entry of the module: the launcher calls it with the pupil's number.
extern "C" __attribute__((visibility("default"))) void MakeForm(std::int32_t pupilNo)
{
    lx::exercise::RunModuleForm<lx::exercise::TExercise_6Form>(pupilNo);
}
