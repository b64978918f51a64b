/*
 * Lists a saves folder and turns each directory in it into a SaveEntry, then words its size and
 * time for the list. FindSaves picks the directory to list by layout, takes the name from the
 * profile or from the save's own name file, and adds up size and time by a recursive walk. Listing
 * and name reading go through ExactPath, so a folder whose name ends in a dot or a space still
 * leads to its own files. Failures are not reported: a folder that cannot be listed adds nothing,
 * and a name that cannot be read gives way to the folder name.
 */
#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "base/files.h"
#include "base/handles_win.h"
#include "base/text.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"
#include "saves/discovery.h"
#include "saves/save_names.h"

namespace {

bool IsDotOrDotDot(const wchar_t* name) {
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

// Joins the halves into one number, so that times compare with > and std::max. Any real time is
// then later than the 0 that stands for no file.
std::uint64_t FileTimeValue(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Calls visit(find data) for every entry of the folder but "." and "..".
template <typename Visit>
void ForEachEntry(const std::wstring& folder, Visit visit) {
    WIN32_FIND_DATAW data{};
    // Basic information leaves out the short 8.3 names, which nothing here uses and which cost
    // a lookup per entry on some file systems.
    FindHandle find(FindFirstFileExW((ExactPath(folder) + L"\\*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    // A missing folder and one that cannot be opened both count as empty: visit is not called and
    // the caller is not told.
    if (!find.Valid())
        return;
    do {
        if (!IsDotOrDotDot(data.cFileName))
            visit(data);
    } while (FindNextFileW(find.Get(), &data));
}

}  // namespace

std::wstring ExactPath(const std::wstring& path) {
    // A path that already has a prefix stays as it is, so applying this twice does no harm.
    if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0)
        return path;
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    const bool share = path.size() > 2 && path[0] == L'\\' && path[1] == L'\\';
    if ((!drive && !share) || path.find(L'/') != std::wstring::npos)
        return path;
    for (const std::wstring& part : Split(path, L'\\'))
        if (part == L"." || part == L"..")
            return path;
    // C:\a becomes \\?\C:\a. For a share the two leading backslashes give way to the UNC form:
    // \\server\share\a becomes \\?\UNC\server\share\a.
    return share ? L"\\\\?\\UNC\\" + path.substr(2) : L"\\\\?\\" + path;
}

bool PlainPathNamesExactly(const std::wstring& path) {
    // Lets Windows normalize the path and compares the result: C:\s\keep. comes back as C:\s\keep,
    // so it is not exact. This first call returns the size needed with the terminator, the second
    // the length without it, which is why success means length < size.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return false;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    return length > 0 && length < size && full.compare(0, length, path) == 0 && length == path.size();
}

std::wstring SavesFolder(const Manifest& manifest) {
    return ResolvePath(manifest.root, ExpandPlaceholders(manifest, manifest.saves.dir));
}

const SettingDef* FindProfileSetting(const Manifest& manifest) {
    if (manifest.saves.name_setting.empty())
        return nullptr;
    const std::wstring wanted = ToLower(manifest.saves.name_setting);
    // Only text settings count, and the first match wins. The pointer returned leads into
    // manifest.settings and is good only as long as that element stays in place.
    for (const SettingDef& s : manifest.settings)
        if (s.type == SettingType::Text && ToLower(s.name) == wanted)
            return &s;
    return nullptr;
}

SettingDef* FindProfileSetting(Manifest& manifest) {
    // Casting const away is sound here because the caller's manifest was not const to begin with.
    return const_cast<SettingDef*>(FindProfileSetting(static_cast<const Manifest&>(manifest)));
}

std::wstring ProfileName(const Manifest& manifest) {
    const SettingDef* profile = FindProfileSetting(manifest);
    if (!profile)
        return {};
    return profile->value.empty() ? profile->default_value : profile->value;
}

bool ReadNameFile(const std::wstring& path, std::vector<std::uint8_t>& bytes) {
    std::wstring error;
    // The error text is dropped. RewriteSaveMeta in rename_win.cpp asks GetLastError after a false
    // return, so no other Windows call should be added after the read.
    return ReadWholeFile(ExactPath(path), kMaxNameFileSize, bytes, error);
}

std::wstring ReadSaveMetaName(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    return ReadNameFile(path, bytes) ? ReadSaveMetaName(std::span<const std::uint8_t>(bytes))
                                     : std::wstring();
}

std::wstring ReadHeaderName(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    return ReadNameFile(path, bytes) ? ReadHeaderName(std::span<const std::uint8_t>(bytes)) : std::wstring();
}

void WalkSaveFolder(const std::wstring& folder, std::uint64_t& size, std::uint64_t& last_saved) {
    // Adds to size and last_saved across the whole recursion, so the caller sets both to their
    // starting values first. A directory's own write time is not looked at.
    ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A junction or link may point anywhere, even at a parent: never followed.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                WalkSaveFolder(folder + L"\\" + data.cFileName, size, last_saved);
            return;
        }
        size += (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        last_saved = std::max(last_saved, FileTimeValue(data.ftLastWriteTime));
    });
}

std::vector<SaveEntry> FindSaves(const std::wstring& format, const std::wstring& saves_folder,
                                 const std::wstring& profile_name) {
    const bool xbox360 = format == L"xbox360";
    const std::wstring base = xbox360 ? saves_folder + L"\\00000001" : saves_folder;
    const std::wstring headers = saves_folder + L"\\Headers\\00000001\\";
    std::vector<SaveEntry> saves;
    ForEachEntry(base, [&](const WIN32_FIND_DATAW& data) {
        // Loose files beside the save folders are skipped. Every directory counts as a save, even
        // one without a name file.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return;
        SaveEntry e;
        e.folder_name = data.cFileName;
        e.folder_path = base + L"\\" + e.folder_name;
        std::wstring name;
        if (xbox360) {
            e.header_path = headers + e.folder_name + L".header";
            // With a profile name the name files are not even opened, as their content would be
            // overridden below.
            if (profile_name.empty())
                name = ReadHeaderName(e.header_path);
        } else if (profile_name.empty()) {
            name = ReadSaveMetaName(e.folder_path + L"\\" + kSaveMetaFileName);
        }
        if (!profile_name.empty())
            name = profile_name;
        e.display_name = Trim(name);
        // A name that is missing, unreadable or only blanks would leave an empty label in the
        // list, so the folder name stands in.
        if (e.display_name.empty())
            e.display_name = e.folder_name;
        WalkSaveFolder(e.folder_path, e.size, e.last_saved);
        saves.push_back(std::move(e));
    });
    // Saves with equal times keep the order in which they were listed; those without files have
    // time 0 and come last.
    std::stable_sort(saves.begin(), saves.end(),
                     [](const SaveEntry& a, const SaveEntry& b) { return a.last_saved > b.last_saved; });
    return saves;
}

std::vector<SaveEntry> FindSaves(const Manifest& manifest) {
    return FindSaves(manifest.saves.format, SavesFolder(manifest), ProfileName(manifest));
}

std::wstring SaveTimeText(std::uint64_t file_time) {
    if (file_time == 0)
        return {};
    FILETIME time{static_cast<DWORD>(file_time & 0xFFFFFFFF), static_cast<DWORD>(file_time >> 32)};
    SYSTEMTIME utc{}, local{};
    // A value that is out of range for a system time gives an empty text, like 0 does.
    if (!FileTimeToSystemTime(&time, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return {};
    wchar_t date[64] = {}, clock[64] = {};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 64, nullptr);
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, clock, 64);
    return std::wstring(date) + L"  " + clock;
}

std::wstring SaveSizeText(std::uint64_t bytes) {
    wchar_t text[32] = {};
    // Rounding up by hand: 1025 bytes give 2048 / 1024 = 2 KB, and 0 bytes give 0, which max lifts
    // to 1 KB. 1048575 bytes still read "1024 KB", while 1572864 bytes read "1.5 MB".
    if (bytes < 1048576)
        swprintf(text, 32, L"%llu KB",
                 static_cast<unsigned long long>(std::max<std::uint64_t>(1, (bytes + 1023) / 1024)));
    else
        swprintf(text, 32, L"%.1f MB", static_cast<double>(bytes) / 1048576.0);
    return text;
}

std::wstring SavesNoteText(std::size_t count, const std::wstring& saves_folder) {
    if (count == 0)
        return L"No saves yet. The game keeps them in " + saves_folder;
    if (count == 1)
        return L"1 save in " + saves_folder;
    return std::to_wstring(count) + L" saves in " + saves_folder;
}
