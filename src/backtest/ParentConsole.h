#pragma once

// The backtest is a program without a console of its own, so that a double
// click opens its window alone. Given arguments from a command prompt, it
// writes to the prompt's console, so that its text, --json - and its exit
// code reach the prompt as a console program's do.

namespace backtest {

// Joins the console of the program that started this one, for the standard
// streams that are not already sent somewhere (a pipe, a file). Nothing
// where programs always have their terminal (Linux, macOS), or where the
// starting program has no console.
void useParentConsole();

} // namespace backtest
