/*
 * Checks that the installer's WriteDemoPictures renews a demo board image only while the file
 * still holds one of the suite's earlier drawings. Each parameter row pairs a file name with an
 * earlier drawing and today's drawing. The fixture writes the earlier one into a temporary product
 * folder in the installer's own encoding, runs the installer and compares the decoded pixels by
 * checksum. A second run shows the renewal happens once, and a one-pixel edit shows a school's own
 * picture is left as it is.
 */
#include "tools/lxinstall/demoschool.h"

#include "exercises/support/pictures.h"
#include "exercises/support/rewardpictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The board as the suite first delivered it: light rules every 34 pixels across the paper,
// through the words of whatever module stood on it.
QImage ruledEvery34()
{
    QImage image = lx::pictures::Background();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB0, 0xD0, 0xF0), 1));
    // The board starts at 128,64 and is 768x384, so its bottom is 447 and lines run at y 134, 168
    // up to 406, nine in all, from x 172 to 851.
    const QRect board(1024 / 8, 768 / 12, 1024 * 3 / 4, 768 / 2);
    for (int y = board.top() + 70; y < board.bottom() - 40; y += 34)
        p.drawLine(board.left() + 44, y, board.right() - 44, y);
    return image;
}

// The mouse holes as delivered before, at the places of the form's hot spots then.
QImage earlierMouseHoles(const std::function<QRect(const QRect &)> &arch)
{
    QImage image(1024, 768, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xE8, 0xD0, 0xA8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9A, 0x6A, 0x3A));
    p.drawRect(0, 470, 1024, 30);
    p.setBrush(QColor(0x30, 0x20, 0x10));
    for (const QRect &hole : {QRect(525, 143, 129, 113), QRect(219, 99, 127, 122), QRect(300, 196, 127, 113)})
        p.drawChord(arch(hole), 0, 180 * 16);
    return image;
}

// As first delivered: lower than the headings written on them.
QImage lowMouseHoles()
{
    // The first hot spot, 525,143 at 129x113, becomes an ellipse 109x153 with its top at 163, so
    // its arch starts 20 pixels below the hot spot.
    return earlierMouseHoles([](const QRect &hole) { return hole.adjusted(10, 20, -10, 60); });
}

// Then as high as their headings, but the third over the second.
QImage overlappingMouseHoles()
{
    // The height becomes 2h-6, so the upper half alone is about as tall as the hot spot: 113 gives
    // an ellipse 220 high from 145, whose centre and flat base lie on row 255, the hot spot's
    // bottom row.
    return earlierMouseHoles([](const QRect &hole) { return hole.adjusted(2, 2, -2, hole.height() - 4); });
}

struct EarlierRow
{
    const char *name;
    QString file;
    std::function<QImage()> earlier;  // a version the suite delivered before
    std::function<QImage()> now;      // the one it delivers today
};

// Gives each row its short name in gtest's output in place of a byte dump of the struct.
void PrintTo(const EarlierRow &row, std::ostream *os) { *os << row.name; }

class DemoPictures : public ::testing::TestWithParam<EarlierRow>
{
protected:
    QStringList install()
    {
        QStringList report;
        lx::install::InstallContext context;
        context.productDir = m_root.path();
        context.report = &report;
        // Installs into the temporary root and collects the lines the installer reports; the tests
        // look for "vernieuwd" among them.
        lx::install::WriteDemoPictures(context);
        return report;
    }
    QString path(const QString &file) const { return m_root.path() + u"/images/"_s + file; }
    void put(const QString &file, const QImage &image)
    {
        // An ASSERT in a helper only returns from the helper, so callers wrap put() in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QDir().mkpath(m_root.path() + u"/images"_s));
        QFile out(path(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The file holds exactly what DemoPictureBytes makes of the image, the same encoding the
        // installer uses.
        const QByteArray bytes = lx::install::DemoPictureBytes(image);
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    QByteArray read(const QString &file) const
    {
        QFile in(path(file));
        // A missing or unreadable file reads as an empty array.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    // Compares decoded pixels, not bytes, so the file format the installer writes does not matter.
    QByteArray pixels(const QString &file) const { return lx::install::DemoPictureChecksum(QImage(path(file))); }

    QTemporaryDir m_root;
};

// A school that still has the suite's earlier picture gets the redrawn one; a second run changes
// nothing.
TEST_P(DemoPictures, TheSuitesEarlierPictureIsRenewedOnce)
{
    const EarlierRow row = GetParam();
    ASSERT_NO_FATAL_FAILURE(put(row.file, row.earlier()));
    const QStringList report = install();
    EXPECT_EQ(pixels(row.file), lx::install::DemoPictureChecksum(row.now()));
    EXPECT_TRUE(report.contains(u"Afbeelding vernieuwd: images/"_s + row.file)) << report.join(u'\n').toStdString();

    const QByteArray renewed = read(row.file);
    // Keeping both the bytes and the modification time shows that the second run did not write the
    // file at all, not merely that it wrote the same bytes again.
    const QDateTime written = QFileInfo(path(row.file)).lastModified();
    const QStringList again = install();
    EXPECT_EQ(read(row.file), renewed);
    EXPECT_EQ(QFileInfo(path(row.file)).lastModified(), written);
    EXPECT_EQ(again.filter(u"vernieuwd"_s), QStringList()) << "the second run";
}

// A picture the school changed, however little, stays as the school left it.
TEST_P(DemoPictures, APictureTheSchoolChangedStays)
{
    const EarlierRow row = GetParam();
    // One changed pixel at 500,700 is all that separates this file from the earlier drawing, and
    // the installer must still leave it as written.
    QImage own = row.earlier().convertToFormat(QImage::Format_RGB888);
    own.setPixelColor(500, 700, QColor(0x12, 0x34, 0x56));
    ASSERT_NO_FATAL_FAILURE(put(row.file, own));
    const QByteArray before = read(row.file);
    const QStringList report = install();
    EXPECT_EQ(read(row.file), before);
    EXPECT_EQ(report.filter(u"vernieuwd"_s), QStringList());
}

// Some files appear with more than one earlier drawing, each of which must be recognised; praxmod
// 6 and 8 are renewed to the plain background.
INSTANTIATE_TEST_SUITE_P(Boards, DemoPictures, ::testing::Values(
    EarlierRow{"praxmod3_plain", u"praxmod 3.bmp"_s, [] { return lx::pictures::Background(); },
               [] { return lx::pictures::Background(lx::pictures::ModuleBoard(3)); }},
    EarlierRow{"praxmod3_ruled", u"praxmod 3.bmp"_s, ruledEvery34,
               [] { return lx::pictures::Background(lx::pictures::ModuleBoard(3)); }},
    EarlierRow{"praxmod5_ruled", u"praxmod 5.bmp"_s, ruledEvery34,
               [] { return lx::pictures::Background(lx::pictures::ModuleBoard(5)); }},
    EarlierRow{"praxmod6_ruled", u"praxmod 6.bmp"_s, ruledEvery34, [] { return lx::pictures::Background(); }},
    EarlierRow{"praxmod7_eightRows", u"praxmod 7.bmp"_s,
               [] { return lx::pictures::Background(1024, 768, {184 + 28, 40}); },
               [] { return lx::pictures::Background(lx::pictures::ModuleBoard(7)); }},
    EarlierRow{"praxmod7_ruled", u"praxmod 7.bmp"_s, ruledEvery34,
               [] { return lx::pictures::Background(lx::pictures::ModuleBoard(7)); }},
    EarlierRow{"praxmod8_ruled", u"praxmod 8.bmp"_s, ruledEvery34, [] { return lx::pictures::Background(); }},
    EarlierRow{"praxmod11_ruled", u"praxmod 11.bmp"_s, ruledEvery34, [] { return lx::pictures::BoardScene(); }},
    EarlierRow{"praxmod13_lowHoles", u"praxmod 13.bmp"_s, lowMouseHoles, [] { return lx::pictures::MouseScene(); }},
    EarlierRow{"praxmod13_overlappingHoles", u"praxmod 13.bmp"_s, overlappingMouseHoles,
               [] { return lx::pictures::MouseScene(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// A fresh installation gets every picture; the ones the school already has of today stay untouched.
TEST(DemoPicturesFresh, TodaysPicturesAreNeverRewritten)
{
    QTemporaryDir root;
    QStringList report;
    lx::install::InstallContext context;
    context.productDir = root.path();
    context.report = &report;
    lx::install::WriteDemoPictures(context);
    const QStringList files = QDir(root.path() + u"/images"_s).entryList(QDir::Files);
    // The count of 13 ties the test to the set of files WriteDemoPictures writes, so a new picture
    // means changing this number.
    ASSERT_EQ(files.size(), 13);
    for (const QString &file : files)
        EXPECT_FALSE(lx::install::IsEarlierDemoPicture(file, root.path() + u"/images/"_s + file)) << file.toStdString();
}

} // namespace
