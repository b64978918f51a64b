#pragma once
// Owners for kernel handles (files, processes, threads, pipes, job objects, snapshots), so each
// closes in exactly one place. GDI objects and DCs have theirs in gdi_win.h.

#include <windows.h>

#include <cstddef>
#include <vector>

#include "base/owner.h"

struct KernelHandleTraits {
    using Value = HANDLE;
    static bool Valid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }
    static void Free(HANDLE handle) { CloseHandle(handle); }
};

// One handle; null and INVALID_HANDLE_VALUE are both "nothing to close".
using OwnedHandle = Owner<KernelHandleTraits>;

// The handles opened for a child process: all are closed together once it has been created
// (or has failed to be), the child keeping its inherited copies.
class HandleList {
public:
    // Keeps `handle` for closing and gives it back, so opens read as one expression.
    HANDLE Add(HANDLE handle) {
        if (handle && handle != INVALID_HANDLE_VALUE)
            handles_.emplace_back(handle);
        return handle;
    }
    void CloseAll() { handles_.clear(); }

private:
    std::vector<OwnedHandle> handles_;
};

struct FindHandleTraits {
    using Value = HANDLE;
    static bool Valid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }
    static void Free(HANDLE handle) { FindClose(handle); }
};

// A directory search handle of FindFirstFileW / FindFirstFileExW, closed with FindClose.
using FindHandle = Owner<FindHandleTraits>;
