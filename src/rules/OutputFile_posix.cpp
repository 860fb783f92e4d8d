// Writing an output on Linux and other POSIX systems, on the file
// descriptors themselves, so that every failure comes with the system's
// own reason (a full disk says so).
#include "rules/OutputFile.h"
#include "rules/FileError.h"
#include "rules/RuleFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reason of a call that failed without saying why: a write that took
// nothing means the disk had no room.
QString reasonOf(int error)
{
    if (error == 0)
        error = ENOSPC;
    errno = error;
    return systemReason();
}

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::discard()
{
    if (m_fd >= 0 && m_ownFd)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

std::optional<QString> OutputFile::open()
{
    // A reader that goes away makes a write fail with EPIPE, which is
    // taken as the end of the output, rather than end the program.
    std::signal(SIGPIPE, SIG_IGN);
    m_opened = false;
    m_error.reset();
    if (m_path == QLatin1String("-")) {
        m_fd = STDOUT_FILENO;
        m_ownFd = false;
        m_inPlace = true;
        m_opened = true;
        return std::nullopt;
    }
    const std::optional<QString> end = RuleFiles::endOfLinks(m_path);
    if (!end)
        return failed(QCoreApplication::translate("OutputFile", "it is a link that leads back to itself"));
    m_target = *end;
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return failed(QCoreApplication::translate("OutputFile", "it is a folder"));
    m_ownFd = true;
    if (exists && !S_ISREG(st.st_mode)) {
        // A device, a pipe or a terminal: written as it is.
        m_inPlace = true;
        m_fd = ::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0)
            return failed(reasonOf(errno));
        m_opened = true;
        return std::nullopt;
    }
    m_inPlace = false;
    const QFileInfo info(m_target);
    QByteArray pattern = QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()).left(200)
                         + ".XXXXXX";
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0)
        return failed(reasonOf(errno));
    m_temporary = QFile::decodeName(pattern);
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    if (exists) {
        // The new file is the old one for whoever may read it.
        ::fchmod(m_fd, st.st_mode & 07777);
        if (::fchown(m_fd, uid_t(-1), st.st_gid) != 0) {
            // Not this user's group: the folder's default stays.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
    }
    m_opened = true;
    return std::nullopt;
}

void OutputFile::write(const QByteArray &bytes)
{
    if (!m_opened || m_error || m_readerGone)
        return;
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE) {
            m_readerGone = true;
            return;
        }
        if (n <= 0) {
            failed(reasonOf(n < 0 ? errno : 0));
            return;
        }
        at += n;
        left -= n;
    }
}

std::optional<QString> OutputFile::finish()
{
    if (!m_opened)
        return m_error;
    if (!m_error && !m_readerGone && !m_inPlace) {
        // A disk that fills up may tell only when the data go to it.
        if (::fsync(m_fd) != 0)
            failed(reasonOf(errno));
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && !m_error)
            failed(reasonOf(errno));
        if (!m_error) {
            if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
                failed(reasonOf(errno));
            } else {
                m_temporary.clear();
                const int folder = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
                                          O_RDONLY | O_CLOEXEC);
                if (folder >= 0) {
                    ::fsync(folder);
                    ::close(folder);
                }
            }
        }
    } else if (m_inPlace && m_ownFd && m_fd >= 0) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && !m_error && !m_readerGone && errno != EPIPE)
            failed(reasonOf(errno));
    }
    discard();
    m_opened = false;
    return m_error;
}

std::optional<QString> OutputFile::replaceFolder(const QString &finished, const QString &target)
{
    const auto refused = [&](const QString &reason) {
        return QCoreApplication::translate("OutputFile", "Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(target), reason);
    };
    const std::optional<QString> end = RuleFiles::endOfLinks(target);
    if (!end)
        return refused(QCoreApplication::translate("OutputFile", "it is a link that leads back to itself"));
    const QByteArray from = QFile::encodeName(finished);
    const QByteArray to = QFile::encodeName(*end);
    struct stat st {};
    if (::lstat(to.constData(), &st) != 0) {
        if (std::rename(from.constData(), to.constData()) != 0)
            return refused(reasonOf(errno));
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode))
        return refused(QCoreApplication::translate("OutputFile", "it is not a folder"));
#ifdef RENAME_EXCHANGE
    // The two folders trade places at once: there is never no report.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        QDir(finished).removeRecursively();
        return std::nullopt;
    }
#endif
    const QByteArray old = from + ".old";
    if (std::rename(to.constData(), old.constData()) != 0)
        return refused(reasonOf(errno));
    if (std::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        std::rename(old.constData(), to.constData());
        return refused(reasonOf(error));
    }
    QDir(QFile::decodeName(old)).removeRecursively();
    return std::nullopt;
}
