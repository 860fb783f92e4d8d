#pragma once

// The threads of a run in the window give way to the window's own thread,
// so that the window answers at once however busy the processors are.

namespace backtestwindow {

// Lowers the priority of the calling thread a little below the others of
// the process.
void yieldToWindow();

} // namespace backtestwindow
