// Where a thread runs, on Linux and other POSIX systems.
//
// Linux starts a new thread on its creator's processor and moves it to an
// idle one only when it balances its queues; two threads that both keep
// busy from the start look equally worth keeping, and may share the one
// processor, each running while the other waits, for tens of
// milliseconds, though the others are idle. A thread whose allowed
// processors leave out the one it is queued on is moved at once. Other
// systems spread new threads by themselves: nothing to do there.
#include "start/ThreadPlace.h"

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace ThreadPlace {

void keepOffCallersProcessor(std::thread &thread)
{
#ifdef __linux__
    const int here = sched_getcpu();
    cpu_set_t allowed;
    // A machine with more processors than the set holds is left alone.
    if (here < 0 || here >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    CPU_CLR(here, &allowed);
    if (CPU_COUNT(&allowed) == 0)
        return;
    // Nothing is lost if the system refuses.
    (void)pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
#else
    (void)thread;
#endif
}

} // namespace ThreadPlace
