#pragma once
// Deleting a save: its folder and, in the xbox360 layout, its header, in one shell operation.

#include <windows.h>

#include <string>

struct SaveEntry;

enum class DeleteMode {
    ToRecycleBin,  // the shell moves the files to the Recycle Bin and warns before destroying any
    ForGood,       // for a drive without a Recycle Bin, once the user has agreed
};

// Whether the drive (volume) that holds `path` has a Recycle Bin.
bool DriveHasRecycleBin(const std::wstring& path);

// Deletes the save's files; true only when the shell reports no error, nothing was aborted
// and the save's folder is gone. `error` then says what could not be deleted.
bool DeleteSaveFiles(HWND owner, const SaveEntry& save, DeleteMode mode, std::wstring& error);
