// The system's part of a crash-safe save on Windows.
//
// An open file cannot be removed on Windows, but a save must close its
// temporary file before it can rename it. So a save holds a marker,
// "<temporary file>.lock", open from before its temporary file is made until
// that file has its final name. A marker that can be removed belongs to a
// save that died, and its temporary file goes with it.
#include "rules/AtomicWriteSystem.h"

#include "rules/FileError.h"

#include <QDir>
#include <QFileInfo>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>

namespace RuleFiles::System {

namespace {

QString markerOf(const QString &temp)
{
    return temp + QStringLiteral(".lock");
}

} // namespace

bool flushToDisk(QFile &file)
{
    if (!file.flush())
        return false;
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
}

bool renameOver(QFile &file, const QString &to)
{
    // Windows renames only closed files.
    const QString from = file.fileName();
    file.close();
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void keepPermissions(QFile &, const QString &)
{
}

std::optional<QString> SaveInProgress::claim(const QString &temp)
{
    m_marker.setFileName(markerOf(temp));
    if (!m_marker.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return m_marker.errorString();
    return std::nullopt;
}

bool SaveInProgress::hold(QFile &, const QString &)
{
    return true;
}

void SaveInProgress::release()
{
    if (m_marker.isOpen()) {
        m_marker.close();
        m_marker.remove();
    }
}

std::optional<QString> SaveTurn::take(const QString &turnFile)
{
    release();
    // Shared for reading and writing, not for deleting: while any save has
    // it open, or waits for it, it is no leftover and stays.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(turnFile).utf16()),
                                      GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return systemReason();
    OVERLAPPED whole{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        const QString reason = systemReason();
        CloseHandle(handle);
        return reason;
    }
    m_handle = handle;
    m_path = turnFile;
    return std::nullopt;
}

void SaveTurn::release()
{
    if (!m_handle)
        return;
    OVERLAPPED whole{};
    UnlockFileEx(static_cast<HANDLE>(m_handle), 0, 1, 0, &whole);
    CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
    // Fails while the next save has it open; the last one removes it.
    DeleteFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_path).utf16()));
}

void removeIfLeftover(const QString &entry)
{
    if (entry.endsWith(QLatin1String(".lock"))) {
        if (QFile::remove(entry))
            QFile::remove(entry.chopped(5));
        return;
    }
    if (!QFileInfo::exists(markerOf(entry)))
        QFile::remove(entry);
}

} // namespace RuleFiles::System
