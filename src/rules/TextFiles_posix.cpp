// Opening a text file on Linux and other POSIX systems.
#include "rules/TextFilesSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RuleFiles::System {

FileResult<qint64> openRegularFile(const QString &path, QFile &file)
{
    // The rule list reads thousands of files, so the checks are made on
    // the open file: opening without waiting, which a pipe would otherwise
    // make us do, then asking what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
            FileError missing = whyNotReadable(path);
            return {0, missing ? missing : FileError::make(FileError::NotFound, path)};
        }
        return {0, FileError::make(FileError::OpenFailed, path, systemReason())};
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {0, FileError::make(FileError::NotAFile, path)};
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {0, FileError::make(FileError::OpenFailed, path, file.errorString())};
    }
    return {qint64(st.st_size), {}};
}

} // namespace RuleFiles::System
