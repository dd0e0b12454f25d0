#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lx::db {
class TSession;
}

// Demo exercises that were renamed after schools got them. They come in deliveries: lx.ini
// ([demo] "names") keeps the last delivery the school got, so a later run of lxinstall renames
// only once. An exercise is renamed only where it still bears the demo's own name on the demo's
// screen; one the school renamed keeps its name. The school's turns of the exercise, the pupils'
// level lists and the folder's level-list template follow, so old turns stay with the exercise.
namespace lx::install {

struct TDemoRename
{
    int delivery = 0;
    int page = 0;   // the exercise screen (ExercisePageNo)
    QString from;
    QString to;
};

// The rows of exercises/renamed.txt: "# n text" starts delivery n, "page|old name|new name" a row.
QList<TDemoRename> DemoRenames();

// Renames what the school in productDir has not yet got renamed; a new school has the new
// names already and only notes the last delivery.
void RenameDemoExercises(lx::db::TSession &session, const QString &productDir, bool newSchool, QStringList &report);

} // namespace lx::install
