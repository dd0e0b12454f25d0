#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lx::desktop {

struct MountedVolume
{
    QString root;   // where it is mounted
    QString device; // "/dev/sdb1"
};

// The drives a homework stick may be on: removable mounted volumes first (their root paths),
// then every line of the stations file that names an existing folder, as it stands; a relative
// folder ("../usb-stick") counts from the folder of the stations file.
QStringList stickDrives(const QString &stationsFile);

// The parts of stickDrives, open for tests: which of the volumes the kernel marks removable,
// with the kernel's block-device folder given.
QList<MountedVolume> mountedVolumes();
QStringList removableRoots(const QList<MountedVolume> &volumes, const QString &sysBlockFolder = QStringLiteral("/sys/block"));
bool isRemovableDevice(const QString &device, const QString &sysBlockFolder = QStringLiteral("/sys/block"));
QStringList stationLines(const QString &stationsFile);
bool isStationFolder(const QString &station);

} // namespace lx::desktop
