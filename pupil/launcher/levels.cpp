/*
 * Builds a level list from the pupil's exercise-list text, marks the unfinished exercises and asks
 * it for the next level.
 */
#include "pupil/launcher/levels.h"

#include "foundation/levels/levellist.h"

namespace lx::pupil {

int FindNextLevel(const QString &exerciseList, int currentExerciseNo, const QSet<int> &unfinished)
{
    lx::levels::LevelList levels(exerciseList);
    levels.SetUnfinished(unfinished);
    return levels.FindNextLevel(currentExerciseNo);
}

} // namespace lx::pupil
