// Runs a real lx::ui::Application with a main window and a modal form above it, as the programs
// do, prints "ready" once the form is up and waits. The end of the desktop session (SIGTERM from
// the test) should close the form and then the window, each printing what it stored.
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class Window : public QMainWindow
{
protected:
    void closeEvent(QCloseEvent *event) override
    {
        say("window stored");
        QMainWindow::closeEvent(event);
    }
};

class Form : public QDialog
{
public:
    using QDialog::QDialog;
    void reject() override
    {
        if (lx::ui::askYesNo(u"Wilt u de wijzigingen bewaren?"_s, this, lx::ui::Answer::Yes, lx::ui::Answer::Yes))
            say("form stored");
        QDialog::reject();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        QTimer::singleShot(0, this, [] { say("ready"); });
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lx::ui::Application app(argc, argv);
    // Ends the probe should the signal never come.
    QTimer::singleShot(60000, [] { std::_Exit(3); });
    Window window;
    window.show();
    Form form(&window);
    QTimer::singleShot(0, &form, [&form] { form.exec(); });
    const int code = app.exec();
    say("ended");
    return code;
}
