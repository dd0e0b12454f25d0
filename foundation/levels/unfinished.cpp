/*
 * Decides which exercises of a folder cannot run yet: an item still carrying the name new
 * exercises get, or one with exercise page number 0. UnfinishedExercises reads the folder's rows
 * on a read-only cursor of its own and collects those items' ExerciseNo values, the set
 * LevelList::SetUnfinished takes.
 */
#include "foundation/levels/unfinished.h"

#include "foundation/levels/levellist.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"

using namespace Qt::StringLiterals;

namespace lx::levels {

QString NewExerciseName()
{
    return u"Nieuwe oefening"_s;
}

bool IsUnfinishedExercise(const QString &name, int exercisePageNo)
{
    // Either condition alone is enough.
    return name == NewExerciseName() || exercisePageNo == 0;
}

QSet<int> UnfinishedExercises(int exerciseMapNo)
{
    lx::db::TTable exercises(Aliases::Product, u"Exer"_s);
    exercises.SetReadOnly(true);
    exercises.SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    exercises.Open();
    exercises.SetRange({exerciseMapNo}, {exerciseMapNo});
    QSet<int> unfinished;
    for (exercises.First(); !exercises.Eof(); exercises.Next()) {
        // Headings never enter the set, even with page number 0.
        if (exercises.FieldByName(u"Tag"_s).AsInteger() == ltItem
            && IsUnfinishedExercise(exercises.FieldByName(u"Name"_s).AsString(),
                                    exercises.FieldByName(u"ExercisePageNo"_s).AsInteger()))
            unfinished.insert(exercises.FieldByName(u"ExerciseNo"_s).AsInteger());
    }
    return unfinished;
}

QString UnfinishedExerciseMessage(const QString &name)
{
    return u"De oefening \"%1\" is nog niet af: kies er in Oefeningen samenstellen een woordenlijst "
           u"en een oefenscherm bij, of kies een andere oefening."_s
        .arg(name);
}

} // namespace lx::levels
