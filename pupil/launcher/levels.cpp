#include "pupil/launcher/levels.h"

#include "foundation/language/xstringlist.h"
#include "foundation/settings/settings.h"

using namespace Qt::StringLiterals;

namespace lx::pupil {

int FindNextLevel(const QString &exerciseList, int currentExerciseNo)
{
    TXStringList levels(HeaderEList);
    levels.SetText(exerciseList);
    const QString current = QString::number(currentExerciseNo);
    int row = -1;
    for (int i = 0; i < levels.RecordCount(); ++i) {
        levels.RP = i;
        if (levels.GetValueAsString(u"ExerciseNo"_s).compare(current, Qt::CaseInsensitive) == 0) {
            row = i;
            break;
        }
    }
    if (row < 0)
        return -1;
    for (int i = row + 1; i < levels.RecordCount(); ++i) {
        levels.RP = i;
        if (levels.GetValueAsInteger(u"Tag"_s) > 0 || levels.GetValueAsInteger(u"Selected"_s) == 0)
            continue;
        return levels.GetValueAsInteger(u"ExerciseNo"_s);
    }
    return -1;
}

} // namespace lx::pupil
