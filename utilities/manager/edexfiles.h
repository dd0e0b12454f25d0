#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The two fixed-column text files that school-administration packages export (Windows-1252):
//   "edexgr.txt", one group per line: name in columns 1-30, code in 32-36;
//   "edexll.txt", one pupil per line: last name 1-40, particle 41-50, first name 51-70,
//   date of birth 71-78, group code 86-90, street 91-130, house number 131-140,
//   postal code 141-147, place 148-188.
// Columns count from 1; a short line gives a field what is there. Every field is trimmed.
namespace Zandor::Edex {

inline const QString GroupFileName = QStringLiteral("edexgr.txt");
inline const QString PupilFileName = QStringLiteral("edexll.txt");
// The largest edex file read: a line of 188 columns for each pupil of a large school, many times
// over.
constexpr qint64 EdexMaxBytes = 8 * 1024 * 1024;

// Columns `from` to `to` (1-based, both included) of a line, as far as the line reaches.
QString Columns(const QString &line, int from, int to);

QString GroupName(const QString &groupLine);
QString GroupCode(const QString &groupLine);
QString PupilGroupCode(const QString &pupilLine);

// What the EDEX dialog holds: every pupil line and the group lines, sorted ignoring case
// without duplicates.
struct TEdexFiles
{
    QStringList AllPupilLines;
    QStringList GroupLines;
};

// The text of a school-administration file. Such files come in Windows-1252, and from newer
// packages in UTF-8 or UTF-16, with or without a byte-order mark; each is read as what it is.
// Bytes that are none of these (NUL or control characters in the text, a broken UTF-8 or UTF-16
// sequence) give false and an empty text.
bool DecodeEdexText(const QByteArray &bytes, QString *text);

// Reads Folder/edexll.txt and Folder/edexgr.txt. A file that cannot be read, or is no text in
// an encoding above, leaves its list empty and adds its Dutch message to *errors.
TEdexFiles ReadFolder(const QString &folder, QStringList *errors);
// Keeps the group lines sorted ignoring case, without duplicates.
void SortGroupLines(QStringList &groupLines);
// Without group lines: one group per distinct code of the pupils, named by its code.
void BuildGroupsFromPupils(TEdexFiles &files);
// The raw lines of the pupils whose group code equals the code exactly.
QStringList PupilLinesOf(const TEdexFiles &files, const QString &code);
// The same for every group code at once, each code's lines in file order: one pass over the
// pupils instead of one per group.
QHash<QString, QStringList> PupilLinesByGroup(const TEdexFiles &files);
// First name, particle and last name as the list shows them, blanks folded to one.
QString EdexDisplayName(const QString &pupilLine);

// The texts of the group choice, one per group line in order. Two groups with the same name
// stay apart: each of them shows its code as well.
QStringList GroupChoiceTexts(const QStringList &groupLines);

// A pupil as the register stores him.
struct TEdexPupil
{
    QString LastName;
    QString InBetween;
    QString FirstName;
    QDate BornDate; // invalid: no date given
    QString Address; // street and house number with a blank between them
    QString PostCode;
    QString City;
};

// The address of columns 91-130 and 131-140: "Dorpsstraat 12"; either part alone when the other
// is blank.
QString JoinAddress(const QString &street, const QString &houseNumber);

// The date of birth of columns 71-78: eight digits (day, month, year) or a date with "-",
// "/" or "." between day, month and year, read by that fixed order whatever the machine's
// locale. A year of two digits is of this century unless that lies after `today`. Blank:
// an invalid date and true; a text that is no date: false.
bool ParseBornDate(const QString &text, const QDate &today, QDate *date);

// Reads a pupil line; on a wrong date of birth returns nothing and sets *error to a Dutch
// message naming the pupil and his place (1-based) among the lines given.
std::optional<TEdexPupil> ParsePupilLine(const QString &line, int lineNo, const QDate &today, QString *error);
// Reads every line before anything is written: all pupils, or nothing and the message of the
// first wrong line.
std::optional<QList<TEdexPupil>> ParsePupilLines(const QStringList &lines, const QDate &today, QString *error);

} // namespace Zandor::Edex
