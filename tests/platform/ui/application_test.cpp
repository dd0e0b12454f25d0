#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QMap>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

TEST(ErrorBox, ExceptionFromAHandlerShowsItsTextInAnErrorBox)
{
    lx::ui::ScriptedBoxes boxes;
    const bool result = lx::ui::runGuarded([]() -> bool {
        throw lx::ui::UserError(u"Ik kan het bestand \"één.txt\" niet openen."_s);
    });
    EXPECT_FALSE(result);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, lx::ui::BoxKind::Error);
    EXPECT_EQ(boxes.shown()[0].text, u"Ik kan het bestand \"één.txt\" niet openen."_s);
}

TEST(ErrorBox, SilentAbortShowsNothing)
{
    lx::ui::ScriptedBoxes boxes;
    EXPECT_FALSE(lx::ui::runGuarded([]() -> bool { throw lx::ui::Abort(); }));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(ErrorBox, UnknownExceptionGetsADutchText)
{
    lx::ui::ScriptedBoxes boxes;
    lx::ui::runGuarded([]() -> bool { throw 42; });
    EXPECT_EQ(boxes.texts(), QStringList{u"Er is een onbekende fout opgetreden."_s});
}

TEST(ErrorBox, HandlerResultPassesThrough)
{
    lx::ui::ScriptedBoxes boxes;
    EXPECT_TRUE(lx::ui::runGuarded([] { return true; }));
    EXPECT_TRUE(boxes.shown().empty());
}

// A real application object: the exceptions are thrown from event handlers inside its loop,
// and the loop goes on afterwards.
TEST(ErrorBox, ApplicationCatchesExceptionsOfEventHandlersAndKeepsRunning)
{
    QProcess probe;
    probe.start(QStringLiteral(LX_BIN_DIR "/lx_ui_errorbox_probe"), {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{u"error:Het bestand kon niet worden gelezen: é"_s, u"handled:1"_s}));
}

// Every program's application speaks Dutch in Qt's dialogs too: month names, the file dialogs'
// dates and file types, whatever the desktop's language. What the suite stores keeps its form, and
// the programs it starts get the desktop's environment.
// A program started under a file size limit (ulimit -f) that saves a larger file is not ended by
// the system's signal without a word: the save fails with its message and the program goes on.
TEST(FileSizeLimit, ASaveTooLargeForTheLimitFailsWithItsMessage)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("woorden.lst"));
    QProcess probe;
    probe.setChildProcessModifier([] {
        struct rlimit limit = {16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    probe.start(QStringLiteral(LX_BIN_DIR "/lx_ui_writelimit_probe"), {target});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << "ended by signal " << probe.exitCode();
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
              QStringLiteral("Ik kan het bestand \"%1\" niet schrijven (het bestand wordt te groot). "
                             "Het bestand is gebleven zoals het was.")
                  .arg(target));
    EXPECT_FALSE(QFile::exists(target));
}

TEST(DutchQtTexts, TheApplicationShowsDutchDatesAndFileTypesAndStoresAsBefore)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_TIME"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(LX_BIN_DIR "/lx_ui_locale_probe"), {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0);
    QMap<QString, QString> shown;
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        shown.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    EXPECT_EQ(shown.value(u"default"_s), u"nl_NL"_s);
    EXPECT_EQ(shown.value(u"month"_s), u"dec."_s);
    EXPECT_EQ(shown.value(u"dialogdate"_s), u"03-12-2026 09:05"_s);
    EXPECT_FALSE(shown.value(u"filetype"_s).contains(u"text"_s, Qt::CaseInsensitive)) << shown.value(u"filetype"_s).toStdString();
    EXPECT_EQ(shown.value(u"stored"_s), u"2.5 2.5 2026-12-03T09:05:00 3 Dec 2026"_s);
    EXPECT_EQ(shown.value(u"LC_TIME"_s), u"<unset>"_s);
    EXPECT_EQ(shown.value(u"clocale"_s), u"C.UTF-8"_s);
}

// Qt's own dialogs and buttons speak Dutch once the application has loaded its texts.
TEST(DutchQtTexts, FileDialogAndStandardButtonsAreDutch)
{
    ASSERT_TRUE(lx::ui::installDutchQtTexts(*QCoreApplication::instance()));
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), u"Annuleren"_s);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), u"Opslaan"_s);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), u"Openen"_s);

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labels;
    for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto *label = dialog.findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        labels << label->text();
    }
    EXPECT_EQ(labels, (QStringList{u"Zoeken in:"_s, u"Bestands&naam:"_s, u"Bestanden van type:"_s}));
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>())
        QCoreApplication::removeTranslator(translator);
}
