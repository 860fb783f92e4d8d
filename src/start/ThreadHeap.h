#pragma once

// Room on the calling thread's heap, made ahead of work that allocates many
// small blocks there: the rule names read at start, tens of thousands of
// strings, while the window is drawn on the main thread.

#include <QtGlobal>

namespace ThreadHeap {

// Makes room for about `bytes` of small blocks on this thread's heap, so
// that the work after it does not grow the heap step by step. Nothing stays
// allocated.
void reserve(qint64 bytes);

} // namespace ThreadHeap
