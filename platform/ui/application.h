#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

namespace lx::ui {

// A check that refuses an action shows its own message and then throws Abort: the action ends
// and nothing more is shown.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Abort"; }
};

// An error whose text is meant for the user as it stands (UTF-8 Dutch text).
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The text the application's error box shows for an exception; empty for Abort.
QString exceptionText(std::exception_ptr error);
// Shows the application's error box for the exception (nothing for Abort).
void showException(std::exception_ptr error);
// Runs the handler; an exception that escapes it is shown in the application's error box.
// Returns the handler's result, or false after an exception.
bool runGuarded(const std::function<bool()> &handler);

// Loads Qt's own Dutch texts (file dialogs, standard buttons, context menus) into the
// application. Returns false when the translations are not installed.
bool installDutchQtTexts(QCoreApplication &app);

// The application object of every program: an exception that escapes an event handler ends in
// the error box instead of ending the program, Qt's own dialogs speak Dutch, and the end of the
// desktop session closes the windows as the user's close does (sessionend.h), and a write past
// the file size limit fails with its message instead of ending the program.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace lx::ui
