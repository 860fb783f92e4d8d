// The system's words for a failure on Linux and other POSIX systems.
#include "rules/FileError.h"

#include <cerrno>
#include <cstring>

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
