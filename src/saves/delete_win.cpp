#include "saves/delete_win.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <vector>

#include "base/com_win.h"
#include "base/files.h"
#include "base/handles_win.h"
#include "saves/discovery.h"

namespace {

// The root of the volume that holds the path ("C:\", "\\server\share\", a mount folder).
std::wstring VolumeRoot(const std::wstring& path) {
    std::vector<wchar_t> root(path.size() + 2);
    if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())))
        return path;
    return root.data();
}

// Where the handle's file or folder really is; empty when that cannot be told.
std::wstring FinalPath(HANDLE handle) {
    std::wstring path(kPathBufferSize, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

// The path with the dots and spaces that end any of its parts left out. Wine gives real paths
// without them, in some parts but not in others.
std::wstring WithoutTrailingDots(const std::wstring& path) {
    std::wstring loose;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\') {
            while (!loose.empty() && (loose.back() == L'.' || loose.back() == L' '))
                loose.pop_back();
            if (i < path.size())
                loose += L'\\';
        } else {
            loose += path[i];
        }
    }
    return loose;
}

bool StartsWithFolder(const std::wstring& path, const std::wstring& folder) {
    const std::wstring inner = WithoutTrailingDots(path), outer = WithoutTrailingDots(folder);
    return !outer.empty() && inner.size() > outer.size() + 1 && inner[outer.size()] == L'\\' &&
           CompareStringOrdinal(inner.c_str(), static_cast<int>(outer.size()), outer.c_str(),
                                static_cast<int>(outer.size()), TRUE) == CSTR_EQUAL;
}

// Opens the entry itself: a link, not what it points to, where the system can; `attributes`
// and `real` (where it really is) are then the handle's own.
bool OpenItself(const std::wstring& path, DWORD access, OwnedHandle& entry, DWORD& attributes,
                std::wstring& real) {
    entry.Reset(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                            nullptr));
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!entry.Valid() || !GetFileInformationByHandleEx(entry.Get(), FileAttributeTagInfo, &tag, sizeof(tag)))
        return false;
    attributes = tag.FileAttributes;
    real = FinalPath(entry.Get());
    return true;
}

enum class Removal {
    Done,
    Failed,
    LinkInTheWay,  // a link the system opens only as what it points to: left, with that
};

// Removes one entry for good, a folder's contents first; `listed` are the attributes its
// folder's listing gave, `parent` that folder's real path. A link (junction or symbolic link)
// is removed itself, never what it points to: only through a handle that the system says is
// the link and that really is inside the folder. Where a link cannot be opened as such (Wine
// opens what it points to, and shows a link to a file as a file), nothing is removed through it.
Removal RemoveForGood(const std::wstring& path, DWORD listed, const std::wstring& parent) {
    constexpr DWORD kKind = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    OwnedHandle entry;
    DWORD attributes = 0;
    std::wstring real;
    // No DELETE access yet: a folder open for deleting cannot be listed.
    if (!OpenItself(path, FILE_READ_ATTRIBUTES, entry, attributes, real))
        return Removal::Failed;
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (((listed & FILE_ATTRIBUTE_REPARSE_POINT) && !link) || !StartsWithFolder(real, parent))
        return Removal::LinkInTheWay;
    entry.Reset();
    if (!link && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        WIN32_FIND_DATAW data{};
        FindHandle find(FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
        if (!find.Valid())
            return Removal::Failed;
        do {
            if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0)
                continue;
            const Removal inside = RemoveForGood(path + L"\\" + data.cFileName, data.dwFileAttributes, real);
            if (inside != Removal::Done)
                return inside;
        } while (FindNextFileW(find.Get(), &data));
    }
    // The same entry as looked at above, or nothing is removed.
    DWORD now = 0;
    std::wstring real_now;
    if (!OpenItself(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, entry, now, real_now))
        return Removal::Failed;
    if ((now & kKind) != (attributes & kKind) || real_now != real)
        return Removal::LinkInTheWay;
    // As the shell does, a read-only file goes too.
    if (now & FILE_ATTRIBUTE_READONLY) {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = now & ~FILE_ATTRIBUTE_READONLY;
        if (basic.FileAttributes == 0)
            basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(entry.Get(), FileBasicInfo, &basic, sizeof(basic)))
            return Removal::Failed;
    }
    // Gone when the handle closes, as this returns.
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(entry.Get(), FileDispositionInfo, &disposition, sizeof(disposition))
               ? Removal::Done
               : Removal::Failed;
}

// `path` and what is in it; its folder may be reached through links.
Removal RemoveForGood(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    OwnedHandle folder(CreateFileW(path.substr(0, path.find_last_of(L'\\')).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (attributes == INVALID_FILE_ATTRIBUTES || !folder.Valid())
        return Removal::Failed;
    return RemoveForGood(path, attributes, FinalPath(folder.Get()));
}

// The shell takes only plain paths, which name another entry for some names.
std::wstring ShellCannotName(const std::wstring& path) {
    return L"Did not delete\n" + path +
           L"\n\nThe Recycle Bin cannot take a name that ends in a dot or a space, or is a device name: "
           L"it would act on another one. Nothing was deleted.";
}

}  // namespace

long long CountInRecycleBin(const std::wstring& name) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    long long count = -1;
    {
        ComRef<IShellFolder> desktop;
        PIDLIST_ABSOLUTE bin = nullptr;
        ComRef<IShellFolder> folder;
        ComRef<IEnumIDList> items;
        if (SUCCEEDED(SHGetDesktopFolder(desktop.Put())) &&
            SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &bin)) &&
            SUCCEEDED(desktop->BindToObject(bin, nullptr, IID_IShellFolder,
                                            reinterpret_cast<void**>(folder.Put())))) {
            const HRESULT listed = folder->EnumObjects(
                nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, items.Put());
            if (listed == S_FALSE || (SUCCEEDED(listed) && !items))
                count = 0;  // an empty bin
            else if (SUCCEEDED(listed)) {
                count = 0;
                PITEMID_CHILD child = nullptr;
                while (items->Next(1, &child, nullptr) == S_OK) {
                    STRRET text{};
                    wchar_t shown[kPathBufferSize] = {};
                    // A deleted item's name in the bin is its name before it was deleted.
                    if (SUCCEEDED(folder->GetDisplayNameOf(child, SHGDN_INFOLDER, &text)) &&
                        SUCCEEDED(StrRetToBufW(&text, child, shown, static_cast<UINT>(kPathBufferSize))) &&
                        CompareStringOrdinal(shown, -1, name.c_str(), static_cast<int>(name.size()), TRUE) ==
                            CSTR_EQUAL)
                        ++count;
                    CoTaskMemFree(child);
                }
            }
        }
        CoTaskMemFree(bin);
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return count;
}

std::wstring DeletedStatus(const std::wstring& display_name, DeleteMode asked, DeletedTo deleted_to) {
    const std::wstring deleted = L"Deleted \"" + display_name + L"\"";
    switch (deleted_to) {
        case DeletedTo::RecycleBin:
            return deleted + L" (it is in the Recycle Bin)";
        case DeletedTo::Nowhere:
            return deleted + (asked == DeleteMode::ForGood
                                  ? L" for good (its drive has no Recycle Bin)"
                                  : L" for good (the Recycle Bin could not take it)");
        case DeletedTo::Unknown:
            break;
    }
    return deleted + L" (the Recycle Bin could not be looked into for it)";
}

bool DriveHasRecycleBin(const std::wstring& path) {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof(info);
    return SHQueryRecycleBinW(VolumeRoot(path).c_str(), &info) == S_OK;
}

bool DeleteSaveFiles(HWND owner, const SaveEntry& save, DeleteMode mode, std::wstring& error,
                     DeletedTo* deleted_to, RecycleBinCounter count) {
    error =
        L"Could not delete\n" + save.folder_path + L"\n\nIs the game still running, or a file in it open?";
    // A folder that went away since the list was made: the shell would only ask about it.
    const std::wstring folder = ExactPath(save.folder_path);
    if (!Exists(folder))
        return false;
    const bool header = !save.header_path.empty() && IsFile(ExactPath(save.header_path));
    if (mode == DeleteMode::ForGood) {
        // Our own walk rather than the shell's, which follows links out of the save.
        Removal removal = RemoveForGood(folder);
        if (removal == Removal::Done && header)
            removal = RemoveForGood(ExactPath(save.header_path));
        if (removal == Removal::LinkInTheWay)
            error = L"Could not delete\n" + save.folder_path +
                    L"\n\nIt holds a link that cannot be removed here without what it points to, so the link "
                    L"and what it points to were left as they are.";
        if (removal != Removal::Done || Exists(folder))
            return false;
        error.clear();
        if (deleted_to)
            *deleted_to = DeletedTo::Nowhere;
        return true;
    }
    if (!PlainPathNamesExactly(save.folder_path) || (header && !PlainPathNamesExactly(save.header_path))) {
        error =
            ShellCannotName(PlainPathNamesExactly(save.folder_path) ? save.header_path : save.folder_path);
        return false;
    }
    // The shell's list form: each path ends in a zero, and one more zero ends the list.
    std::wstring from = save.folder_path + L'\0';
    if (header)
        from += save.header_path + L'\0';
    from += L'\0';

    SHFILEOPSTRUCTW operation{};
    operation.hwnd = owner;
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // Without FOF_WANTNUKEWARNING the shell would destroy, unasked, whatever the bin refuses
    // (a save larger than the bin holds).
    operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_ALLOWUNDO | FOF_WANTNUKEWARNING;
    const long long before = count(save.folder_name);
    const int result = SHFileOperationW(&operation);
    if (result == 0 && !operation.fAnyOperationsAborted && !Exists(folder)) {
        error.clear();
        if (deleted_to) {
            const long long after = before < 0 ? -1 : count(save.folder_name);
            *deleted_to = after < 0        ? DeletedTo::Unknown
                          : after > before ? DeletedTo::RecycleBin
                                           : DeletedTo::Nowhere;
        }
        return true;
    }
    return false;
}
