#pragma once

#include <QString>

// The names in a homework stick's folder. The stick went home with a pupil, so whatever it holds
// may have been put there on another computer: a name that is a link (even one that points
// nowhere) or anything other than a plain file is never read or written through, as that would
// reach a file outside the stick.
namespace StickEntries {

enum class TEntry {
    Missing,   // nothing by that name
    PlainFile, // a plain file, no link
    Refused,   // a link, a folder, a device, or a stick folder that is itself a link
};

TEntry Entry(const QString &stickFolder, const QString &name);

// The Dutch message for a refused name that was to be read.
QString NotReadMessage(const QString &stickFolder, const QString &name);
// Throws PupilDat::EStickFileError with that message when the name is refused; a missing file
// passes (the reader says so itself).
void CheckReadable(const QString &stickFolder, const QString &name);
// The same for a file about to be written on the stick at home.
void CheckWritable(const QString &stickFolder, const QString &name);
// The stick writer's check before it replaces a file: a link passes (the writer puts its file in
// the link's place, never writing through it); a folder or another kind of entry by that name is
// refused with a Dutch message, as is a stick folder that is a link.
void CheckReplaceable(const QString &stickFolder, const QString &name);
// Throws when the stick folder itself is a link or no folder.
void CheckStickFolder(const QString &stickFolder);
// Whether the stick folder is there but this account may not write in it: no right to, or a
// stick that is write-protected or mounted read-only. False for a folder that is gone.
bool WriteRefused(const QString &stickFolder);

} // namespace StickEntries
