// Room on a thread's heap on Windows: threads share the process heap, which
// grows in large steps by itself; nothing to do.
#include "start/ThreadHeap.h"

namespace ThreadHeap {

void reserve(qint64 bytes)
{
    Q_UNUSED(bytes);
}

} // namespace ThreadHeap
