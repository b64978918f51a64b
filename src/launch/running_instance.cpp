/*
 * Finds a running copy of a program by walking a snapshot of the processes and comparing image
 * paths, both sides lowered. The launcher's own process is skipped, and so is one whose path
 * cannot be read.
 */
#include <windows.h>

#include <tlhelp32.h>

#include <iterator>

#include "base/files.h"
#include "base/handles_win.h"
#include "base/text.h"
#include "launch/start_game.h"
#include "manifest/ini.h"
#include "manifest/paths.h"

namespace {

std::wstring ImagePath(DWORD pid) {
    OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process.Valid())
        return {};
    wchar_t buffer[kPathBufferSize];
    // Goes in as the buffer's capacity and comes back as the path's length without the terminating
    // zero.
    DWORD size = static_cast<DWORD>(std::size(buffer));
    if (!QueryFullProcessImageNameW(process.Get(), 0, buffer, &size))
        return {};
    return std::wstring(buffer, size);
}

}  // namespace

DWORD FindRunningInstance(const std::wstring& exe_path) {
    const std::wstring target = ToLower(FullPath(exe_path));
    OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid())
        return 0;

    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ProcessID == self)
            continue;
        const std::wstring image = ImagePath(entry.th32ProcessID);
        if (!image.empty() && ToLower(image) == target)
            return entry.th32ProcessID;
    }
    return 0;
}
