#include "setup/xdvdfs_win.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "base/handles_win.h"
#include "manifest/game_files.h"
#include "setup/runner.h"

namespace {

constexpr DWORD kCopyChunk = 4 << 20;

std::wstring Hex(std::uint64_t value) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%llX", static_cast<unsigned long long>(value));
    return text;
}

// The long-path form, so that folders deeper than the classic limit still work.
std::wstring LongPath(const std::wstring& path) {
    return path.rfind(L"\\\\", 0) == 0 ? path : L"\\\\?\\" + path;
}

// Copies one file's data; false with `message` set when a read or a write falls short. Stops
// early (true) when the run is cancelled.
bool CopyEntry(SetupRun& run, HANDLE image, HANDLE out, const DiscEntry& entry, const std::wstring& target,
               std::vector<std::uint8_t>& buffer, std::uint64_t& written, std::uint64_t total,
               int& last_percent, std::wstring& message) {
    for (std::uint64_t p = 0; p < entry.size && !Cancelled(run);) {
        const DWORD n = static_cast<DWORD>(std::min<std::uint64_t>(entry.size - p, kCopyChunk));
        if (!ReadAt(image, entry.offset + p, buffer.data(), n)) {
            message = L"Could not read " + entry.path + L" from the disc image. Is the file complete?";
            return false;
        }
        DWORD done = 0;
        if (!WriteFile(out, buffer.data(), n, &done, nullptr) || done != n) {
            message = L"Could not write " + target + L" (disk full?)";
            return false;
        }
        p += n;
        written += n;
        const int percent = total == 0 ? 100 : static_cast<int>(written * 100 / total);
        if (percent != last_percent) {
            last_percent = percent;
            PostProgress(run, percent / 100.0);
            PostStatus(run, L"Extracting the disc image: " + std::to_wstring(percent) + L"% (" +
                                FormatGigabytes(written) + L" of " + FormatGigabytes(total) + L")");
        }
    }
    return true;
}

// A disc that holds a file of the unfinished mark's name would lose it when the mark goes.
bool HoldsTheMarksName(const std::vector<DiscEntry>& entries) {
    const std::wstring name = FoldDiscName(kUnfinishedExtractionFile);
    for (const DiscEntry& entry : entries)
        if (FoldDiscName(entry.path) == name)
            return true;
    return false;
}

// Written before the first file so that, until the last one is whole, the game files never
// count as in place.
bool MarkUnfinished(const std::wstring& marker, std::wstring& message) {
    OwnedHandle file(CreateFileW(LongPath(marker).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD done = 0;
    const DWORD size = sizeof kUnfinishedExtractionText - 1;
    if (!file.Valid() || !WriteFile(file.Get(), kUnfinishedExtractionText, size, &done, nullptr) ||
        done != size) {
        message = L"Could not write " + marker;
        return false;
    }
    return true;
}

bool MarkFinished(const std::wstring& marker, std::wstring& message) {
    if (DeleteFileW(LongPath(marker).c_str()))
        return true;
    message = L"Could not delete " + marker;
    return false;
}

}  // namespace

bool ReadAt(HANDLE image, std::uint64_t offset, void* buffer, DWORD count) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
        !SetFilePointerEx(image, position, nullptr, FILE_BEGIN))
        return false;
    DWORD read = 0;
    return ReadFile(image, buffer, count, &read, nullptr) && read == count;
}

bool FileImage::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    return out.size() <= MAXDWORD && ::ReadAt(file_, offset, out.data(), static_cast<DWORD>(out.size()));
}

bool ExtractDiscImage(SetupRun& run, const std::wstring& image, const std::wstring& game_folder,
                      std::wstring& message) {
    OwnedHandle file(CreateFileW(image.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) {
        message = L"Could not open " + image;
        return false;
    }
    FileImage source(file.Get());
    XdvdfsVolume volume;
    if (!FindXdvdfsVolume(source, volume)) {
        message = image + L"\nis not an Xbox disc image (no XDVDFS volume found).";
        return false;
    }
    std::vector<DiscEntry> entries;
    if (!ReadXdvdfsTree(source, volume, entries, message))
        return false;
    if (HoldsTheMarksName(entries)) {
        message = L"The disc image contains an unusable file name in its root.";
        return false;
    }

    std::uint64_t total = 0;
    for (const DiscEntry& entry : entries)
        total += entry.size;
    LogLine(run, L"Disc image: " + std::to_wstring(entries.size()) + L" entries, " + FormatGigabytes(total) +
                     L", volume at 0x" + Hex(volume.base));
    SHCreateDirectoryExW(nullptr, game_folder.c_str(), nullptr);
    const std::wstring marker = game_folder + L"\\" + kUnfinishedExtractionFile;
    if (!MarkUnfinished(marker, message))
        return false;

    std::vector<std::uint8_t> buffer(kCopyChunk);
    std::uint64_t written = 0;
    int last_percent = -1;
    for (const DiscEntry& entry : entries) {
        if (Cancelled(run))
            break;
        const std::wstring target = game_folder + L"\\" + entry.path;
        const std::wstring path = LongPath(target);
        if (entry.folder) {
            CreateDirectoryW(path.c_str(), nullptr);
            continue;
        }
        OwnedHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out.Valid()) {
            message = L"Could not write " + target;
            break;
        }
        if (!CopyEntry(run, file.Get(), out.Get(), entry, target, buffer, written, total, last_percent,
                       message))
            break;
    }
    const bool ok = message.empty() && !Cancelled(run) && MarkFinished(marker, message);
    if (ok)
        LogLine(run, L"Extracted " + std::to_wstring(entries.size()) + L" entries into " + game_folder);
    return ok;
}
