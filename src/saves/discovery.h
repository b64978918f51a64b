#pragma once
// Finding a game's saves on disk, in both layouts, with their names, sizes and times.
//   xbox:    <saves>\<save>\SaveMeta.xbx names the save folder <saves>\<save>.
//   xbox360: <saves>\00000001\<save> is the save, <saves>\Headers\00000001\<save>.header its name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Manifest;
struct SettingDef;

struct SaveEntry {
    std::wstring folder_name;
    std::wstring display_name;
    std::wstring folder_path;
    std::wstring header_path;      // empty in the xbox layout
    std::uint64_t last_saved = 0;  // FILETIME (UTC) of the newest file inside; 0 when there is none
    std::uint64_t size = 0;        // bytes of all files inside
};

inline constexpr wchar_t kSaveMetaFileName[] = L"SaveMeta.xbx";

// The saves folder of the manifest's [saves] dir=, expanded and made absolute.
std::wstring SavesFolder(const Manifest& manifest);
// The text setting that [saves] name_setting= names (without regard to case), or null.
SettingDef* FindProfileSetting(Manifest& manifest);
const SettingDef* FindProfileSetting(const Manifest& manifest);
// The profile name every save goes by: the setting's value, or its default when the value is
// empty; empty without a profile setting.
std::wstring ProfileName(const Manifest& manifest);

// The saves of the folder in `format` ("xbox360", anything else reads as "xbox"), newest first.
// A non-empty `profile_name` names every save. A missing folder gives no saves.
std::vector<SaveEntry> FindSaves(const std::wstring& format, const std::wstring& saves_folder,
                                 const std::wstring& profile_name);
std::vector<SaveEntry> FindSaves(const Manifest& manifest);

// The \\?\ form of a full path, which names exactly the entries it lists: the usual path rules
// would take "keep." or "keep " for "keep", and "CON" for a device. A path that is not a plain
// full path (relative, with "/" or with "." or ".." parts) comes back unchanged.
std::wstring ExactPath(const std::wstring& path);
// Whether the usual path rules (the shell's) name exactly this full path: not when its last
// part ends in a dot or a space or is a device name.
bool PlainPathNamesExactly(const std::wstring& path);

// Reads a name file whole, shared for reading and writing, when it is at most
// kMaxNameFileSize bytes; false when it cannot be opened, is too large or reads short.
bool ReadNameFile(const std::wstring& path, std::vector<std::uint8_t>& bytes);
// The name in a SaveMeta.xbx or .header file, or empty when it has none or cannot be read.
std::wstring ReadSaveMetaName(const std::wstring& path);
std::wstring ReadHeaderName(const std::wstring& path);

// Adds the sizes of the files under `folder` (reparse points are not followed) and keeps the
// latest last-write time of any of them.
void WalkSaveFolder(const std::wstring& folder, std::uint64_t& size, std::uint64_t& last_saved);

// List texts: the user's short date and the time without seconds in local time (empty for
// 0); "N KB" below 1 MiB (rounded up, at least 1), else "N.N MB".
std::wstring SaveTimeText(std::uint64_t file_time);
std::wstring SaveSizeText(std::uint64_t bytes);
// The note under the list for this many saves in the folder.
std::wstring SavesNoteText(std::size_t count, const std::wstring& saves_folder);
