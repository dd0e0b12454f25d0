#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The exercise-folder file (".lxz"): one folder with the word list of every exercise, to move
// composed exercises between installations. Windows-1252, CR LF, one line per exercise or
// heading in list order; fields separated and ended by "|":
//   Name | @ExerciseNo@ | ExercisePageNo | OrderNo | Page | Tag | Tag2 | @True@ or @False@ |
// and for an item with an existing word list four more:
//   list Name | list OrderNo | list Tag | list Lines with each line break written as "##" |
namespace lx::admin::exercisefile {

// The file name of a folder's export: the folder name with "/", "\", ":", ".." and control
// characters replaced by "-", followed by ".lxz". The file always lands in ExportFolder().
QString ExportFileName(const QString &folderName);
QString ExportFolder(const QString &mainDir);

// The file's lines for the folder's rows, read in the program's session.
QStringList ExportLines(int exerciseMapNo);
// Writes the folder's file into the export folder, replacing one of that name; returns its path.
// A file that cannot be written throws lx::ui::UserError with the reason.
QString WriteExportFile(int exerciseMapNo, const QString &folderName, const QString &mainDir);

// One line of the file as read.
struct TExerciseLine
{
    QString name;
    QVariant exercisePageNo, orderNo, page, tag, tag2; // invalid when the field is empty
    bool useVoice = false;
    bool hasList = false;
    QString listName;
    QVariant listOrderNo, listTag;
    QString listLines; // line breaks as CR LF
};

// Reads the file's text (any line ending). A line that is not in the form above throws
// lx::ui::UserError naming the file and the line number; nothing is read then.
std::vector<TExerciseLine> ParseExerciseFile(const QString &text, const QString &fileName);

// Imports the file as a new exercise folder and a new word-list folder, both named after the
// file, in one transaction: a damaged file or a failing store leaves the tables as they were.
// Every exercise, list and folder gets new numbers, OrderNo values too, in the order of the
// file; a list that several lines carry alike is stored once; lines without list fields get
// no word list. Then the folder's level-list template is written under mainDir, so the folder
// can be given to pupils at once. Returns the number of rows of the new folder; the new
// folder's number goes to exerciseMapNo when given.
int ImportExerciseFile(const QString &path, const QString &mainDir, int *exerciseMapNo = nullptr);

} // namespace lx::admin::exercisefile
