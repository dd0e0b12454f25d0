/*
 * Checks how removable drives and station folders are found. A block-device tree that the fixture
 * builds in a temporary folder is passed as the root to each call. removableRoots and
 * isRemovableDevice read the removable flags of that tree. stationLines and stickDrives read a
 * stations file written with cp1252::writeLines, relative to that same temporary folder.
 */
#include "platform/desktop/drives.h"

#include "platform/text/cp1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A kernel block-device tree of its own: sda fixed with one partition, sdb removable with one,
// mmcblk0 removable without partitions, sr0 a CD drive.
class StickDrives : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // m_sys replaces the system's block-device folder in every call, so the real machine's
        // disks play no part.
        m_sys = m_dir.path() + u"/block"_s;
        disk(u"sda"_s, "0", {u"sda1"_s});
        disk(u"sdb"_s, "1", {u"sdb1"_s});
        disk(u"mmcblk0"_s, "1", {});
        disk(u"sr0"_s, "1", {});
    }

    // Makes folder name, one subfolder per partition, and a removable file holding the flag and a
    // newline, for example "1\n" for sdb. Partition folders get no flag of their own.
    void disk(const QString &name, const QByteArray &removable, const QStringList &partitions)
    {
        QDir().mkpath(m_sys + u'/' + name);
        for (const QString &partition : partitions)
            QDir().mkpath(m_sys + u'/' + name + u'/' + partition);
        QFile flag(m_sys + u'/' + name + u"/removable"_s);
        ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
        flag.write(removable + '\n');
    }

    QTemporaryDir m_dir;
    QString m_sys;
};

TEST_F(StickDrives, OnlyRemovableVolumesInMountOrder)
{
    // The list mixes a fixed disk, two removable ones, a pseudo file system and a network share.
    // Only the mounts on removable devices are expected, in list order.
    const QList<lx::desktop::MountedVolume> volumes{
        {u"/"_s, u"/dev/sda1"_s},
        {u"/media/juf/STICK"_s, u"/dev/sdb1"_s},
        {u"/proc"_s, u"proc"_s},
        {u"/media/juf/KAART"_s, u"/dev/mmcblk0"_s},
        {u"/mnt/net"_s, u"//server/share"_s},
    };
    EXPECT_EQ(lx::desktop::removableRoots(volumes, m_sys),
              (QStringList{u"/media/juf/STICK"_s, u"/media/juf/KAART"_s}));
}

TEST_F(StickDrives, DeviceFlags)
{
    // sdb1 has no flag file, so a partition counts through its disk's flag. /dev/sdz1 has no
    // folder in the tree, and tmpfs is no device path.
    EXPECT_TRUE(lx::desktop::isRemovableDevice(u"/dev/sdb1"_s, m_sys));
    EXPECT_TRUE(lx::desktop::isRemovableDevice(u"/dev/sdb"_s, m_sys));
    EXPECT_FALSE(lx::desktop::isRemovableDevice(u"/dev/sda1"_s, m_sys));
    EXPECT_FALSE(lx::desktop::isRemovableDevice(u"/dev/sdz1"_s, m_sys));
    EXPECT_FALSE(lx::desktop::isRemovableDevice(u"tmpfs"_s, m_sys));
}

TEST_F(StickDrives, StationLinesThatAreFoldersFollowAsTheyStand)
{
    const QString stations = m_dir.path() + u"/stations.txt"_s;
    const QString schijf = m_dir.path() + u"/schijf"_s;
    const QString leerlingen = m_dir.path() + u"/leerlingen é"_s;
    ASSERT_TRUE(QDir().mkpath(schijf) && QDir().mkpath(leerlingen));
    // The lines are a drive letter, an empty line, a folder padded with spaces, a folder with an
    // accent, a missing folder, and the stations file itself.
    ASSERT_TRUE(lx::cp1252::writeLines(stations, {u"H:"_s, u""_s, u"  "_s + schijf + u"  "_s, leerlingen,
                                                  m_dir.path() + u"/bestaat-niet"_s, stations}));
    // A drive letter that is no folder here, a missing folder and a file are not offered.
    EXPECT_EQ(lx::desktop::stationLines(stations), (QStringList{schijf, leerlingen}));
    // stickDrives may list real drives first, so only its last two entries are compared.
    const QStringList all = lx::desktop::stickDrives(stations);
    ASSERT_GE(all.size(), 2);
    EXPECT_EQ(all.mid(all.size() - 2), (QStringList{schijf, leerlingen}));
}

// A school folder that moves keeps its stations: "../usb-stick" counts from the program folder.
TEST_F(StickDrives, RelativeStationLinesCountFromTheFolderOfTheFile)
{
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + u"/lxnet3"_s) && QDir().mkpath(m_dir.path() + u"/usb-stick"_s));
    const QString stations = m_dir.path() + u"/lxnet3/stations.txt"_s;
    ASSERT_TRUE(lx::cp1252::writeLines(stations, {u"../usb-stick"_s, u"geen-map"_s}));
    // geen-map is relative as well but has no folder, so only the cleaned path of ../usb-stick is
    // left.
    EXPECT_EQ(lx::desktop::stationLines(stations), QStringList{QDir::cleanPath(m_dir.path() + u"/usb-stick"_s)});
}

TEST_F(StickDrives, MissingStationsFileAddsNothing)
{
    EXPECT_TRUE(lx::desktop::stationLines(m_dir.path() + u"/stations.txt"_s).isEmpty());
}
