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

} // namespace lx::levels
