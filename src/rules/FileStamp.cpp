#include "rules/FileStamp.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp;
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.isFile())
        return stamp;
    stamp.m_size = info.size();
    stamp.m_modified = info.lastModified().toMSecsSinceEpoch();
    stamp.m_changed = info.metadataChangeTime().toMSecsSinceEpoch();
#else
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.m_size = qint64(st.st_size);
    stamp.m_modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.m_changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.m_device = quint64(st.st_dev);
    stamp.m_file = quint64(st.st_ino);
#endif
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    stamp.m_head = file.read(HeadBytes);
    if (file.error() != QFileDevice::NoError)
        return stamp;
    stamp.m_path = path;
    stamp.m_valid = true;
    return stamp;
}

bool FileStamp::operator==(const FileStamp &other) const
{
    return m_valid && other.m_valid && m_size == other.m_size && m_modified == other.m_modified
           && m_changed == other.m_changed && m_device == other.m_device && m_file == other.m_file
           && m_path == other.m_path && m_head == other.m_head;
}
