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

// Whether the drive (volume) that holds `path` has a Recycle Bin.
bool DriveHasRecycleBin(const std::wstring& path);

// Deletes the save's files; true only when nothing failed or was aborted and the save's folder
// is gone, else `error` says what could not be deleted. A save whose folder or header the
// shell cannot name exactly (a name ending in a dot or a space) is refused for the bin, with
// nothing touched.
bool DeleteSaveFiles(HWND owner, const SaveEntry& save, DeleteMode mode, std::wstring& error);
