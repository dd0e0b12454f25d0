#include "pupil/launcher/levels.h"

#include "foundation/levels/levellist.h"

namespace lx::pupil {

int FindNextLevel(const QString &exerciseList, int currentExerciseNo)
{
    return lx::levels::LevelList(exerciseList).FindNextLevel(currentExerciseNo);
}

} // namespace lx::pupil
