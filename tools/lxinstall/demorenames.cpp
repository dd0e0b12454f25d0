/*
 * Renames demo exercises one delivery at a time. RenameDemoExercises reads from lx.ini the
 * delivery the school received and collects the renames from later deliveries. For an existing
 * school it finds item rows in Exer that are on the rename's page and still have the old name,
 * keyed by ExerciseNo. It then updates, in order, the names on turns, the pupils' level lists, the
 * folders' level-list templates and finally Exer itself. After that it stores the highest
 * delivery.
 */
#include "tools/lxinstall/demorenames.h"
#include "tools/lxinstall/demodeliveries.h"

#include "foundation/levels/levellist.h"
#include "foundation/levels/levellistfile.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/cp1252.h"
#include "platform/text/inifile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lx::install {

namespace {

const QString kKey = u"names"_s;

// An exercise of the school that still bears the demo's old name.
struct Renamed
{
    int exerciseNo = 0;
    int exerciseMapNo = 0;
    QString from;
    QString to;
};

QList<Renamed> exercisesToRename(lx::db::TSession &session, const QList<TDemoRename> &renames)
{
    lx::db::TTable exer(Aliases::Product, u"Exer"_s);
    exer.SetSession(session);
    // Read-only, because this pass only searches; renameExercises edits Exer later through a table
    // of its own.
    exer.SetReadOnly(true);
    exer.Open();
    QList<Renamed> found;
    for (exer.First(); !exer.Eof(); exer.Next()) {
        // Only item rows (ltItem) can be renamed.
        if (exer.FieldByName(u"Tag"_s).AsInteger() != lx::levels::ltItem)
            continue;
        const int page = exer.FieldByName(u"ExercisePageNo"_s).AsInteger();
        const QString name = exer.FieldByName(u"Name"_s).AsString();
        for (const TDemoRename &rename : renames) {
            // A match needs both the same page and the exact old name. A row that matches two
            // renames is added twice, and byNo keeps the later one.
            if (rename.page == page && rename.from == name)
                found.append({exer.FieldByName(u"ExerciseNo"_s).AsInteger(),
                              exer.FieldByName(u"ExerciseMapNo"_s).AsInteger(), rename.from, rename.to});
        }
    }
    exer.Close();
    return found;
}

// A turn's ExerciseName is "page. name" as the exercise was called then.
QString renamedTurn(const QString &name, const Renamed &exercise)
{
    // Returns the new name for a bare old name. With from "Tafel", "4. Tafel" loses 5 characters
    // and becomes "4. " followed by the new name. Any other name returns empty, which means no
    // change.
    if (name == exercise.from)
        return exercise.to;
    if (name.endsWith(u". "_s + exercise.from))
        return name.chopped(exercise.from.size()) + exercise.to;
    return {};
}

void renameTurns(lx::db::TSession &session, const QHash<int, Renamed> &byNo)
{
    lx::db::TTable results(Aliases::Product, u"Results"_s);
    results.SetSession(session);
    // The ResultNo index serves both the paged reading and the FindKey lookup below.
    results.SetIndexFieldNames(u"ResultNo"_s);
    results.Open();
    QList<std::pair<int, QString>> changes;
    static const QStringList fields{u"ResultNo"_s, u"ExerciseNo"_s, u"ExerciseName"_s};
    constexpr int page = 4096;
    // Reads 4096 rows at a time and stops at the first page that comes back short. The changes are
    // collected first and written only after all reading is finished.
    for (int first = 0;; first += page) {
        const std::vector<QVariantList> rows = results.ReadRows(first, page, fields);
        for (const QVariantList &row : rows) {
            const auto exercise = byNo.constFind(row.at(1).toInt());
            if (exercise == byNo.cend())
                continue;
            const QString name = renamedTurn(row.at(2).toString(), *exercise);
            if (!name.isEmpty())
                changes.append({row.at(0).toInt(), name});
        }
        if (int(rows.size()) < page)
            break;
    }
    for (const auto &[resultNo, name] : changes) {
        // A result that can no longer be found by its ResultNo is skipped.
        if (!results.FindKey({resultNo}))
            continue;
        results.Edit();
        results.FieldByName(u"ExerciseName"_s).SetAsString(name);
        results.Post();
    }
    results.Close();
}

// The lines of a level list ("ExerciseNo|Name|Tag|Page|Selected|") that name a renamed exercise
// by its old name get the new one; false when none did.
bool renameInLevelList(lx::levels::LevelList &list, const QHash<int, Renamed> &byNo)
{
    bool changed = false;
    for (int line = 0; line < list.Count(); ++line) {
        const auto exercise = byNo.constFind(list.ExerciseNo(line));
        // Only item lines that still carry the old name change. Field 1 is the name in
        // "ExerciseNo|Name|Tag|Page|Selected|".
        if (list.IsItem(line) && exercise != byNo.cend() && list.Name(line) == exercise->from) {
            list.SetField(line, 1, exercise->to);
            changed = true;
        }
    }
    return changed;
}

void renameInPupilLists(lx::db::TSession &session, const QHash<int, Renamed> &byNo)
{
    lx::db::TTable settings(Aliases::Product, u"PSettings"_s);
    settings.SetSession(session);
    settings.Open();
    for (settings.First(); !settings.Eof(); settings.Next()) {
        // Every pupil's ExerciseList is parsed, but a pupil's list is written back only when a
        // line in it changed.
        lx::levels::LevelList list(settings.FieldByName(u"ExerciseList"_s).AsString());
        if (!renameInLevelList(list, byNo))
            continue;
        settings.Edit();
        settings.FieldByName(u"ExerciseList"_s).SetAsString(list.Text());
        settings.Post();
    }
    settings.Close();
}

void renameInTemplates(const QString &productDir, const QList<Renamed> &exercises, const QHash<int, Renamed> &byNo)
{
    QSet<int> folders;
    // Each folder is handled once, even when several of its exercises were renamed.
    for (const Renamed &exercise : exercises)
        folders.insert(exercise.exerciseMapNo);
    for (const int folder : folders) {
        const QString path = lx::levels::LevelListPath(productDir, folder);
        if (!QFileInfo::exists(path))
            continue;  // written from the folder's rows when it is first used
        QString text;
        // An unreadable template throws before renameExercises and NoteDelivery run, so a later
        // run finds the old names again and retries.
        if (!lx::levels::ReadLevelListTemplate(productDir, folder, text))
            throw std::runtime_error(("Kan de niveaulijst niet lezen: " + path.toStdString()));
        lx::levels::LevelList list(text);
        if (!renameInLevelList(list, byNo))
            continue;
        QString error;
        // The template is written back as cp1252 lines only when a line changed.
        if (!lx::cp1252::writeLines(path, list.Lines(), &error))
            throw std::runtime_error(error.toStdString());
    }
}

void renameExercises(lx::db::TSession &session, const QList<Renamed> &exercises)
{
    lx::db::TTable exer(Aliases::Product, u"Exer"_s);
    exer.SetSession(session);
    exer.Open();
    for (const Renamed &exercise : exercises) {
        // An exercise that has since been deleted is skipped.
        if (!exer.Locate(u"ExerciseNo"_s, exercise.exerciseNo))
            continue;
        exer.Edit();
        exer.FieldByName(u"Name"_s).SetAsString(exercise.to);
        exer.Post();
    }
    exer.Close();
}

} // namespace

QList<TDemoRename> DemoRenames()
{
    QList<TDemoRename> rows;
    for (const TDeliveryLine &line : DeliveryLines(u":/demo/exercises/renamed.txt"_s)) {
        const QStringList fields = line.text.split(u'|');
        // Rows that do not have exactly three fields are ignored. A page that is not a number
        // becomes 0.
        if (fields.size() == 3)
            rows.append({line.delivery, fields.at(0).toInt(), fields.at(1), fields.at(2)});
    }
    return rows;
}

void RenameDemoExercises(lx::db::TSession &session, const QString &productDir, bool newSchool, QStringList &report)
{
    lx::IniFile ini(productDir + u"/lx.ini"_s);
    // The fallback is 0. When lx.ini cannot be read the function returns without renaming or
    // storing anything.
    const std::optional<int> delivered = DeliveryGot(ini, kKey, 0, report);
    if (!delivered)
        return;
    const QList<TDemoRename> renames = DemoRenames();
    const int got = *delivered;
    int latest = got;
    QList<TDemoRename> due;
    for (const TDemoRename &rename : renames) {
        // Latest is the highest of got and every delivery. For example, with got 1 and rows of
        // deliveries 1, 2 and 2, the two delivery-2 rows are due and latest is 2.
        latest = std::max(latest, rename.delivery);
        if (rename.delivery > got)
            due.append(rename);
    }
    // A new school skips every edit but still stores latest, so later runs do not rename.
    if (!newSchool && !due.isEmpty()) {
        const QList<Renamed> exercises = exercisesToRename(session, due);
        QHash<int, Renamed> byNo;
        for (const Renamed &exercise : exercises)
            byNo.insert(exercise.exerciseNo, exercise);
        // The exercise itself last: a run that stops halfway finds it by its old name again.
        renameTurns(session, byNo);
        renameInPupilLists(session, byNo);
        renameInTemplates(productDir, exercises, byNo);
        renameExercises(session, exercises);
        for (const Renamed &exercise : exercises)
            report.append(u"Oefening \"%1\" heet nu \"%2\"."_s.arg(exercise.from, exercise.to));
    }
    NoteDelivery(ini, kKey, got, latest, report);
}

} // namespace lx::install
