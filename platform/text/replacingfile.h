#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct stat;

namespace lx {

// The rights of a file written by ReplacingFile. The new file belongs to the account that writes
// it, whoever owned the file it replaces.
enum class FileRights {
    Kept,          // those of the plain file it replaces; a new file's (the umask's) when there is none
    New,           // a new file's, whatever the file it replaces had
    OwnerAndGroup, // as Kept, without any for other accounts, and with the group's read and write when
                   // the folder's group may write the folder, as the tables have them: every file of
                   // the school's folders, so that each account of the school's group may save it again
};

// How long a write waits for the disk.
enum class Durability {
    OnDisk,    // on disk before it takes the name, and the name too: a stick pulled right after holds it
    Temporary, // a hand-over file of the running program that nobody needs after a crash: no waiting
};

// Writes a file over its name the way every file that others may also write (a stick, a shared
// station, the school's folders) must be written: a new file beside the name, renamed over it only
// when complete and on disk. A write that fails leaves what was there as it was, and a link or hard
// link by that name is replaced, never written through. A time or a mode that cannot be set is no
// failed write. Messages are Dutch.
// Where the folder takes no new file, or keeps another account's file from being replaced (the
// sticky bit), but the file by that name may be written, a plain file of one link is written in
// place, as it always could be, and a link or hard link is refused. Its new content is held until
// commit(), which first reserves the room it grows by: a full disk or a size limit leaves it as it
// was. Only a disk that fails while it is written may leave it damaged, and the message says so.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &path, FileRights rights = FileRights::OwnerAndGroup,
                           Durability durability = Durability::OnDisk);
    ~ReplacingFile(); // a new file that was not committed is removed
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // The whole content from the file `source`, instead of write(): a file written in place reads
    // it only at commit(), so a large file is never held in memory.
    bool copyFrom(const QString &source);
    // Executable for whoever may read it (a program copied onto a stick).
    void setExecutable(bool executable) { m_executable = executable; }
    void setModified(const QDateTime &time) { m_modified = time; }
    // Reserves the room a file written in place grows by, before commit(), so that several files
    // can all be made sure of before any of them changes: until commit() the file holds its old
    // content, and a file not committed gets its old length back. A new file beside the name holds
    // its content already: nothing to do.
    bool reserve();
    bool commit();
    // The Dutch message naming the file, and the system's reason alone.
    QString errorString() const { return m_error; }
    QString reason() const { return m_reason; }
    // The system's error number of the failure (EACCES, ENOSPC, ...), for callers that word the
    // cause themselves; 0 while nothing failed.
    int systemError() const { return m_errno; }
    // After a failed commit(): the file was written in place in part and may be damaged.
    bool writtenInPart() const { return m_writtenInPart; }

private:
    enum class Outcome {
        NotBegun,    // refused before anything was written: the message needs no more
        LeftAsItWas, // the file by that name was not touched
        Damaged,     // a file written in place was overwritten in part
    };
    bool fail(int error, Outcome outcome = Outcome::NotBegun, const QString &reason = {});
    void discard();
    bool newSize(qint64 *size);
    bool openInPlace();
    void setRights(const struct stat *old);

    QString m_path;
    FileRights m_rights;
    Durability m_durability;
    bool m_inPlace = false;
    QByteArray m_held; // the content of a file written in place
    QString m_source;       // or the file that holds it
    qint64 m_heldFrom = -1; // its old length, once reserve() may have grown it
    bool m_writtenInPart = false;
    bool m_executable = false;
    QDateTime m_modified;
    QString m_tempPath;
    int m_fd = -1;
    QString m_error;
    QString m_reason;
    int m_errno = 0;
};

// The whole file in one go; false with the Dutch message in *error.
bool replaceFile(const QString &path, const QByteArray &bytes, FileRights rights = FileRights::OwnerAndGroup,
                 QString *error = nullptr, Durability durability = Durability::OnDisk);

// Makes a folder and the missing folders above it as the school's: in a folder its group may
// write, a folder made there is that group's to write too, handing its group down (02770); other
// accounts get no rights unless they may write the folder above. False when it cannot be made.
bool makeSchoolFolder(const QString &path);

// The Dutch reason for a system error number (EACCES, ENOSPC, ...), as ReplacingFile words it.
QString systemReason(int error);

// A folder the school's accounts share with the sticky bit keeps each account's files from the
// others' renames and deletes: another account's file there can only be written in place.
bool renameRefusedBySticky(const QString &path);

// Whether this account may remove the name or put another file in its place: it may write the
// folder, and no sticky bit keeps another account's file there from it. Where it may not,
// ReplacingFile writes the file in place, if at all.
bool mayReplace(const QString &path);

// A write past the file size limit of the process then fails with its message ("het bestand
// wordt te groot") instead of ending the program without a word. Every program calls it at start.
void letOversizedWritesFail();

// Takes other accounts' rights from a file of the running account that holds pupils' data and was
// written before it got the rights of FileRights::OwnerAndGroup. Another account's file, or a
// missing one, is left alone.
void withholdFromOthers(const QString &path);

} // namespace lx
