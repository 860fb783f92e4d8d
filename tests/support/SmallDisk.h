#pragma once

// A small file system of its own, so that a test can fill it up: a tmpfs of
// one megabyte mounted at a folder while the object lives. Only root may
// mount one; mounted() says whether it worked (skip the test otherwise).
//
//     SmallDisk disk(dir.parentPath() + "/disk");
//     if (!disk.mounted())
//         QSKIP("a full disk is made with a small tmpfs, which only root may mount");
//     disk.fill(0);                         // nothing left

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk
{
public:
    explicit SmallDisk(const QString &at)
        : m_at(QFile::encodeName(at))
    {
        QDir().mkpath(at);
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", m_at.constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

    // Writes a filler file until the disk is full, then gives back `spare` bytes.
    void fill(qint64 spare) const
    {
        const QByteArray filler = m_at + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray block(4096, 'f');
        qint64 size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n <= 0)
                break;
            size += n;
        }
        QVERIFY(::ftruncate(fd, off_t(qMax<qint64>(0, size - spare))) == 0);
        ::close(fd);
    }

private:
    QByteArray m_at;
    bool m_mounted = false;
};
#endif
