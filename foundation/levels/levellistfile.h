#pragma once

#include <QString>

namespace lx::db {
class TTable;
}

// The level-list template of an exercise folder: MainDir/lst/<ExerciseMapNo>.sj, Windows-1252,
// CR LF, one line per exercise or heading of the folder in list order, Selected "0" everywhere.
namespace lx::levels {

QString LevelListPath(const QString &mainDir, int exerciseMapNo);

// Writes the template from the folder's rows: the cursor is the exercises window's, in list
// order within the folder. Replaces the file as a whole; a file that cannot be written throws
// lx::ui::UserError with the reason.
void CreateTemplateEList(lx::db::TTable &exercises, int exerciseMapNo, const QString &mainDir);
// The same for a folder by number, on a cursor of its own in the program's session.
void CreateTemplateEList(int exerciseMapNo, const QString &mainDir);

// The template's whole text (lines ended by CR LF); false when the file is missing or unreadable.
bool ReadLevelListTemplate(const QString &mainDir, int exerciseMapNo, QString &text);

// The template's whole text for giving the folder to pupils. A folder without a template yet (just
// imported, or its exercises window never closed) gets one written from its rows first. Throws
// lx::ui::UserError when the template can be neither written nor read; nothing else changes then.
QString LevelListTemplateForUse(const QString &mainDir, int exerciseMapNo);

} // namespace lx::levels
