#pragma once

// Runs work on a thread with a small stack, so that anything recursing with
// the depth of a plan overflows it instead of passing by luck.

#include <QThread>

#include <functional>
#include <memory>

inline void runOnSmallStack(const std::function<void()> &work, uint stackBytes = 512 * 1024)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(stackBytes);
    thread->start();
    thread->wait();
}
