/*
 * Sorts the names in a stick folder into missing, plain file or refused, and turns a refusal into
 * a Dutch EStickFileError. Entry is the base: CheckReadable and CheckWritable throw exactly when
 * it refuses. CheckReplaceable is looser and lets a link pass, because the writer replaces the
 * link itself. WriteRefused tells whether a failed write came from rights or protection rather
 * than a full or missing stick.
 */
#include "foundation/homework/stickentries.h"

#include "foundation/homework/pupildat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace StickEntries {
namespace {

QString shown(const QString &stickFolder, const QString &name)
{
    return QDir::toNativeSeparators(QDir(stickFolder).filePath(name));
}

bool folderIsLink(const QString &stickFolder)
{
    const QFileInfo folder(stickFolder);
    // An existing path that is not a folder counts too. A folder that is missing gives false here,
    // so Entry then reports its names as Missing.
    return folder.isSymLink() || (folder.exists() && !folder.isDir());
}

} // namespace

TEntry Entry(const QString &stickFolder, const QString &name)
{
    // The folder is checked first: through a linked folder every name would lie outside the stick.
    if (folderIsLink(stickFolder))
        return TEntry::Refused;
    // QFileInfo looks at the name itself for isSymLink, and through it for the rest.
    const QFileInfo info(QDir(stickFolder).filePath(name));
    if (info.isSymLink())
        return TEntry::Refused;
    if (!info.exists())
        return TEntry::Missing;
    // Something that exists but is no plain file, such as a folder or a device, is refused as
    // well.
    return info.isFile() ? TEntry::PlainFile : TEntry::Refused;
}

void CheckStickFolder(const QString &stickFolder)
{
    // Unlike Entry, a folder that is gone also throws here, because isDir is false for it.
    if (folderIsLink(stickFolder) || !QFileInfo(stickFolder).isDir())
        throw PupilDat::EStickFileError(
            u"De map \"%1\" op de usb-stick is geen gewone map. Ik lees en schrijf daar niets."_s.arg(
                QDir::toNativeSeparators(stickFolder)));
}

QString NotReadMessage(const QString &stickFolder, const QString &name)
{
    return u"\"%1\" op de usb-stick is geen gewoon bestand. Ik lees het niet. Laat de leerkracht de huiswerk "
           u"usb-stick opnieuw maken."_s.arg(shown(stickFolder, name));
}

void CheckReadable(const QString &stickFolder, const QString &name)
{
    if (Entry(stickFolder, name) == TEntry::Refused)
        throw PupilDat::EStickFileError(NotReadMessage(stickFolder, name));
}

void CheckWritable(const QString &stickFolder, const QString &name)
{
    if (Entry(stickFolder, name) == TEntry::Refused)
        throw PupilDat::EStickFileError(
            u"\"%1\" op de usb-stick is geen gewoon bestand. Ik schrijf er niets in. Laat de leerkracht de "
            u"huiswerk usb-stick opnieuw maken."_s.arg(shown(stickFolder, name)));
}

void CheckReplaceable(const QString &stickFolder, const QString &name)
{
    CheckStickFolder(stickFolder);
    const QFileInfo info(QDir(stickFolder).filePath(name));
    // Any link passes here, even one that points to a folder or to nothing, since isSymLink is
    // tested before exists.
    if (!info.isSymLink() && info.exists() && !info.isFile())
        throw PupilDat::EStickFileError(
            u"Op de usb-stick staat \"%1\", maar dat is geen gewoon bestand. Haal het van de usb-stick en "
            u"probeer het opnieuw."_s.arg(shown(stickFolder, name)));
}

bool WriteRefused(const QString &stickFolder)
{
#ifdef Q_OS_UNIX
    // The rights of the account the program runs as, and the file system's own refusal.
    if (::faccessat(AT_FDCWD, QFile::encodeName(stickFolder).constData(), W_OK, AT_EACCESS) == 0)
        return false;
    // errno is read straight after the failing call. ENOENT for a folder that is gone gives false.
    return errno == EACCES || errno == EPERM || errno == EROFS;
#else
    const QFileInfo folder(stickFolder);
    // A folder that is gone fails isDir, so it gives false here as well.
    return folder.isDir() && !folder.isWritable();
#endif
}

} // namespace StickEntries
