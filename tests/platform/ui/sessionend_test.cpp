#include "platform/ui/messagebox.h"
#include "platform/ui/sessionend.h"
#include "tests/support/sessionend.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using lx::test::EndSession;
using lx::test::RunToSessionEnd;
using lx::ui::Answer;

namespace {

// A program's main window: its close is journalled.
class Window : public QMainWindow
{
public:
    explicit Window(QStringList &journal) : m_journal(journal) {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        m_journal << u"window closed"_s;
        QMainWindow::closeEvent(event);
    }

private:
    QStringList &m_journal;
};

// A form that stores on close, as the programs' forms do; onClose runs first and may refuse.
class Form : public QDialog
{
public:
    Form(const QString &name, QStringList &journal, QWidget *parent) : QDialog(parent), m_name(name), m_journal(journal)
    {
        setObjectName(name);
    }
    std::function<bool()> onClose = [] { return true; };

    void reject() override
    {
        if (!onClose())
            return;
        m_journal << m_name + u" stored"_s;
        QDialog::reject();
    }

private:
    QString m_name;
    QStringList &m_journal;
};

// The program's loop ends only after every open form had its own close, the innermost first,
// and no box was shown while the forms closed: a question gets the answer that keeps the work.
TEST(SessionEnd, ClosesTheFormsInnermostFirstThenTheWindowsAndEndsTheLoop)
{
    lx::ui::ScriptedBoxes boxes;
    QStringList journal;
    Window window(journal);
    Form outer(u"outer"_s, journal, &window);
    Form inner(u"inner"_s, journal, &outer);
    outer.onClose = [&] {
        const bool keep = lx::ui::askYesNo(u"Wilt u de wijzigingen bewaren?"_s, &outer, Answer::Yes, Answer::Yes);
        const bool drop = lx::ui::askYesNo(u"Wilt u deze leerling verwijderen?"_s, &outer);
        lx::ui::information(u"Het is bewaard."_s, &outer);
        journal << u"outer asked: %1 %2"_s.arg(keep ? u"bewaren"_s : u"-"_s, drop ? u"verwijderen"_s : u"-"_s);
        return true;
    };
    EXPECT_FALSE(lx::ui::sessionEnding());
    bool endingSeen = false;
    inner.onClose = [&] {
        endingSeen = lx::ui::sessionEnding();
        return true;
    };
    const bool ended = RunToSessionEnd([&] {
        window.show();
        QTimer::singleShot(0, &outer, [&] {
            QTimer::singleShot(0, &inner, [] { EndSession(); });
            inner.exec();
        });
        outer.exec();
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(journal, (QStringList{u"inner stored"_s, u"outer asked: bewaren -"_s, u"outer stored"_s,
                                    u"window closed"_s}))
        << journal.join(u" / "_s).toStdString();
    EXPECT_TRUE(endingSeen);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(lx::ui::sessionEnding());  // over with its watcher
}

// A form that will not close, and a form that a close path opens, do not keep the program.
TEST(SessionEnd, AFormThatWillNotCloseOrAFormOpenedWhileClosingDoesNotKeepTheProgram)
{
    lx::ui::ScriptedBoxes boxes;
    QStringList journal;
    Window window(journal);
    Form stubborn(u"stubborn"_s, journal, &window);
    stubborn.onClose = [] { return false; };
    Form asking(u"asking"_s, journal, &window);
    Form opened(u"opened"_s, journal, &asking);
    asking.onClose = [&] {
        opened.exec();
        return true;
    };
    const bool ended = RunToSessionEnd([&] {
        window.show();
        QTimer::singleShot(0, &asking, [&] {
            QTimer::singleShot(0, &stubborn, [] { EndSession(); });
            stubborn.exec();
        });
        asking.exec();
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(journal, (QStringList{u"opened stored"_s, u"asking stored"_s, u"window closed"_s}))
        << journal.join(u" / "_s).toStdString();
}

// A real question box open when the session ends is closed; the caller gets the answer meant
// for the end of the session, not the box's escape button.
TEST(SessionEnd, AQuestionOpenWhenTheSessionEndsGetsItsSessionEndAnswer)
{
    for (const Answer atEnd : {Answer::Yes, Answer::No}) {
        QWidget owner;
        std::optional<bool> answered;
        const bool ended = RunToSessionEnd([&] {
            owner.show();
            QTimer::singleShot(0, &owner, [] { EndSession(); });
            answered = lx::ui::askYesNo(u"Wilt u toch afsluiten?"_s, &owner, Answer::Yes, atEnd);
        });
        EXPECT_TRUE(ended);
        ASSERT_TRUE(answered.has_value());
        EXPECT_EQ(*answered, atEnd == Answer::Yes);
    }
}

// A real program's application object, the signal sent from outside as a logout sends it: the
// form and then the window store, and the program ends normally.
TEST(SessionEnd, TheApplicationOfEveryProgramStoresOnTheSignalAndEnds)
{
    QProcess probe;
    probe.start(QStringLiteral(LX_BIN_DIR "/lx_ui_sessionend_probe"), {});
    ASSERT_TRUE(probe.waitForStarted(30000));
    QByteArray output;
    while (!output.contains("ready\n") && probe.waitForReadyRead(60000))
        output += probe.readAllStandardOutput();
    ASSERT_TRUE(output.contains("ready\n")) << output.toStdString();
    probe.terminate();
    ASSERT_TRUE(probe.waitForFinished(60000));
    output += probe.readAllStandardOutput();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{u"ready"_s, u"form stored"_s, u"window stored"_s, u"ended"_s}))
        << output.toStdString();
}

} // namespace
