/*
 * Keeps a pupil's settings row (PSettings) in step with his results (Results) and typing lists
 * (TYPELIST) in the product database. pupilRows opens a cursor on one pupil's rows of a table. The
 * deleting calls go through lx::db::DeleteAllRows or TWholeDelete, so the rows change all together
 * or not at all. A row another user holds ends the call with a UserError that names what is in use
 * and says nothing was done. StoreSettings and DeleteSettings lock every row they touch before Run
 * changes anything. CopyPermissions and ApplyToPupils act on several pupils of a group.
 */
#include "admin/pupils/pupilsettings.h"

#include "admin/compose/contenttables.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/wholedelete.h"
#include "platform/ui/application.h"

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin::pupilsettings {

namespace {

// The range on the index's first field selects all of one pupil's rows. For example, with
// "PupilNo;WordStr" and range {7} to {7}, every word of pupil 7 is included. The caller owns the
// returned table.
std::unique_ptr<TTable> pupilRows(const QString &tableName, const QString &index, int pupilNo)
{
    auto table = std::make_unique<TTable>(Aliases::Product, tableName);
    table->SetIndexFieldNames(index);
    table->Open();
    content::CaptionForMessages(*table);
    table->SetRange({pupilNo}, {pupilNo});
    return table;
}

void deleteAll(TTable &table)
{
    content::DeleteAllRows(table);
    table.EnableControls();
}

// Deletions end with NothingDeleted; StoreSettings passes NothingChanged instead.
[[noreturn]] void refuse(const QString &what, const QString &nothingDone = lx::db::TWholeDelete::NothingDeleted())
{
    throw lx::ui::UserError(what + u' ' + nothingDone);
}

const QString kResultsHeld = u"Een resultaat van deze leerling wordt door een andere gebruiker bewerkt."_s;
const QString kTypingListHeld =
    u"De typlijst van deze leerling is in gebruik bij een andere gebruiker (oefent de leerling nu?)."_s;

// A pupil's rows of one table go all or none.
void deletePupilRows(const QString &tableName, const QString &index, int pupilNo, const QString &held)
{
    // DeleteAllRows returning false means nothing of this table was deleted; the caller gets the
    // held message.
    if (!lx::db::DeleteAllRows(*pupilRows(tableName, index, pupilNo)))
        refuse(held);
}

bool isEditing(const TTable &table)
{
    return table.State() == lx::db::TDataSetState::Edit || table.State() == lx::db::TDataSetState::Insert;
}

} // namespace

// Counts only the rows in the pupil's range.
int CountResults(int pupilNo)
{
    return pupilRows(u"Results"_s, u"PupilNo"_s, pupilNo)->RecordCount();
}

void DeleteResults(int pupilNo)
{
    deletePupilRows(u"Results"_s, u"PupilNo"_s, pupilNo, kResultsHeld);
}

void DeleteTypingLists(int pupilNo)
{
    deletePupilRows(u"TYPELIST"_s, u"PupilNo;WordStr"_s, pupilNo, kTypingListHeld);
}

void EditRow(TTable &settings)
{
    // A row already in Edit or Insert keeps its pending changes.
    if (isEditing(settings))
        return;
    // No settings row in the cursor, so one is appended.
    if (settings.IsEmpty())
        settings.Append();
    else
        settings.Edit(lx::db::RowLockWaitMs); // the launcher holds it only while storing a turn
}

void RefuseDeletedRow(TTable &settings, const lx::db::EDBEngineError &deleted)
{
    if (isEditing(settings))
        settings.Cancel();
    settings.Refresh();
    throw lx::ui::UserError(deleted.Message()
                            + u" Uw wijziging is niet opgeslagen; u ziet nu wat er van deze leerling is opgeslagen."_s);
}

bool IsNewCurrentLevel(const TTable &settings, int oldExerciseNo)
{
    // An oldExerciseNo of 0 means unknown and never counts as new. Example: old 14 and row 15 give
    // true; old 14 and row 14 give false.
    return oldExerciseNo != 0 && oldExerciseNo != settings.FieldByName(u"ExerciseNo"_s).AsInteger();
}

bool IsFinished(const TTable &settings, int oldExerciseNo)
{
    // Example: Tag 1, old 14 and row 15 give false, because NewCurrentLevel will set Tag to 0 when
    // storing.
    return settings.FieldByName(u"Tag"_s).AsInteger() != 0 && !IsNewCurrentLevel(settings, oldExerciseNo);
}

void NewCurrentLevel(TTable &settings, int oldExerciseNo)
{
    if (IsNewCurrentLevel(settings, oldExerciseNo))
        settings.FieldByName(u"Tag"_s).SetAsInteger(0);
}

void StoreSettings(TTable &settings, GoesWith goes)
{
    const int pupilNo = settings.FieldByName(u"PupilNo"_s).AsInteger();
    const QString nothingDone = lx::db::TWholeDelete::NothingChanged();
    std::unique_ptr<TTable> results;
    std::unique_ptr<TTable> typingLists;
    // One TWholeDelete covers the row and the related tables of the product database.
    lx::db::TWholeDelete change(settings.Session().Database(Aliases::Product));
    // The row first: where each table is a file of its own, a failure between the commits
    // leaves results of another folder, never a pupil who lost them without his new folder.
    change.Include(settings);
    if (goes.results) {
        // The cursors live until the function returns, so Run can still use them.
        results = pupilRows(u"Results"_s, u"PupilNo"_s, pupilNo);
        // A failed lock ends the call before any change, and the settings edit stays for the
        // caller.
        if (!change.Lock(*results))
            refuse(kResultsHeld, nothingDone);
    }
    if (goes.typingLists) {
        typingLists = pupilRows(u"TYPELIST"_s, u"PupilNo;WordStr"_s, pupilNo);
        if (!change.Lock(*typingLists))
            refuse(kTypingListHeld, nothingDone);
    }
    change.Run(
        [&] {
            // Results first, then typing lists; the settings row is posted last, inside the same
            // Run.
            for (TTable *rows : {results.get(), typingLists.get()}) {
                if (rows)
                    deleteAll(*rows);
            }
            settings.Post();
        },
        nothingDone);
}

void DeleteSettings(TTable &settings, int pupilNo)
{
    // A row never stored has nothing to delete in the database, and its typing lists are left
    // alone.
    if (settings.State() == lx::db::TDataSetState::Insert) {
        settings.Cancel();
        return;
    }
    // A pending edit is dropped before the row is locked for deletion.
    if (settings.State() == lx::db::TDataSetState::Edit)
        settings.Cancel();
    auto typingLists = pupilRows(u"TYPELIST"_s, u"PupilNo;WordStr"_s, pupilNo);
    lx::db::TWholeDelete deletion(settings.Session().Database(Aliases::Product));
    // The settings row is locked before the typing lists; either refusal ends the call with
    // nothing deleted.
    if (!deletion.LockCurrent(settings))
        refuse(u"De instellingen van deze leerling worden door een andere gebruiker bewerkt."_s);
    if (!deletion.Lock(*typingLists))
        refuse(kTypingListHeld);
    deletion.Run([&] {
        settings.Delete();
        deleteAll(*typingLists);
    });
}

CopyOutcome CopyPermissions(const TTable &source, bool hasSettings, int pupilMapNo)
{
    // The values are read once from the source row; without settings all three are false.
    const QList<std::pair<QString, bool>> permissions = {
        {u"CanPrintpaper"_s, hasSettings && source.FieldByName(u"CanPrintpaper"_s).AsBoolean()},
        {u"CanSeeProgress"_s, hasSettings && source.FieldByName(u"CanSeeProgress"_s).AsBoolean()},
        {u"CanCreateDisk"_s, hasSettings && source.FieldByName(u"CanCreateDisk"_s).AsBoolean()}};
    CopyOutcome outcome;
    TTable pupils(Aliases::Central, u"pupils"_s);
    pupils.SetReadOnly(true);
    pupils.SetIndexFieldNames(u"PupilMapNo;FirstName;PupilNo"_s);
    pupils.Open();
    pupils.SetRange({pupilMapNo}, {pupilMapNo});
    outcome.pupilCount = pupils.RecordCount();
    // With at most one pupil in the group there is nobody to copy to, and notChanged stays 0.
    if (outcome.pupilCount <= 1)
        return outcome;
    // A cursor of its own: only the three permissions change in the other pupils' rows, their
    // level, finished flag and typing lists stay as they are.
    TTable settings(Aliases::Product, u"PSettings"_s);
    settings.SetIndexFieldNames(u"PupilNo"_s);
    settings.Open();
    content::CaptionForMessages(settings);
    for (pupils.First(); !pupils.Eof(); pupils.Next()) {
        // A pupil without a settings row gets none; he is only counted.
        if (!settings.FindKey({pupils.FieldByName(u"PupilNo"_s).AsInteger()})) {
            ++outcome.notChanged;
            continue;
        }
        settings.Edit();
        for (const auto &[field, value] : permissions)
            settings.FieldByName(field).SetAsBoolean(value);
        settings.Post();
    }
    settings.FlushBuffers();
    return outcome;
}

void ApplyToPupils(TTable &pupils, TTable &settings, const QList<int> &pupilNos, const GroupLevels &levels)
{
    for (const int pupilNo : pupilNos) {
        // Moving the pupils cursor makes the settings cursor follow this pupil; a number not found
        // is passed over.
        if (!pupils.Locate(u"PupilNo"_s, pupilNo))
            continue;
        // A pupil without settings gets a new row appended.
        EditRow(settings);
        settings.FieldByName(u"ExerciseNo"_s).SetAsInteger(levels.startExerciseNo);
        settings.FieldByName(u"ExerciseMapNo"_s).SetAsInteger(levels.exerciseMapNo);
        settings.FieldByName(u"ExerciseList"_s).SetAsString(levels.levelList);
        try {
            // Deletes his typing lists; his results stay.
            StoreSettings(settings, {.typingLists = true});
        } catch (...) {
            // The failed pupil's edit is dropped before the error goes on. Pupils stored before
            // him keep their new settings.
            settings.Cancel();
            throw;
        }
    }
}

} // namespace lx::admin::pupilsettings
