/*
 * Tests starting programs, opening documents and reading the computer name. Scripts written into
 * temporary folders play the programs and record what they received in files, which the tests poll
 * for. ScriptedBoxes catches the message boxes that would be shown, so the error texts can be
 * compared. A catcher object stands in for the desktop's file handler.
 */
#include "platform/desktop/launch.h"
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// ASSERT_TRUE here only returns from this helper on failure. The caller goes on, and its own
// checks then fail.
void writeFile(const QString &path, const QByteArray &content, bool executable)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// Polls every 20 ms, for up to 10 seconds, until the file opens and is not empty.
bool waitForFile(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() > 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Registered as the handler for file URLs, its open slot records each URL instead of launching
// anything.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

TEST(StartProgram, ArgumentsReachTheProgramAsTheyAreWithoutAShell)
{
    QTemporaryDir dir;
    const QString script = dir.path() + u"/toon"_s;
    // The script writes each argument in brackets on its own line to uit.tmp, then renames it to
    // uit.txt, so the poll never reads half a file.
    writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$PWD/uit.tmp\"; mv \"$PWD/uit.tmp\" \"$PWD/uit.txt\"\n",
              true);
    lx::ui::ScriptedBoxes boxes;
    // Through a shell, the second argument would create the file gehackt and the third would
    // expand. Each one must arrive unchanged.
    const QStringList arguments{u"stil"_s, u"a b; touch gehackt"_s, u"$(id)"_s};
    ASSERT_TRUE(lx::desktop::startProgram(script, arguments));
    ASSERT_TRUE(waitForFile(dir.path() + u"/uit.txt"_s));
    QFile out(dir.path() + u"/uit.txt"_s);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("[stil]\n[a b; touch gehackt]\n[$(id)]\n"));
    EXPECT_FALSE(QFile::exists(dir.path() + u"/gehackt"_s));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(StartProgram, NameWithExeFindsTheProgramWithoutIt)
{
    QTemporaryDir dir;
    writeFile(dir.path() + u"/halvet"_s, "#!/bin/sh\necho ja > \"$PWD/gestart\"\n", true);
    lx::ui::ScriptedBoxes boxes;
    EXPECT_EQ(lx::desktop::resolveProgram(dir.path() + u"/halvet.exe"_s), dir.path() + u"/halvet"_s);
    ASSERT_TRUE(lx::desktop::startProgram(dir.path() + u"/halvet.exe"_s));
    EXPECT_TRUE(waitForFile(dir.path() + u"/gestart"_s));
}

// One failing start: the file name, whether it is created, whether it is executable, and the
// expected box text with %1 for the path.
struct FailingStartRow
{
    const char *name;
    bool create;
    bool executable;
    const char *message;
};

class FailingStart : public ::testing::TestWithParam<FailingStartRow>
{};

TEST_P(FailingStart, GivesADutchErrorBox)
{
    const FailingStartRow row = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + u'/' + QString::fromUtf8(row.name);
    if (row.create)
        writeFile(path, "tekst", row.executable);
    lx::ui::ScriptedBoxes boxes;
    EXPECT_FALSE(lx::desktop::startProgram(path, {u"x"_s}));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, lx::ui::BoxKind::Error);
    EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(row.message).arg(path));
}

// A file that doesn't exist is "not found"; a text file that exists but isn't executable "can not
// be started".
INSTANTIATE_TEST_SUITE_P(Cases, FailingStart, ::testing::Values(
    FailingStartRow{"lx_Help.exe", false, false, "Het programma \"%1\" is niet gevonden."},
    FailingStartRow{"leesmij.txt", true, false, "Het programma \"%1\" kan niet worden gestart."}),
    lx::test::RowName());

TEST(OpenDocument, ExistingDocumentGoesToTheDesktop)
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/handleiding één.pdf"_s;
    writeFile(path, "%PDF", false);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open");
    lx::ui::ScriptedBoxes boxes;
    const bool opened = lx::desktop::openDocument(path);
    // The handler is removed before any check, so a failing ASSERT below can't leave it installed
    // for later tests.
    QDesktopServices::unsetUrlHandler(u"file"_s);
    EXPECT_TRUE(opened);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), path);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(OpenDocument, MissingDocumentGivesADutchErrorBox)
{
    lx::ui::ScriptedBoxes boxes;
    EXPECT_FALSE(lx::desktop::openDocument(u"/bestaat/niet/lx.hlp"_s));
    EXPECT_EQ(boxes.texts(), QStringList{u"Het document \"/bestaat/niet/lx.hlp\" is niet gevonden."_s});
}

TEST(ComputerName, IsTheHostName)
{
    const QString name = lx::desktop::computerName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_LE(name.size(), 255);
}

#include "launch_test.moc"
