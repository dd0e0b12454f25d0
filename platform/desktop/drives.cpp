/*
 * Finds the drives a homework stick may be on, from two sources: mounted volumes whose kernel
 * block device is flagged removable, and folders listed in a hand-typed stations file. Removable
 * roots come first, each once. Station lines are resolved against the stations file's folder and
 * kept only when they name an existing folder. The block-device folder is a parameter, so tests
 * can point at a tree of their own.
 */
#include "platform/desktop/drives.h"

#include "platform/text/cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

using namespace Qt::StringLiterals;

namespace lx::desktop {

namespace {

bool readsOne(const QString &path)
{
    QFile file(path);
    // True only when the trimmed content is exactly "1"; a missing or unreadable file gives false.
    return file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "1";
}

} // namespace

QList<MountedVolume> mountedVolumes()
{
    QList<MountedVolume> result;
    for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
        // Volumes that are invalid or not ready are left out.
        if (storage.isValid() && storage.isReady())
            result.append({storage.rootPath(), QString::fromLocal8Bit(storage.device())});
    }
    return result;
}

// "/dev/sdb1" is partition sdb1 of the disk sdb; the kernel keeps the flag with the disk.
bool isRemovableDevice(const QString &device, const QString &sysBlockFolder)
{
    if (!device.startsWith(u"/dev/"_s))
        return false;
    const QString name = QFileInfo(device).fileName();
    if (name.isEmpty())
        return false;
    // A whole disk such as "/dev/sdb" has its own folder with the flag.
    if (QFileInfo::exists(sysBlockFolder + u'/' + name + u"/removable"_s))
        return readsOne(sysBlockFolder + u'/' + name + u"/removable"_s);
    // For a partition such as "sdb1", the disk "sdb" matches by prefix and has a subfolder "sdb1",
    // so "sdb/removable" is read. The prefix alone does not decide.
    const QStringList disks = QDir(sysBlockFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &disk : disks) {
        if (name.startsWith(disk) && QFileInfo::exists(sysBlockFolder + u'/' + disk + u'/' + name))
            return readsOne(sysBlockFolder + u'/' + disk + u"/removable"_s);
    }
    return false;
}

QStringList removableRoots(const QList<MountedVolume> &volumes, const QString &sysBlockFolder)
{
    QStringList roots;
    for (const MountedVolume &volume : volumes) {
        // A root mounted from several removable devices is listed once.
        if (isRemovableDevice(volume.device, sysBlockFolder) && !roots.contains(volume.root))
            roots << volume.root;
    }
    return roots;
}

bool isStationFolder(const QString &station)
{
    // "E:" alone names the current folder of that drive on Windows; its root is meant.
    const QString path = station.size() == 2 && station.endsWith(u':') ? station + u'/' : station;
    return QFileInfo(path).isDir();
}

QStringList stationLines(const QString &stationsFile)
{
    QStringList lines;
    QStringList result;
    // An unreadable stations file offers no drives.
    if (!lx::cp1252::readLines(stationsFile, lines))
        return result;
    const QDir home = QFileInfo(stationsFile).absoluteDir();
    for (const QString &line : lines) {
        QString station = line.trimmed();
        // "E:" and "E:\stick" keep their drive letter and are not made relative. With the stations
        // file in "/srv/lx", "../usb-stick" becomes "/srv/usb-stick".
        const bool driveLetter = station.size() >= 2 && station.at(1) == u':' && station.at(0).isLetter();
        if (!station.isEmpty() && !driveLetter && QDir::isRelativePath(station))
            station = QDir::cleanPath(home.absoluteFilePath(station));
        // The file is typed by hand: a line that names no folder is no drive to offer.
        if (!station.isEmpty() && isStationFolder(station))
            result << station;
    }
    return result;
}

QStringList stickDrives(const QString &stationsFile)
{
    // The two lists are joined without removing names that appear in both.
    return removableRoots(mountedVolumes()) + stationLines(stationsFile);
}

} // namespace lx::desktop
