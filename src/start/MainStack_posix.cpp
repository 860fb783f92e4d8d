// The main thread's stack on Linux grows on demand up to the process's soft
// limit, which the kernel reads at each growth: raising it here is enough.
// The default size of threads was taken when the process started and stays.
#include "start/MainStack.h"

#include <sys/resource.h>

namespace MainStack {

unsigned long long allowDeepCalls()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0)
        return 0;
    if (limit.rlim_cur == RLIM_INFINITY)
        return 0;
    const rlim_t wanted = DQ_STACK_BYTES;
    if (limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted ? wanted : limit.rlim_max;
        if (setrlimit(RLIMIT_STACK, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur;
}

} // namespace MainStack
