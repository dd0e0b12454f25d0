#pragma once

#include <QSet>
#include <QString>

namespace lx::pupil {

// The exercise after the current one in a pupil's level list: the first later line that is an
// item (tag 0), selected and not one of the unfinished exercises, which have no module to run.
// -1 when the current exercise is not in the list or nothing is left; the list does not wrap.
int FindNextLevel(const QString &exerciseList, int currentExerciseNo, const QSet<int> &unfinished = {});

} // namespace lx::pupil
