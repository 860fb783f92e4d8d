// The main thread's stack on Windows is reserved whole when the program
// starts, at the size its linker wrote into it (the project's CMake sets
// DQ_STACK_BYTES): nothing to raise, only to report.
#include "start/MainStack.h"

#include <windows.h>

namespace MainStack {

unsigned long long allowDeepCalls()
{
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return high - low;
}

} // namespace MainStack
