#include "backtest/ParentConsole.h"

#include <windows.h>

#include <cstdio>

namespace backtest {

namespace {

// Whether the stream goes somewhere already: a pipe or a file given by the
// starting program, which stays as it is.
bool sentSomewhere(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void useParentConsole()
{
    const bool in = sentSomewhere(STD_INPUT_HANDLE);
    const bool out = sentSomewhere(STD_OUTPUT_HANDLE);
    const bool err = sentSomewhere(STD_ERROR_HANDLE);
    if (out && err)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    FILE *reopened = nullptr;
    if (!out)
        freopen_s(&reopened, "CONOUT$", "w", stdout);
    if (!err)
        freopen_s(&reopened, "CONOUT$", "w", stderr);
    if (!in)
        freopen_s(&reopened, "CONIN$", "r", stdin);
}

} // namespace backtest
