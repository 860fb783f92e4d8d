// The system's words for a failure on Windows.
#include "rules/FileError.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

QString systemReason()
{
    // Fetched first, since later system calls may overwrite it.
    const DWORD code = GetLastError();
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer, hence the address and
    // the cast.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    // Trimming drops the line break that ends system messages.
    QString text = buffer ? QString::fromWCharArray(buffer).trimmed() : QString::number(code);
    LocalFree(buffer);
    return text;
}
