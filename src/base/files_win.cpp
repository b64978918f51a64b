/*
 * Tells what is at a path from its file attributes, and reads whole files into memory under a size
 * limit. ReadWholeFile opens the file, measures it, sizes the buffer once and then fills it in a
 * loop; a failure at any of these calls sets the message and returns with the buffer empty.
 */
#include "base/files.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "base/errors.h"
#include "base/handles_win.h"

bool Exists(const std::wstring& path) {
    // Any failed query counts as nothing there, including one refused for lack of access.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ReadWholeFile(const std::wstring& path, std::size_t max_bytes, std::vector<std::uint8_t>& bytes,
                   std::wstring& error) {
    bytes.clear();
    OwnedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        // Taken at once, since the calls that build the message may change the last error.
        const DWORD code = GetLastError();
        error = L"Cannot open " + path + L": " + SystemErrorText(code);
        SetLastError(code);  // callers may tell a missing file from one they cannot open
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) {
        error = L"Cannot read " + path + L": " + SystemErrorText(GetLastError());
        return false;
    }
    if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > max_bytes) {
        error = L"Too large to read: " + path + L" (" + std::to_wstring(size.QuadPart) + L" bytes, at most " +
                std::to_wstring(max_bytes) + L")";
        return false;
    }
    // An empty file skips the loop and succeeds with no bytes.
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // ReadFile counts in a 32-bit DWORD, so at most 1 GiB is asked for per call; a 3 GiB file
        // takes at least three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file.Get(), bytes.data() + done, chunk, &got, nullptr)) {
            error = L"Cannot read " + path + L": " + SystemErrorText(GetLastError());
            bytes.clear();
            return false;
        }
        if (got == 0) {
            // The file shrank while it was read: what there is may be half old, half new.
            error = L"Cannot read " + path + L": it changed while it was read";
            bytes.clear();
            return false;
        }
        done += got;
    }
    return true;
}
