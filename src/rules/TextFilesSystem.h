#pragma once

// What reading a text file asks of the operating system, in a file of its
// own for POSIX systems and for Windows.

#include "rules/FileError.h"

#include <QFile>
#include <QString>

namespace RuleFiles::System {

// Opens the regular file at `path` for reading into `file`, and gives its
// size. A folder, pipe or device is refused with NotAFile without opening
// it for good: a pipe that someone put in the rule folder would otherwise
// keep the reader waiting for ever.
FileResult<qint64> openRegularFile(const QString &path, QFile &file);

} // namespace RuleFiles::System

namespace RuleFiles {

// Why the file at `path` cannot be read, told from outside: missing (or a
// link to nothing, or a loop of links) or no regular file. No error when it
// looks readable.
FileError whyNotReadable(const QString &path);

} // namespace RuleFiles
