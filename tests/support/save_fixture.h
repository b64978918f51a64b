#pragma once
// Save games on disk in both layouts, built by tests and benchmarks in their own folders.
//   xbox:    <saves>\<save>\SaveMeta.xbx + data files
//   xbox360: <saves>\00000001\<save>\ data files, <saves>\Headers\00000001\<save>.header

#include <cstdint>
#include <string>
#include <vector>

// SaveMeta.xbx bytes: UTF-16 LE with FF FE and CR LF, or UTF-8 with LF only.
std::vector<std::uint8_t> SaveMetaUtf16(const std::vector<std::wstring>& lines);
std::vector<std::uint8_t> SaveMetaUtf8(const std::string& text);
// A .header of `total` bytes: bytes 0..7 are 1..8, the name big-endian from byte 8 (cut at
// 128 units, zero-padded), and every byte from 264 on 0xAA. Shorter totals cut it off.
std::vector<std::uint8_t> HeaderBytes(const std::wstring& name, std::size_t total = 400);

// Midnight UTC of the given day, as a 64-bit FILETIME value.
std::uint64_t FileTimeOfDay(int year, int month, int day);

class SaveFolderFixture {
public:
    // `saves_folder` is created when missing.
    explicit SaveFolderFixture(std::wstring saves_folder);

    const std::wstring& folder() const { return folder_; }
    // Creates the save's folder in the layout and returns its path.
    std::wstring AddXboxSave(const std::wstring& save) const;
    std::wstring AddXbox360Save(const std::wstring& save) const;
    std::wstring HeaderPath(const std::wstring& save) const;
    // Writes a file (creating its folder) with `size` bytes of data, or the given bytes; a
    // non-zero time becomes its last-write time. Returns its path.
    std::wstring AddFile(const std::wstring& path, std::uint64_t size, std::uint64_t time = 0) const;
    std::wstring AddFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes,
                         std::uint64_t time = 0) const;

private:
    std::wstring folder_;
};

// Every path a fixture takes or gives is used in its \\?\ form, so a save named "keep." or
// "keep " is made and read as itself, not as "keep".
std::wstring ExactFixturePath(const std::wstring& path);
// Removes a folder and everything in it by exact names; links in it are removed, not entered.
void RemoveTreeExactly(const std::wstring& path);

// Makes `link` a symbolic link to the folder or file `target`: with CreateSymbolicLinkW where
// the system makes one, else (Wine, whose CreateSymbolicLinkW makes nothing) as a Unix link
// made by the system's own ln. False when neither made it.
bool MakeLink(const std::wstring& link, const std::wstring& target, bool folder);
// Removes such a link itself, never what it points to (under Wine with the system's rm). Only
// while what it points to is there: a dangling link cannot be seen from here under Wine.
bool RemoveLink(const std::wstring& link, bool folder);

// The file's bytes (empty when it cannot be read) and whether something is at the path.
std::vector<std::uint8_t> FileBytes(const std::wstring& path);
bool PathExists(const std::wstring& path);
// Every file name in the folder matching `pattern` (FindFirstFileW), for "no .tmp left" checks.
std::vector<std::wstring> FilesMatching(const std::wstring& folder, const std::wstring& pattern);

// Wine's one trash folder, in the user's home: <home>\.local\share\Trash, with the deleted
// entries in files\ and a .trashinfo per entry in info\ (empty when it cannot be told).
std::wstring WineTrashFolder();
// A save folder name no earlier run has put in the trash.
std::wstring UniqueSaveName(const wchar_t* stem);

// Takes the named entries a test put in the trash out again.
class TrashCleaner {
public:
    explicit TrashCleaner(std::vector<std::wstring> names) : names_(std::move(names)) {}
    ~TrashCleaner();
    TrashCleaner(const TrashCleaner&) = delete;
    TrashCleaner& operator=(const TrashCleaner&) = delete;

private:
    std::vector<std::wstring> names_;
};
