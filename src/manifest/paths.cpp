#include "manifest/paths.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cwchar>

#include "base/files.h"
#include "base/handles_win.h"
#include "base/text.h"
#include "manifest/manifest.h"

namespace {

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

std::wstring DocumentsFolder() {
    PWSTR folder = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder)))
        result = folder;
    // The out pointer must be freed whether or not the call succeeded.
    CoTaskMemFree(folder);
    return result;
}

}  // namespace

std::wstring DirectoryOf(const std::wstring& path) {
    std::size_t at = path.find_last_of(L"\\/");
    if (at == std::wstring::npos)
        return L".";
    return path.substr(0, at);
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[kPathBufferSize];
    DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(kPathBufferSize), buffer, nullptr);
    if (length == 0 || length >= kPathBufferSize)
        return path;
    return std::wstring(buffer, length);
}

std::wstring ResolvePath(const std::wstring& base, const std::wstring& path) {
    if (path.empty())
        return base;
    bool drive = path.size() >= 2 && path[1] == L':';
    bool unc = path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
    if (drive || unc)
        return FullPath(path);
    return FullPath(base + L"\\" + path);
}

std::wstring ExpandPlaceholders(const Manifest& manifest, const std::wstring& text, bool* cut) {
    // A value is looked up only when the text (with what was inserted so far) uses it: the
    // Documents folder is a shell call.
    std::wstring result = text;
    ReplaceAll(result, L"{root}", manifest.root);
    if (Contains(result, L"{exe_dir}"))
        ReplaceAll(result, L"{exe_dir}", DirectoryOf(ResolvePath(manifest.root, manifest.exe)));
    if (Contains(result, L"{documents}"))
        ReplaceAll(result, L"{documents}", DocumentsFolder());
    if (Contains(result, L"{game_dir}"))
        ReplaceAll(result, L"{game_dir}", ResolvePath(manifest.root, manifest.setup.game_dir));
    return ExpandPercentVariables(result, cut);
}

PlaceholderValues PlaceholderValuesOf(const Manifest& manifest) {
    return PlaceholderValues{manifest.root, DirectoryOf(ResolvePath(manifest.root, manifest.exe)),
                             DocumentsFolder(), ResolvePath(manifest.root, manifest.setup.game_dir)};
}

std::wstring ExpandPlaceholders(const PlaceholderValues& values, const std::wstring& text) {
    std::wstring result = text;
    ReplaceAll(result, L"{root}", values.root);
    ReplaceAll(result, L"{exe_dir}", values.exe_dir);
    ReplaceAll(result, L"{documents}", values.documents);
    ReplaceAll(result, L"{game_dir}", values.game_dir);
    return ExpandPercentVariables(result);
}

std::wstring ExpandPercentVariables(const std::wstring& text, bool* cut) {
    if (!Contains(text, L"%"))
        return text;
    // The platform expands at most kMaxExpandedLength characters: a longer source is read cut,
    // and a longer result is reported at its full size but written only up to the limit, the
    // rest of the buffer left as it was. Taking that size on trust padded values with zeros.
    auto cut_here = [&](std::wstring result) {
        if (cut)
            *cut = true;
        return result;
    };
    if (text.size() > kMaxExpandedLength)
        return cut_here(text);
    DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    // A variable may grow between the size query and the expansion; ask again until it fits.
    while (size != 0) {
        std::wstring expanded(size, L'\0');
        DWORD needed = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
        if (needed == 0)
            break;
        if (needed <= size) {
            expanded.resize(needed - 1);
            const std::size_t written = std::wcslen(expanded.c_str());
            if (written < expanded.size() || expanded.size() > kMaxExpandedLength) {
                expanded.resize(std::min(written, kMaxExpandedLength));
                return cut_here(expanded);
            }
            return expanded;
        }
        size = needed;
    }
    return cut_here(text);
}

std::wstring PreviousLogName(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    const std::size_t dot = path.rfind(L'.');
    // A dot in a folder name (logs.d\output) is not an extension: append instead.
    if (dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator)) {
        return path.substr(0, dot) + L".prev" + path.substr(dot);
    }
    return path + L".prev";
}

bool IdentityOf(const std::wstring& path, FileIdentity& identity) {
    // Only the attributes are asked for, so a file another program holds without sharing still
    // answers.
    const OwnedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.Get(), &info))
        return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}
