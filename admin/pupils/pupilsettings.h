#pragma once

#include <QList>
#include <QString>

namespace lx::db {
class EDBEngineError;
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

// The settings row was deleted by another user while a form showed it (`deleted`, the engine's
// RecordMissing): her change is dropped and the table read again, so that every form on it shows
// what is stored now; fails with the engine's message and that her change was not stored.
[[noreturn]] void RefuseDeletedRow(lx::db::TTable &settings, const lx::db::EDBEngineError &deleted);

// A new current level: the row's ExerciseNo other than oldExerciseNo, when that is known.
bool IsNewCurrentLevel(const lx::db::TTable &settings, int oldExerciseNo);
// Before a settings row is stored: a new current level means the pupil works again. His typing
// lists start afresh with it (StoreSettings).
void NewCurrentLevel(lx::db::TTable &settings, int oldExerciseNo);
// Whether the pupil has finished his list as the row will be stored: not when its current level
// is a new one, which NewCurrentLevel sets working again.
bool IsFinished(const lx::db::TTable &settings, int oldExerciseNo);

// Stores the edit of the settings row with what goes with it: his results (another folder) and
// his typing lists (a new current level). Their rows are locked first, then deleted and the row
// stored in one transaction: when another user holds one of them or the store is refused,
// nothing changes and it fails with a message that says what is in use and that nothing was
// changed. The edit then stays for the caller.
struct GoesWith {
    bool results = false;
    bool typingLists = false;
};
void StoreSettings(lx::db::TTable &settings, GoesWith goes);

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
// each (the settings cursor follows it as detail), the row stored with his typing lists deleted,
// whole or not at all per pupil. Pupils not found in the cursor are passed over.
struct GroupLevels {
    int exerciseMapNo = 0;
    int startExerciseNo = 0;
    QString levelList;
};
void ApplyToPupils(lx::db::TTable &pupils, lx::db::TTable &settings, const QList<int> &pupilNos,
                   const GroupLevels &levels);

} // namespace lx::admin::pupilsettings
