#pragma once

#include <QSet>
#include <QString>

// Exercises that cannot run for a pupil yet. An item is stored without its word list and screen
// while it is still named "Nieuwe oefening", and an imported one may lack its screen: no module
// belongs to it. Such an exercise is never a level of a pupil: it cannot be ticked or chosen as
// the start level, and the launcher passes over one that a list holds from before.
namespace lx::levels {

// The name an exercise starts with until the teacher names it.
QString NewExerciseName();

bool IsUnfinishedExercise(const QString &name, int exercisePageNo);

// The unfinished items of an exercise folder, by ExerciseNo, read on a cursor of its own in the
// program's session.
QSet<int> UnfinishedExercises(int exerciseMapNo);

// The message of the teacher's forms when such an exercise is ticked or chosen.
QString UnfinishedExerciseMessage(const QString &name);

// The level a pupil practises now: his current exercise of the folder, or, when that one is
// unfinished, the next level of his list that can run, as the launcher passes over it. -1 when
// none is left. A current exercise the folder lacks is given back as it is. Reads Exer.
int PractisedLevel(int exerciseMapNo, int exerciseNo, const QString &exerciseList);

} // namespace lx::levels
