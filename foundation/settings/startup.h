#pragma once

#include <exception>
#include <functional>

class QWidget;

// The start of every program: reading its settings and building its main window, whose tables
// open as it is built.
namespace Startup {

// The exit code of a program that did not start, after it told the user why.
constexpr int NotStarted = 1;

// Runs the start. A table the user may not read, a log-on the school's server refuses, or any
// other failure, is told in the error box and the program is to end; a school server that is
// away or full is told with the question whether to try again, and "Ja" waits for the server
// before the start runs again. True when the start succeeded; false when the program is to end
// (normally, with NotStarted). From here on a grid's failed read is told in the error box.
bool Run(const std::function<void()> &start);

// Whether the error is the school's server being away, full or refusing the log-on: what Run
// handles for every program alike.
bool ServerFailure(std::exception_ptr error);

// A part of a window's start that the window can do without (it opens with that work off): its
// failure is told in the error box and the start goes on. A server failure is thrown on to Run,
// as a window without its server is of no use. True when the part ran.
bool RunPart(const std::function<void()> &part);

} // namespace Startup
