// Where a thread runs, on Windows: the system gives each new thread of a
// process an ideal processor of its own in turn, so a thread does not
// start on its creator's processor while another is idle; nothing to do.
#include "start/ThreadPlace.h"

namespace ThreadPlace {

void keepOffCallersProcessor(std::thread &thread)
{
    (void)thread;
}

} // namespace ThreadPlace
