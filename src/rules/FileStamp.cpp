#include "rules/FileStamp.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <QDir>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp;
#ifdef Q_OS_WIN
    // The change time and the file index, which QFileInfo does not give: a
    // rewrite with the old modification time put back, or a new file
    // renamed over the old one, must not look like the file read before.
    // A folder cannot be opened this way and gives an invalid stamp.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                                      FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return stamp;
    BY_HANDLE_FILE_INFORMATION identity{};
    FILE_BASIC_INFO times{};
    const bool known = GetFileInformationByHandle(handle, &identity)
                       && GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times);
    CloseHandle(handle);
    if (!known || (identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return stamp;
    stamp.m_size = qint64((quint64(identity.nFileSizeHigh) << 32) | identity.nFileSizeLow);
    stamp.m_modified = times.LastWriteTime.QuadPart; // in 100 ns
    stamp.m_changed = times.ChangeTime.QuadPart;
    stamp.m_device = identity.dwVolumeSerialNumber;
    stamp.m_file = (quint64(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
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
