// A file's identity and times on Windows.
#include "rules/FileStampSystem.h"

#include <QDir>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace FileStampSystem {

std::optional<Identity> identityOf(const QString &path)
{
    // The change time and the file index, which QFileInfo does not give: a
    // rewrite with the old modification time put back, or a new file
    // renamed over the old one, must not look like the file read before.
    // A folder cannot be opened this way and gives nothing.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                                      FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION identity{};
    FILE_BASIC_INFO times{};
    const bool known = GetFileInformationByHandle(handle, &identity)
                       && GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times);
    CloseHandle(handle);
    if (!known || (identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    Identity id;
    id.size = qint64((quint64(identity.nFileSizeHigh) << 32) | identity.nFileSizeLow);
    id.modified = times.LastWriteTime.QuadPart; // in 100 ns
    id.changed = times.ChangeTime.QuadPart;
    id.device = identity.dwVolumeSerialNumber;
    id.file = (quint64(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
    return id;
}

} // namespace FileStampSystem
