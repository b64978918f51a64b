#pragma once
// Deleting a save: its folder and, in the xbox360 layout, its header. To the Recycle Bin in one
// shell operation; for good by a walk of our own that removes links as links and names every
// entry exactly.

#include <windows.h>

#include <string>

struct SaveEntry;

enum class DeleteMode {
    ToRecycleBin,  // the shell moves the files to the Recycle Bin and warns before destroying any
    ForGood,       // for a drive without a Recycle Bin, once the user has agreed
};

// Where a deleted save went.
enum class DeletedTo {
    RecycleBin,  // it is in the Recycle Bin
    Nowhere,     // deleted for good
    Unknown,     // the shell was asked for the bin, but the bin could not be looked into
};

// How many items in the Recycle Bin (of every drive) have this name; -1 when the bin cannot be
// looked into.
long long CountInRecycleBin(const std::wstring& name);
using RecycleBinCounter = long long (*)(const std::wstring& name);

// Whether the drive (volume) that holds `path` has a Recycle Bin.
bool DriveHasRecycleBin(const std::wstring& path);

// Deletes the save's files; true only when nothing failed or was aborted and the save's folder
// is gone, else `error` says what could not be deleted. A save whose folder or header the
// shell cannot name exactly (a name ending in a dot or a space) is refused for the bin, with
// nothing touched.
// `deleted_to` then says where the save went: the shell, asked for the bin, destroys what the bin
// cannot take once the user agrees to its own warning, and says nothing of it; whether the bin
// got the save is told by the bin's count of items with the save folder's name (`count`).
bool DeleteSaveFiles(HWND owner, const SaveEntry& save, DeleteMode mode, std::wstring& error,
                     DeletedTo* deleted_to = nullptr, RecycleBinCounter count = CountInRecycleBin);

// The status line after a save was deleted.
std::wstring DeletedStatus(const std::wstring& display_name, DeleteMode asked, DeletedTo deleted_to);
