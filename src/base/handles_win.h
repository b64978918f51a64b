#pragma once
// Owners for kernel handles (files, processes, threads, pipes, job objects, snapshots), so each
// closes in exactly one place. GDI objects and DCs have theirs in gdi_win.h.

#include <windows.h>

#include <cstddef>
#include <vector>

// One handle; null and INVALID_HANDLE_VALUE are both "nothing to close".
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() { Reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = other.Release();
        }
        return *this;
    }

    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return Valid(); }
    // `owner == nullptr`: nothing to close.
    friend bool operator==(const OwnedHandle& owner, std::nullptr_t) { return !owner.Valid(); }
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    // Closes the handle held and takes `handle` (nothing by default).
    void Reset(HANDLE handle = nullptr) {
        if (Valid() && handle_ != handle)
            CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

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

// A directory search handle of FindFirstFileW / FindFirstFileExW, closed with FindClose.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() {
        if (Valid())
            FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};
