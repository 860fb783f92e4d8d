#pragma once

// Room on the windows' thread for deep plans. Qt's tree view lays out the
// unfolded branches of the plan editor one call per level, so a plan a few
// thousand bets deep needs more stack than systems give a program's main
// thread by default (8 MiB on Linux, 2 MiB on Windows). The program wants
// DQ_STACK_BYTES (64 MiB, some two hundred thousand levels), which is only
// taken as it is used.

namespace MainStack {

// Lets the main thread's stack grow to the program's size where the system
// allows it: on Linux the process's soft limit is raised, up to the hard
// limit; on Windows the size is written into the program when it is linked
// and there is nothing left to do. Threads made later keep their own sizes.
// Returns the bytes the main thread's stack may now grow to, 0 when the
// system sets no limit.
unsigned long long allowDeepCalls();

} // namespace MainStack
