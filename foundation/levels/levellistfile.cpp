/*
 * Writes and reads the level-list template of an exercise folder. CreateTemplateEList walks a
 * folder's exercise rows on a table cursor, turns each row into a template line through
 * LevelList::TemplateLine and writes all lines with the Windows-1252 line writer; the overload by
 * number opens a read-only cursor of its own, ranged on the folder. ReadLevelListTemplate reads
 * the file back as CR LF text, and LevelListTemplateForUse tries reading first and writes the
 * template only when that fails.
 */
#include "foundation/levels/levellistfile.h"

#include "foundation/levels/levellist.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace lx::levels {

QString LevelListPath(const QString &mainDir, int exerciseMapNo)
{
    // The parts are joined with "/": main folder "/data" and folder 12 give "/data/lst/12.sj".
    return mainDir + u"/lst/"_s + QString::number(exerciseMapNo) + u".sj"_s;
}

void CreateTemplateEList(lx::db::TTable &exercises, int exerciseMapNo, const QString &mainDir)
{
    QStringList lines;
    // DisableControls and the EnableControls below bracket the walk, and the bookmark taken first
    // brings the cursor back to its row, since the walk leaves it past the end.
    exercises.DisableControls();
    // An empty table has no row to mark: the default bookmark fails the isValid test below, so no
    // jump is tried.
    const lx::db::TBookmark remembered = exercises.IsEmpty() ? lx::db::TBookmark{} : exercises.GetBookmark();
    for (exercises.First(); !exercises.Eof(); exercises.Next()) {
        const lx::db::TField &page = exercises.FieldByName(u"Page"_s);
        lines.append(LevelList::TemplateLine(exercises.FieldByName(u"ExerciseNo"_s).AsInteger(),
                                             exercises.FieldByName(u"Name"_s).AsString(),
                                             exercises.FieldByName(u"Tag"_s).AsInteger(),
                                             page.IsNull() ? QString() : QString::number(page.AsInteger())));
    }
    if (remembered.isValid() && exercises.BookmarkValid(remembered))
        exercises.GotoBookmark(remembered);
    exercises.EnableControls();

    const QString path = LevelListPath(mainDir, exerciseMapNo);
    QString error;
    // The cursor is already restored and enabled when this throws, so a failed write leaves it as
    // it was.
    if (!lx::cp1252::writeLines(path, lines, &error))
        throw lx::ui::UserError(error); // the writer's message names the file
}

void CreateTemplateEList(int exerciseMapNo, const QString &mainDir)
{
    lx::db::TTable exercises(Aliases::Product, u"Exer"_s);
    exercises.SetReadOnly(true);
    exercises.SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    exercises.Open();
    // A range on the first index field limits the cursor to this folder, in OrderNo order within
    // it.
    exercises.SetRange({exerciseMapNo}, {exerciseMapNo});
    CreateTemplateEList(exercises, exerciseMapNo, mainDir);
}

bool ReadLevelListTemplate(const QString &mainDir, int exerciseMapNo, QString &text)
{
    QStringList lines;
    // A level list names a few dozen exercises.
    constexpr qint64 LevelListMaxBytes = 1024 * 1024;
    // On false the text argument is left as it was; it is cleared only after a successful read.
    if (!lx::cp1252::readLines(LevelListPath(mainDir, exerciseMapNo), lines, LevelListMaxBytes))
        return false;
    text.clear();
    for (const QString &line : lines) {
        // Empty lines are dropped, as LevelList::SetText drops them.
        if (!line.isEmpty())
            text += line + u"\r\n"_s;
    }
    return true;
}

QString LevelListTemplateForUse(const QString &mainDir, int exerciseMapNo)
{
    QString text;
    if (ReadLevelListTemplate(mainDir, exerciseMapNo, text))
        return text;
    // This throws when the write fails; the second read catches a written file that still cannot
    // be read.
    CreateTemplateEList(exerciseMapNo, mainDir);
    if (!ReadLevelListTemplate(mainDir, exerciseMapNo, text))
        throw lx::ui::UserError(u"Ik heb het bestand %1 niet gevonden."_s.arg(
            QDir::toNativeSeparators(LevelListPath(mainDir, exerciseMapNo))));
    return text;
}

} // namespace lx::levels
