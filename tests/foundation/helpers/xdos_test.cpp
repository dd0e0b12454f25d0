/*
 * Tests the process-wide and system helpers of XDos: the main folder, the private temporary
 * folder, word-list checksums, two-digit year repair, picture loading, starting programs, message
 * boxes and the binding of the mail library. MainDir and the mail binding are global, so tests
 * that change them set them back; the MailBinding fixture does this in TearDown.
 * lx::ui::ScriptedBoxes captures message boxes while it is in scope, so tests can check what would
 * have been shown. Programs started by ExecuteFile run apart from the test, so those tests wait
 * for a file that the child process writes.
 */
#include "foundation/helpers/xdos.h"

#include "platform/mail/mailaccount.h"
#include "platform/mail/mailstatus.h"
#include "platform/text/inifile.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MainDir, IsTheProgramFolderWithItsCaseKept)
{
    // An empty main folder falls back to the folder of the running program.
    XDos::SetMainDir(QString());
    EXPECT_EQ(XDos::MainDir(), QCoreApplication::applicationDirPath());
    XDos::SetMainDir(u"/Scholen/De Linde/LxNet3/"_s);
    // The trailing slash is dropped and .. is resolved, but letter case is kept as given.
    EXPECT_EQ(XDos::MainDir(), u"/Scholen/De Linde/LxNet3"_s);
    XDos::SetMainDir(u"/Scholen/De Linde/LxNet3/../cdbzandor"_s);
    EXPECT_EQ(XDos::MainDir(), u"/Scholen/De Linde/cdbzandor"_s);
    // Reset so that other tests see the default main folder again.
    XDos::SetMainDir(QString());
}

TEST(TempFolder, PrivateToTheProgramAndKept)
{
    // The same path comes back on each call.
    const QString folder = XDos::GetTempPathName();
    EXPECT_EQ(XDos::GetTempPathName(), folder);
    EXPECT_NE(QDir::cleanPath(folder), QDir::cleanPath(QDir::tempPath()));
    EXPECT_FALSE(folder.endsWith(u'/'));
    const QFileInfo info(folder);
    ASSERT_TRUE(info.isDir());
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                    | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    // Creates an empty file with the given prefix and returns its path. A second call gives a
    // different name, and a folder that doesn't exist gives an empty string.
    const QString file = XDos::GetTemporaryFileName(folder, u"lx"_s);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(u"lx"_s));
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_NE(XDos::GetTemporaryFileName(folder, u"lx"_s), file);
    EXPECT_EQ(XDos::GetTemporaryFileName(u"/bestaat/niet"_s, u"lx"_s), QString());
}

struct ChecksumRow
{
    QStringList lines;
    int sum;
};

class WordListChecksum : public ::testing::TestWithParam<ChecksumRow>
{};

TEST_P(WordListChecksum, SumOfCodesModulo256)
{
    EXPECT_EQ(XDos::WordListChecksum(GetParam().lines), GetParam().sum);
}

// The sum of character codes is taken modulo 256: abc is 97 + 98 + 99 = 294, which gives 38, and a
// plus b gives 195 with nothing added between lines. é counts as 233 and € as 0x80, so each
// character is summed as a one-byte code, not as its Unicode value.
INSTANTIATE_TEST_SUITE_P(Cases, WordListChecksum, ::testing::Values(
    ChecksumRow{{}, 0}, ChecksumRow{{u"abc"_s}, 38}, ChecksumRow{{u"a"_s, u"b"_s}, 195},
    ChecksumRow{{u"é"_s}, 233}, ChecksumRow{{u"€"_s}, 0x80}, ChecksumRow{{u""_s, u""_s}, 0}),
    lx::test::NamedBy([](const ChecksumRow &r) {
        return u"%1 lines %2"_s.arg(r.lines.size()).arg(r.lines.join(u' ').replace(u'€', u"euro"_s));
    }));

struct YearRow
{
    QDate in;
    QDate out;
};

class FixTwoDigitYear : public ::testing::TestWithParam<YearRow>
{};

TEST_P(FixTwoDigitYear, Corrects)
{
    EXPECT_EQ(XDos::FixTwoDigitYear(GetParam().in), GetParam().out);
}

// Years below 100 get 1900 added. 2050 and 2051 move back one century, while 2049, 2000 and 1999
// stay. Year 12 keeps its 29 February because 1912 is also a leap year.
INSTANTIATE_TEST_SUITE_P(Cases, FixTwoDigitYear, ::testing::Values(
    YearRow{QDate(85, 3, 12), QDate(1985, 3, 12)}, YearRow{QDate(2049, 1, 1), QDate(2049, 1, 1)},
    YearRow{QDate(2051, 1, 1), QDate(1951, 1, 1)}, YearRow{QDate(2000, 1, 1), QDate(2000, 1, 1)},
    YearRow{QDate(2050, 6, 30), QDate(1950, 6, 30)}, YearRow{QDate(12, 2, 29), QDate(1912, 2, 29)},
    YearRow{QDate(1999, 12, 31), QDate(1999, 12, 31)}),
    lx::test::NamedBy([](const YearRow &r) { return r.in.toString(Qt::ISODate); }));

TEST(ExtractDate, Parts)
{
    const QDate date(2026, 3, 7);
    EXPECT_EQ(XDos::ExtractDay(date), 7);
    EXPECT_EQ(XDos::ExtractMonth(date), 3);
    EXPECT_EQ(XDos::ExtractYear(date), 2026);
}

TEST(Pictures, JpegBitmapAndDamagedFiles)
{
    QTemporaryDir dir;
    // A small solid red picture, saved both as JPEG and as BMP.
    QImage source(8, 6, QImage::Format_RGB32);
    source.fill(QColor(200, 30, 30));
    ASSERT_TRUE(source.save(dir.path() + u"/foto.JPG"_s, "JPEG"));
    ASSERT_TRUE(source.save(dir.path() + u"/meisje.bmp"_s, "BMP"));
    // A JPEG under a .bmp name is no bitmap, but the reader finds out what it is.
    QFile::copy(dir.path() + u"/foto.JPG"_s, dir.path() + u"/praxmod 7.bmp"_s);
    QFile damaged(dir.path() + u"/kapot.jpg"_s);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("geen plaatje");
    damaged.close();

    QPixmap picture;
    ASSERT_TRUE(XDos::AssignGraphicFile(dir.path() + u"/foto.JPG"_s, picture));
    EXPECT_EQ(picture.size(), QSize(8, 6));
    const QColor pixel = picture.toImage().pixelColor(3, 3);
    // JPEG loses detail, so the colour is checked within a tolerance of 12; the BMP below keeps
    // the exact colour.
    EXPECT_NEAR(pixel.red(), 200, 12);
    EXPECT_NEAR(pixel.green(), 30, 12);

    QImage image;
    ASSERT_TRUE(XDos::AssignGraphicFile(dir.path() + u"/meisje.bmp"_s, image));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(200, 30, 30));
    EXPECT_TRUE(XDos::AssignGraphicFile(dir.path() + u"/praxmod 7.bmp"_s, image));

    // A damaged file returns false, and so does the missing file after it.
    EXPECT_FALSE(XDos::AssignGraphicFile(dir.path() + u"/kapot.jpg"_s, picture));
    EXPECT_EQ(picture.size(), QSize(8, 6)) << "a damaged file leaves the picture as it was";
    EXPECT_FALSE(XDos::AssignGraphicFile(dir.path() + u"/weg.bmp"_s, picture));
}

TEST(ComputerName, IsTheDesktopsName)
{
    EXPECT_FALSE(XDos::GetComputerName().isEmpty());
}

TEST(ExecuteFile, StartsAProgramWithItsParametersWithoutAShell)
{
    QTemporaryDir dir;
    const QString program = dir.path() + u"/lx_Help"_s;
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes each argument in brackets on its own line to a temporary file and then
        // renames it, so the polling below never reads a half-written file.
        script.write("#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$PWD/uit.tmp\"; mv \"$PWD/uit.tmp\" \"$PWD/uit.txt\"\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    lx::ui::ScriptedBoxes boxes;
    // The path ends in .exe but the script has no suffix, and it still runs. The quotes keep two
    // words as one argument and ;rm arrives as a plain argument, so no shell reads the line. The
    // third argument becomes the working folder, as $PWD in the script shows.
    EXPECT_GT(XDos::ExecuteFile(program + u".exe"_s, u"stil \"twee woorden\" ;rm"_s, dir.path()), 32);
    QElapsedTimer timer;
    timer.start();
    // Waits up to 10 seconds, in 20 ms steps, for the child process to finish writing.
    while (!QFile::exists(dir.path() + u"/uit.txt"_s) && timer.elapsed() < 10000)
        QThread::msleep(20);
    QFile out(dir.path() + u"/uit.txt"_s);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("[stil]\n[twee woorden]\n[;rm]\n"));
    EXPECT_TRUE(boxes.shown().empty());
}

// Every "Help" button: "lx_Help" of the program folder, no arguments, working in that folder.
TEST(HelpProgram, StartsLxHelpOfTheProgramFolderInThatFolder)
{
    QTemporaryDir dir;
    {
        QFile script(dir.path() + u"/lx_Help"_s);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$#\" > \"$PWD/uit.tmp\"; mv \"$PWD/uit.tmp\" \"$PWD/uit.txt\"\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QString mainDir = XDos::MainDir();
    // StartHelpProgram takes the program from MainDir, so the test points MainDir at the temporary
    // folder and restores it right after the start.
    XDos::SetMainDir(dir.path());
    lx::ui::ScriptedBoxes boxes;
    XDos::StartHelpProgram();
    XDos::SetMainDir(mainDir);
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(dir.path() + u"/uit.txt"_s) && timer.elapsed() < 10000)
        QThread::msleep(20);
    QFile out(dir.path() + u"/uit.txt"_s);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The script echoes its argument count, so 0 proves the help program gets no arguments.
    EXPECT_EQ(out.readAll(), QByteArray("0\n"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(ExecuteFile, MissingProgramOrDocumentGivesTwoAndADutchBox)
{
    lx::ui::ScriptedBoxes boxes;
    // Both calls return 2; the box text calls a .exe path a program and any other path a document.
    EXPECT_EQ(XDos::ExecuteFile(u"/bestaat/niet/halvet.exe"_s, QString(), QString()), 2);
    EXPECT_EQ(XDos::ExecuteFile(u"/bestaat/niet/handleiding.pdf"_s, QString(), QString()), 2);
    EXPECT_EQ(boxes.texts(), (QStringList{u"Het programma \"/bestaat/niet/halvet.exe\" is niet gevonden."_s,
                                          u"Het document \"/bestaat/niet/handleiding.pdf\" is niet gevonden."_s}));
}

TEST(ShowDesktop, NothingToHideHere)
{
    EXPECT_FALSE(XDos::ShowDesktop(false));
    EXPECT_FALSE(XDos::ShowDesktop(true));
}

TEST(ShowStr, PlainBox)
{
    lx::ui::ScriptedBoxes boxes;
    XDos::ShowStr(u"Hallo Els"_s);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, lx::ui::BoxKind::Plain);
    EXPECT_EQ(boxes.shown()[0].text, u"Hallo Els"_s);
}

// The binding of the mail library in the program folder.
class MailBinding : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Unbinds the library and resets the main folder, so the next test starts with nothing
        // loaded.
        XDos::FreeMailDll();
        XDos::SetMainDir(QString());
    }
    QTemporaryDir m_dir;
};

TEST_F(MailBinding, MissingLibraryShowsDllFoutAndSendsNothing)
{
    XDos::SetMainDir(m_dir.path());
    lx::ui::ScriptedBoxes boxes;
    // The library file is looked for in the main folder, which is empty here, so loading fails
    // with one box that names the expected path.
    XDos::LoadMailDll();
    EXPECT_FALSE(XDos::MailDllLoaded());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, u"DLL fout: ik kan geen e-mail versturen, want het bestand "_s + m_dir.path()
                                         + u"/sendora.so ontbreekt. Zet Lexvane opnieuw op deze computer."_s);
    // SendMail without a loaded library returns MailNotLoaded instead of failing.
    EXPECT_EQ(XDos::SendMail(u"a"_s, u"b"_s, u"c@d.nl"_s, u"x"_s, 0, u"c@d.nl"_s), XDos::MailNotLoaded);
    XDos::FreeMailDll(); // nothing bound: nothing happens
    EXPECT_FALSE(XDos::MailDllLoaded());
}

TEST_F(MailBinding, LoadsOnceSendsWithStatusAndFrees)
{
    // LX_BIN_DIR is a compile-time define naming the folder that holds the built mail library.
    XDos::SetMainDir(QStringLiteral(LX_BIN_DIR));
    lx::ui::ScriptedBoxes boxes;
    XDos::LoadMailDll();
    // Loading twice is allowed and shows no box.
    XDos::LoadMailDll();
    EXPECT_TRUE(XDos::MailDllLoaded());
    EXPECT_TRUE(boxes.shown().empty());
    // The account file doesn't exist, so sending ends with MailNoAccount.
    EXPECT_EQ(XDos::SendMail(u"Test"_s, u"x"_s, u"juf@school.nl"_s, m_dir.path() + u"/mail.ini"_s, 0,
                             u"juf@school.nl"_s),
              lx::mail::MailNoAccount);
    XDos::FreeMailDll();
    EXPECT_FALSE(XDos::MailDllLoaded());
    EXPECT_EQ(XDos::SendMail(u"Test"_s, u"x"_s, u"juf@school.nl"_s, QString(), 0, QString()), XDos::MailNotLoaded);
}

TEST_F(MailBinding, MailGoesOutThroughTheSink)
{
    const QString host = qEnvironmentVariable("LX_SMTP_HOST");
    const QString maildir = qEnvironmentVariable("LX_SMTP_MAILDIR");
    // Skipped unless a mail sink is configured through the environment.
    if (host.isEmpty() || maildir.isEmpty())
        GTEST_SKIP() << "no SMTP sink: LX_SMTP_HOST and LX_SMTP_MAILDIR unset (scripts/test sets them)";
    const QString ini = m_dir.path() + u"/mail.ini"_s;
    // A minimal account file: only host and port, in section SetUp.
    lx::IniFile account(ini);
    account.writeString(u"SetUp"_s, u"Host"_s, host);
    account.writeString(u"SetUp"_s, u"Port"_s, qEnvironmentVariable("LX_SMTP_PORT"));
    ASSERT_TRUE(account.save());
    XDos::SetMainDir(QStringLiteral(LX_BIN_DIR));
    XDos::LoadMailDll();
    // A fresh UUID in the body picks out this test's message among any others in the sink.
    const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_EQ(XDos::SendMail(u"Rapportage Lexvane - groep 8"_s, u"<html>"_s + marker + u"</html>"_s,
                             u"meester@school.nl"_s, ini, 0, u"meester@school.nl"_s),
              lx::mail::MailSent);
    bool found = false;
    QElapsedTimer timer;
    timer.start();
    while (!found && timer.elapsed() < 10000) {
        // Delivered messages appear as files in the new subfolder of the maildir; each is read in
        // full and searched for the marker.
        for (const QFileInfo &file : QDir(maildir + u"/new"_s).entryInfoList(QDir::Files)) {
            QFile f(file.filePath());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(marker.toLatin1()))
                found = true;
        }
        QThread::msleep(50);
    }
    EXPECT_TRUE(found);
}

TEST(MailStatusText, DutchForEveryStatus)
{
    for (int status = -1; status <= 7; ++status)
        EXPECT_FALSE(XDos::MailStatusText(status).isEmpty());
    EXPECT_EQ(XDos::MailStatusText(lx::mail::MailNoConnection), u"De mailserver is niet bereikbaar."_s);
    EXPECT_TRUE(XDos::MailStatusText(lx::mail::MailNoTls).contains(u"geen beveiligde verbinding (TLS)"_s));
}
