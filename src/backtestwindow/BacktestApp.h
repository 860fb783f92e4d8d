#pragma once

// The backtest started without arguments (a double click, a menu entry):
// its window, in the program's Chinese and look.

namespace backtestwindow {

// Runs the window until it is closed; the exit code.
int runWindow(int &argc, char **argv);

} // namespace backtestwindow
