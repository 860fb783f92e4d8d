#pragma once

#include "rules/Expected.h"

#include <QString>

// What went wrong with a file operation, handed back to the caller instead of
// ending the program. `path` names the file, `reason` is the system's own words.
struct FileError
{
    enum Kind {
        None = 0,
        NotFound,        // the file (or rule) does not exist
        OpenFailed,      // could not be opened for reading
        ReadFailed,
        ReadOnly,        // an existing read-only file is never replaced or removed
        WriteFailed,     // creating, writing, flushing or renaming failed
        RemoveFailed,
        DirectoryFailed, // the rule directory could not be created or read
        NotAFile,        // the path names a directory, pipe or device
        Changed          // the file changed since it was read, and was not overwritten
    };

    Kind kind = None;
    QString path;
    QString reason;

    bool isError() const { return kind != None; }
    explicit operator bool() const { return isError(); }

    // A Chinese sentence for the user: what failed, with which file, and why.
    QString message() const;

    static FileError make(Kind kind, const QString &path, const QString &reason = QString());
};

// What a file operation that yields something hands back: the value, or,
// when `error` is set, why there is none (the value is then left empty).
//
//     const FileResult<QStringList> read = RuleFiles::readLines(path);
//     if (read.error)
//         return read.error;
//     use(read.value);
template <typename T>
using FileResult = Expected<T, FileError>;

// The system's own words for the call that failed last on this thread
// (errno; GetLastError on Windows), to go into a FileError's reason.
QString systemReason();
