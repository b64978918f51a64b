#pragma once
// Extracting an XDVDFS disc image into the game folder: the image file as the walk's byte
// source, then one forward read of the file data in large chunks, handed to a few writer
// threads that create, write and close the files, with progress and cancel.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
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

// How many files are written at once: creating and closing a file is what costs most (the
// file system's metadata, and on Windows the scan when a file is closed), and several in
// flight hide it; past 4 they mostly wait on each other in the file system, and each one holds
// up to kChunksPerWriter chunks of 4 MiB. The processor count, between 2 and 4: even one
// processor keeps two busy, as they wait on the disk more than they compute.
unsigned ExtractionWriters();

// Finds the volume, reads and checks the whole tree (nothing is written before that), then
// creates every folder and file below `game_folder` (absolute). The file data is read once,
// front to back in the image's order, and written by ExtractionWriters() threads; at most 3
// chunks of 4 MiB per writer are read and not yet written. False with `message` set on
// failure; false with `message` left empty when the run was cancelled. What stays after a
// failure or a cancellation is every file up to the first one not whole, in the image's order
// (for a cancel, up to what the progress had counted): a file cut short, or started after it,
// is removed. Folders stay, and with them the mark that the extraction did not finish
// (kUnfinishedExtractionFile, written before the first file and removed after the last).
// The run's kept files are never written: a disc file landing on one by its name is refused
// before anything is written, and one reaching it by another name stops the extraction there.
bool ExtractDiscImage(SetupRun& run, const std::wstring& image, const std::wstring& game_folder,
                      std::wstring& message);

// What an extraction writes through, for tests and benchmarks.
struct ExtractSeams {
    // Writes all of `bytes` to the file of `entry`; 0, or the system's error code. Empty:
    // WriteFile.
    std::function<DWORD(HANDLE file, const DiscEntry& entry, std::span<const std::uint8_t> bytes)> write;
    unsigned writers = 0;  // 0: ExtractionWriters()
};

// ExtractDiscImage over an image already open as `source` (`image` names it in messages).
bool ExtractFromImage(SetupRun& run, ImageSource& source, const std::wstring& image,
                      const std::wstring& game_folder, std::wstring& message, const ExtractSeams& seams = {});
