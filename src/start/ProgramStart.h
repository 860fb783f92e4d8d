#pragma once

// The program's start: Qt's own texts in Chinese, the command line and the
// rule folder, then the main window with its rule names, joined to the rule
// list window, and the event loop until the last window closes.

#include <functional>

namespace ProgramStart {

// Runs the program with its command line and returns its exit code.
// `whenReady`, when given, is called once from the event loop as soon as the
// main window is painted, has its rule names and takes the user's input.
int run(int argc, char *argv[], const std::function<void()> &whenReady = {});

} // namespace ProgramStart
