#pragma once

// What a file stamp asks of the operating system, in a file of its own for
// POSIX systems and for Windows.

#include <QString>

#include <optional>

namespace FileStampSystem {

// A regular file's identity, size and times as the file system gives them.
struct Identity
{
    qint64 size = 0;
    qint64 modified = 0; // the file system's own units
    qint64 changed = 0;  // the last change of the entry, likewise
    quint64 device = 0;
    quint64 file = 0;    // inode (file index on Windows)
};

// Nothing when the file cannot be examined or is no regular file.
std::optional<Identity> identityOf(const QString &path);

} // namespace FileStampSystem
