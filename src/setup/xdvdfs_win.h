#pragma once
// Extracting an XDVDFS disc image into the game folder: the image file as the walk's byte
// source, then every file copied out in large chunks with progress and cancel.

#include <windows.h>

#include <cstdint>
#include <string>

#include "setup/xdvdfs.h"

struct SetupRun;

// Seeks from the file's start and reads; true only when exactly `count` bytes came.
bool ReadAt(HANDLE image, std::uint64_t offset, void* buffer, DWORD count);

// An open image file as a byte source for the directory walk (the handle stays the caller's).
class FileImage : public ImageSource {
public:
    explicit FileImage(HANDLE file) : file_(file) {}
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    HANDLE file_;
};

// Finds the volume, reads and checks the whole tree (nothing is written before that), then
// creates every folder and file below `game_folder` (absolute). False with `message` set on
// failure; false with `message` left empty when the run was cancelled. Files written before a
// failure or a cancellation stay, and with them the mark that the extraction did not finish
// (kUnfinishedExtractionFile, written before the first file and removed after the last).
bool ExtractDiscImage(SetupRun& run, const std::wstring& image, const std::wstring& game_folder,
                      std::wstring& message);
