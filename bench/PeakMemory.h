#pragma once

// The process's peak resident memory, for benchmarks that hold memory flat.

#include <QByteArray>
#include <QFile>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace detail {
inline long statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name(field);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}
} // namespace detail

// The heap's bytes in use now, in KiB: what the process holds, whatever the
// allocator keeps from earlier work; 0 where the system does not say.
inline long heapInUseKib()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
#else
    return 0;
#endif
}

// The resident memory now, in KiB; 0 where the system does not say.
inline long currentKib()
{
    return detail::statusKib("VmRSS:");
}

// The peak resident memory in KiB, or, with `clear`, resets the peak to the
// current use and returns 0. 0 where the system does not say.
inline long peakKib(bool clear)
{
    if (clear) {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
        return 0;
    }
    return detail::statusKib("VmHWM:");
}
