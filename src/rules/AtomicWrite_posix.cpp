// The system's part of a crash-safe save on Linux and other POSIX systems.
//
// A save in progress holds a lock on its temporary file for as long as it
// runs; the system lets go of it when the process ends, however it ends.
// So a temporary file that can be locked is a leftover of a save that died.
#include "rules/AtomicWriteSystem.h"

#include "rules/FileError.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RuleFiles::System {

bool flushToDisk(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

bool renameOver(QFile &file, const QString &to)
{
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // Make the rename itself durable.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void keepPermissions(QFile &file, const QString &target)
{
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        ::fchmod(file.handle(), st.st_mode & 07777);
}

std::optional<QString> SaveInProgress::claim(const QString &)
{
    return std::nullopt;
}

bool SaveInProgress::hold(QFile &file, const QString &temp)
{
    if (::flock(file.handle(), LOCK_EX) != 0)
        return false;
    // Another save may have taken the file for a leftover and removed it
    // between its creation and the lock.
    struct stat mine {}, named {};
    return ::fstat(file.handle(), &mine) == 0 && ::stat(QFile::encodeName(temp).constData(), &named) == 0
           && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

void SaveInProgress::release()
{
    // Closing the temporary file lets go of its lock.
}

std::optional<QString> SaveTurn::take(const QString &turnFile)
{
    release();
    const QByteArray name = QFile::encodeName(turnFile);
    for (;;) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return systemReason();
        int locked;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        // The save before us removed the file as it let go of it, or a
        // save took it for a leftover: the turn is on a new file then.
        struct stat mine {}, named {};
        if (locked == 0 && ::fstat(fd, &mine) == 0 && ::stat(name.constData(), &named) == 0
            && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
            m_fd = fd;
            m_path = turnFile;
            return std::nullopt;
        }
        const QString reason = locked != 0 ? systemReason() : QString();
        ::close(fd);
        if (locked != 0)
            return reason;
    }
}

void SaveTurn::release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that the next save, which waits on this
    // file, sees that it is gone and takes its turn on a new one.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

void removeIfLeftover(const QString &entry)
{
    const QByteArray name = QFile::encodeName(entry);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlink(name.constData()); // a link or something else no save makes
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(name.constData());
    ::close(fd);
}

} // namespace RuleFiles::System
