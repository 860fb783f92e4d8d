#include "backtestwindow/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace backtestwindow {

void yieldToWindow()
{
#ifdef SYS_gettid
    // On Linux each thread has its own nice value. A thread may always
    // lower its own priority; nothing is lost if it cannot.
    const auto thread = id_t(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, thread);
    (void)setpriority(PRIO_PROCESS, thread, now + 5);
#endif
}

} // namespace backtestwindow
