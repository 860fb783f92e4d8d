/*
 * Sets a fixed level relative to the process's priority class, so repeated calls lower it no
 * further.
 */
#include "backtestwindow/ThreadPriority.h"

#include <windows.h>

namespace backtestwindow {

void yieldToWindow()
{
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace backtestwindow
