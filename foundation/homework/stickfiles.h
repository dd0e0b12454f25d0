#pragma once

#include "foundation/homework/pupildat.h"
#include "foundation/reports/reportmarkup.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TSyllables;

// The other files of the homework stick's folder: the word list "0.txt", the results log
// "results.txt" and the identity file "info.ini". All text is Windows-1252 with CR LF.
namespace StickFiles {

// The lines of "0.txt" for the text of a word list: every item as the stream parser cuts it
// (digits and the punctuation ! & ( ) - : ; " , . stay with their word), "_" read as a blank,
// split into syllables; a word of one syllable split into letter units instead. A section
// heading in brackets is left out.
QStringList WordListLines(const QString &wordListText, TSyllables &syllables);
// Whether the word list gives the stick at least one word.
bool HasWords(const QString &wordListText);

// Writes "0.txt" in the stick folder; returns the checksum the pupil record keeps of it.
// Throws PupilDat::EStickFileError when the file cannot be written or is a link.
std::uint8_t WriteWordList(const QString &stickFolder, const QStringList &lines);
// The largest "0.txt" and "results.txt" the readers take: a word list is a few hundred words,
// and a results log grows by a few kilobytes a week.
constexpr qint64 WordListMaxBytes = 1024 * 1024;
constexpr qint64 ResultsMaxBytes = 8 * 1024 * 1024;

// False when the folder has no "0.txt" or it cannot be read; then *error holds the Dutch reason,
// or stays empty when the file is simply missing. A link or anything but a plain file is not read.
bool ReadWordList(const QString &stickFolder, QStringList &lines, QString *error = nullptr);

// The word list a cut-off make leaves beside the new "0.txt" until the new record is on the stick:
// the list the old record reads, so the stick is read as the old one until then.
inline const QString KeptWordListName = QStringLiteral(".0.txt.oud");
// A check of the lines that their one-byte sum lacks: the CRC-16 of "0.txt" as the writer writes it.
std::uint16_t WordListCrc(const QStringList &lines);
// Whether the lines are the word list the record was written with: its checksum and, on a stick
// whose record keeps one, its CRC.
bool BelongsTo(const QStringList &lines, const PupilDat::TPupilRecord &record);

enum class TWordListRead {
    Found,
    Missing,     // no "0.txt"
    Unreadable,  // *error says why
    NotOfRecord, // a list that was changed after the stick was made
    Unfinished,  // a list of another make, which was cut off: its hidden files are still there
};
// The word list of the record, as lxhome reads it: "0.txt", or the list a cut-off make kept
// beside it for the record that is still on the stick.
TWordListRead ReadWordListOf(const QString &stickFolder, const PupilDat::TPupilRecord &record,
                             QStringList &lines, QString *error = nullptr);

// The hidden files that a write cut off leaves beside the stick's files (".0.txt.XXXXXX", ".lxhome.XXXXXX"
// and so on), and the list a cut-off make kept: nothing reads them but ReadWordListOf. Plain files
// only; the names within the folder.
QStringList Leftovers(const QString &stickFolder);
// Removes the leftovers the next make does not need: all but a kept list that still belongs to
// the record on the stick. What cannot be removed (another account's file) stays.
void RemoveLeftovers(const QString &stickFolder);

// The results log. Every run appends its lines and ends with a line of one blank.
// Its lines carry the report markup that every reader shares.
using TResultTag = Reports::TReportTag;
using TResultLine = Reports::TReportLine;
TResultLine ParseResultLine(const QString &line);
QString ResultLine(TResultTag tag, const QString &text);
// Throws PupilDat::EStickFileError when the file cannot be written; nothing is lost of what
// was there.
void AppendResults(const QString &stickFolder, const QStringList &lines);
// As ReadWordList.
bool ReadResults(const QString &stickFolder, QStringList &lines, QString *error = nullptr);

// Section "info", key "name" of the stick's "info.ini": "lexvane" on a stick of this product,
// "" when the file or the key is missing, or "info.ini" is a link or no plain file.
QString StickIdentity(const QString &stickFolder);
inline const QString ProductIdentity = QStringLiteral("lexvane");

} // namespace StickFiles
