#pragma once
// Starting a process, with one allowance for Wine. There a new process now and then dies while
// it sets up its first thread, before any of the program has run (Wine says "failed to map the
// shared user data": a page it must place at a fixed address collides with something the
// system placed there first), and CreateProcessW then fails with ERROR_INTERNAL_ERROR although
// nothing is wrong with what was asked. Such a start is simply made again. A request that is
// at fault (a missing program or folder, a refused access) fails with another error, and is
// answered at once.

#include <windows.h>

inline constexpr int kProcessStartAttempts = 3;

// Calls `start` (one CreateProcessW call; true when it started the process) until it starts
// the process, fails with another error, or has been made kProcessStartAttempts times. The
// last call's GetLastError() is left for the caller.
template <typename Start>
bool StartProcess(Start&& start) {
    for (int attempt = 1;; ++attempt) {
        if (start())
            return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kProcessStartAttempts)
            return false;
    }
}
