#pragma once

#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Whether the test runs under Wine rather than on Windows itself (the
// cross-built tests are run that way on Linux).
inline bool runsUnderWine()
{
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// Wine looks through the whole folder for every new file (it matches names
// without regard to letter case by hand), so filling one folder with tens of
// thousands of files takes longer than a test may run. Such cases run on
// Linux and on Windows itself.
#define DQ_SKIP_MANY_FILES_UNDER_WINE()                                                                                \
    do {                                                                                                               \
        if (runsUnderWine())                                                                                           \
            QSKIP("Wine makes tens of thousands of files in one folder too slowly; this runs on Windows and Linux");   \
    } while (false)
