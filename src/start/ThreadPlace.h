#pragma once

// Where a thread runs: the thread that reads the rule names at start is
// kept off the processor of the window's thread, so that the two run side
// by side rather than in turns.

#include <thread>

namespace ThreadPlace {

// Keeps `thread` off the processor the calling thread is running on, for
// as long as `thread` runs, when the process has other processors to run
// it on; otherwise, or when the system cannot say, leaves it where it is.
void keepOffCallersProcessor(std::thread &thread);

} // namespace ThreadPlace
