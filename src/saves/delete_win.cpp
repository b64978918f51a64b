#include "saves/delete_win.h"

#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "base/files.h"
#include "saves/discovery.h"

namespace {

// The root of the volume that holds the path ("C:\", "\\server\share\", a mount folder).
std::wstring VolumeRoot(const std::wstring& path) {
    std::vector<wchar_t> root(path.size() + 2);
    if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())))
        return path;
    return root.data();
}

}  // namespace

bool DriveHasRecycleBin(const std::wstring& path) {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof(info);
    return SHQueryRecycleBinW(VolumeRoot(path).c_str(), &info) == S_OK;
}

bool DeleteSaveFiles(HWND owner, const SaveEntry& save, DeleteMode mode, std::wstring& error) {
    error =
        L"Could not delete\n" + save.folder_path + L"\n\nIs the game still running, or a file in it open?";
    // A folder that went away since the list was made: the shell would only ask about it.
    if (!Exists(save.folder_path))
        return false;
    // The shell's list form: each path ends in a zero, and one more zero ends the list.
    std::wstring from = save.folder_path + L'\0';
    if (!save.header_path.empty() && IsFile(save.header_path))
        from += save.header_path + L'\0';
    from += L'\0';

    SHFILEOPSTRUCTW operation{};
    operation.hwnd = owner;
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    // Without FOF_WANTNUKEWARNING the shell would destroy, unasked, whatever the bin refuses
    // (a save larger than the bin holds).
    if (mode == DeleteMode::ToRecycleBin)
        operation.fFlags |= FOF_ALLOWUNDO | FOF_WANTNUKEWARNING;
    const int result = SHFileOperationW(&operation);
    if (result == 0 && !operation.fAnyOperationsAborted && !Exists(save.folder_path)) {
        error.clear();
        return true;
    }
    return false;
}
