#pragma once

#include <functional>

class QWidget;

// The start of every program: reading its settings and building its main window, whose tables
// open as it is built.
namespace Startup {

// The exit code of a program that did not start, after it told the user why.
constexpr int NotStarted = 1;

// Runs the start. A table the user may not read, or any other failure, is told in the error box
// and the program is to end; a school server that is away or full is told with the question
// whether to try again, and "Ja" waits for the server before the start runs again. True when the
// start succeeded; false when the program is to end (normally, with NotStarted).
bool Run(const std::function<void()> &start);

} // namespace Startup
