#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace lx::db {
class TTable;
}

// The mechanics the four edited content tables share (EMAPS, Exer, LMAPS, LISTS): the order
// key, moving a row, inserting at a position, numbering the exercises of a folder.
// Each works on the cursor as the editing window has it: in list order (by OrderNo, within the
// folder shown as master).
namespace lx::admin::content {

// The new-row rule: the next product number into OrderNo, then the next into the key field
// (ExerciseMapNo, ExerciseNo, WordListMapNo or WordListNo). Install it as the table's
// OnNewRecord.
void NumberNewRow(lx::db::TTable &table, const QString &keyField);

// Swaps the OrderNo of the current row with the previous (next) row's; the moved row stays
// current. At the first (last) row nothing changes. Returns whether a row moved. When the two
// share an OrderNo (or one has none), the list first gets fresh ascending numbers in its
// present order, so the row always moves.
bool MoveUp(lx::db::TTable &table);
bool MoveDown(lx::db::TTable &table);

enum class InsertKind { MainHeading, SubHeading, Item };
// Appends a new row of the kind and moves it, one place at a time, to where the current row
// stood; that row and the rows after it move down one place. Ends whatever the OrderNo values. The item's name is "Nieuwe oefening" or
// "Nieuwe woordenlijst", as the caller's list has it.
void InsertAtPosition(lx::db::TTable &table, InsertKind kind, const QString &itemName);

// Items (Tag 0) carry the numbers 1, 2, 3 ... in list order; headings are skipped and keep
// their Page. Only rows whose number changes are stored.
void RenumberPages(lx::db::TTable &exercises);

// A folder's rows for its printed overview, from the first row on: a sub heading in bold, a main
// heading bold and underlined after an empty line, an item as itemLine writes it.
QStringList OverviewLines(lx::db::TTable &rows, const std::function<QString(lx::db::TTable &)> &itemLine);

// Deletes every row in the table's range, as when its folder goes.
void DeleteAllRows(lx::db::TTable &rows);

// Deletes the folders cursor's current folder with every row of the rows cursor (the folder's
// range), whole or not at all. When another user holds the folder or one of its rows, or the
// delete fails, nothing is deleted and it fails with a message that says so and names what is
// held: "De <folderWord> "Name"", or "De <itemWord> "Name" van deze map" ("De kop" for a heading).
void DeleteFolder(lx::db::TTable &folders, lx::db::TTable &rows, const QString &folderWord, const QString &itemWord);

// Names an open table that the teacher's windows edit, and its fields, in messages (a refused
// store) as the windows show them: "Woordenlijsten", "Naam", "Woordenlijst" instead of LISTS,
// Name, Lines; likewise the feedback texts, the pupils' settings and the typing lists.
void CaptionForMessages(lx::db::TTable &table);

} // namespace lx::admin::content
