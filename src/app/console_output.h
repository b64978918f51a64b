#pragma once
// Where the console options (--check, --print-launch, --setup) write: the launcher is a GUI
// program, so its standard handles are whatever it was started with.

#include <windows.h>

#include <string>

#include "base/handles_win.h"

// One of the launcher's standard streams (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE): the handle it
// was given when that is a file or a pipe (text written as UTF-8 bytes, exactly as a UTF-8
// log holds them), else the console it was started from (which takes UTF-16 text). Text to
// neither is dropped.
class ConsoleStream {
public:
    explicit ConsoleStream(DWORD which);
    void Write(const std::wstring& text);

private:
    OwnedHandle own_;  // CONOUT$, when the stream is the parent's console
    HANDLE handle_ = nullptr;
    bool console_ = false;
};
