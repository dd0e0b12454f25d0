#pragma once

#include <QList>
#include <QString>

namespace lx::db {
class TTable;
}

// The rules behind the pupils' settings (PSettings), apart from the form that shows them: what
// goes with a pupil's results and typing lists, and what changes for several pupils at once.
namespace lx::admin::pupilsettings {

// The pupil's results (Results) and typing lists (TYPELIST): their count, and deleting them.
int CountResults(int pupilNo);
void DeleteResults(int pupilNo);
void DeleteTypingLists(int pupilNo);

// Puts the settings cursor in edit mode: a pupil without a row gets one appended. A row already
// being edited stays as it is.
void EditRow(lx::db::TTable &settings);

// Before a settings row is stored: a new current level (other than oldExerciseNo, when known)
// means the pupil works again and his typing lists start afresh.
void NewCurrentLevel(lx::db::TTable &settings, int oldExerciseNo);
// Whether the pupil has finished his list as the row will be stored: not when its current level
// is a new one, which NewCurrentLevel sets working again.
bool IsFinished(const lx::db::TTable &settings, int oldExerciseNo);

// Removes the pupil's settings row and his typing lists; a row not yet stored is only dropped.
void DeleteSettings(lx::db::TTable &settings, int pupilNo);

// The three permissions of the current row copied to the other pupils of a group: only pupils
// with settings change, only in those fields.
struct CopyOutcome {
    int pupilCount = 0; // the pupils of the group
    int notChanged = 0; // of which without settings
};
CopyOutcome CopyPermissions(const lx::db::TTable &settings, bool hasSettings, int pupilMapNo);

// One folder, start level and level list for the marked pupils: the pupils cursor is moved to
// each (the settings cursor follows it as detail), the row stored, his typing lists deleted.
// Pupils not found in the cursor are passed over.
struct GroupLevels {
    int exerciseMapNo = 0;
    int startExerciseNo = 0;
    QString levelList;
};
void ApplyToPupils(lx::db::TTable &pupils, lx::db::TTable &settings, const QList<int> &pupilNos,
                   const GroupLevels &levels);

} // namespace lx::admin::pupilsettings
