#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <stdexcept>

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
