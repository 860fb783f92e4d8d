// Room on a thread's heap on Linux and other POSIX systems.
//
// glibc gives each new thread a heap of its own and grows it a page at a
// time, one mprotect call a page; each call makes the kernel flush the
// address translations of the process's other threads, so a thread that
// allocates megabytes in small blocks slows the window's thread drawing
// alongside it. Blocks just under the size glibc maps on their own grow the
// heap in large steps instead; freed, their pages go back to the system and
// the heap keeps its reach, so the small blocks after them need no call.
// With other allocators this is a few blocks allocated and freed.
#include "start/ThreadHeap.h"

#include <cstdlib>
#include <vector>

namespace ThreadHeap {

void reserve(qint64 bytes)
{
    // Below glibc's 128 KiB, from which it maps a block on its own.
    constexpr qint64 block = 120 * 1024;
    std::vector<void *> blocks;
    blocks.reserve(size_t(bytes / block + 1));
    for (qint64 made = 0; made < bytes; made += block)
        blocks.push_back(std::malloc(block));
    // Freed in the order made, each joins the one before it, and the last
    // the heap's free end: the heap gives the pages back once.
    for (void *allocated : blocks)
        std::free(allocated);
}

} // namespace ThreadHeap
