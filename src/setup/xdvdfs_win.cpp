#include "setup/xdvdfs_win.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/handles_win.h"
#include "base/text.h"
#include "manifest/game_files.h"
#include "manifest/paths.h"
#include "setup/runner.h"

namespace {

constexpr DWORD kCopyChunk = 4 << 20;
constexpr const wchar_t* kKeptFilesRule =
    L"The launcher never writes over its manifest, the schema files it inherits or the player's settings.";
// Data read but not yet written is at most this many chunks per writer.
constexpr unsigned kChunksPerWriter = 3;

std::wstring Hex(std::uint64_t value) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%llX", static_cast<unsigned long long>(value));
    return text;
}

// The long-path form, so that folders deeper than the classic limit still work.
std::wstring LongPath(const std::wstring& path) {
    return path.rfind(L"\\\\", 0) == 0 ? path : L"\\\\?\\" + path;
}

DWORD WriteAll(HANDLE file, const DiscEntry&, std::span<const std::uint8_t> bytes) {
    DWORD done = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr))
        return GetLastError();
    return done == bytes.size() ? 0 : ERROR_DISK_FULL;
}

// Which file a handle is, whatever name reached it: a link, a junction, a short name or a
// second hard link all give the same.
struct FileIdentity {
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
    bool operator==(const FileIdentity&) const = default;
};

bool IdentityOf(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// A file the extraction must never write over (the manifest, its schema files, the player's
// settings), as it was when the extraction began.
struct KeptFile {
    FileIdentity identity;
    const std::wstring* path = nullptr;
};

std::vector<KeptFile> KeptFilesThere(const std::vector<std::wstring>& paths) {
    std::vector<KeptFile> kept;
    for (const std::wstring& path : paths) {
        if (path.empty())
            continue;
        OwnedHandle file(CreateFileW(LongPath(FullPath(path)).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        KeptFile one{{}, &path};
        if (file.Valid() && IdentityOf(file.Get(), one.identity))
            kept.push_back(one);
    }
    return kept;
}

// Opens a disc file's target for writing from its start. A new file is made; a file already
// there is opened as it is and, unless it is one of `kept` (then `*hit` names it and nothing
// is changed), emptied.
HANDLE OpenTarget(const std::wstring& target, const std::vector<KeptFile>& kept, const std::wstring** hit) {
    const std::wstring path = LongPath(target);
    HANDLE made =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
        return made;
    OwnedHandle there(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!there.Valid())
        return INVALID_HANDLE_VALUE;
    FileIdentity identity;
    if (!kept.empty() && !IdentityOf(there.Get(), identity))
        return INVALID_HANDLE_VALUE;
    for (const KeptFile& file : kept)
        if (file.identity == identity) {
            *hit = file.path;
            return INVALID_HANDLE_VALUE;
        }
    if (!SetEndOfFile(there.Get()))
        return INVALID_HANDLE_VALUE;
    return there.Release();
}

// The system's slim lock and condition variable: under Wine they wait on futexes in the
// process, where the C++ library's (winpthreads) go through the Wine server, the one that also
// serves every file the writers create.
class SlimLock {
public:
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }
    SRWLOCK* Get() { return &lock_; }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class SlimCondition {
public:
    template <typename Ready>
    void wait(std::unique_lock<SlimLock>& lock, Ready ready) {
        while (!ready())
            SleepConditionVariableSRW(&condition_, lock.mutex()->Get(), INFINITE, 0);
    }
    void wait_for(std::unique_lock<SlimLock>& lock, DWORD milliseconds) {
        SleepConditionVariableSRW(&condition_, lock.mutex()->Get(), milliseconds, 0);
    }
    void notify_all() { WakeAllConditionVariable(&condition_); }

private:
    CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

// One file of the image, in the order its data lies in the image.
struct FileJob {
    const DiscEntry* entry = nullptr;
    std::wstring target;  // game folder + "\" + path
    std::size_t first_chunk = 0;
    std::size_t chunk_count = 0;
    bool created = false;  // it exists under its name
    bool whole = false;    // every chunk written and the file closed without an error
};

struct Chunk {
    std::size_t file = 0;
    std::uint64_t offset = 0;
    DWORD size = 0;
    bool read = false;
    bool written = false;
    std::uint8_t* bytes = nullptr;  // the buffer holding it while it is read but not written
};

// What the reading thread and the writers share; everything under `mutex`. The reading thread
// (the setup worker) reads the chunks in order into free buffers; each writer takes the next
// file the reading has reached, creates it, writes its chunks as they arrive and closes it.
struct Extraction {
    SlimLock mutex;
    SlimCondition changed;
    std::vector<FileJob> files;
    std::vector<Chunk> chunks;
    std::vector<std::unique_ptr<std::uint8_t[]>> buffers;
    std::vector<std::uint8_t*> free_buffers;
    std::size_t max_buffers = 0;
    std::size_t reached = 0;    // files the reading has come to (writers may start them)
    std::size_t next_file = 0;  // the next file a writer takes
    bool input_over = false;    // no chunk will be read any more
    bool stop = false;          // writers stop at once: cancelled, or a write failed
    unsigned writers_running = 0;
    std::vector<KeptFile> kept;  // never written over, by any name
    std::wstring message;        // the first failure
    std::function<DWORD(HANDLE, const DiscEntry&, std::span<const std::uint8_t>)> write;

    void Fail(const std::wstring& text) {
        if (message.empty())
            message = text;
        stop = true;
        changed.notify_all();
    }
};

void RunWriter(Extraction& x) {
    std::unique_lock lock(x.mutex);
    for (;;) {
        x.changed.wait(lock, [&] { return x.stop || x.next_file < x.reached || x.input_over; });
        if (x.stop || x.next_file >= x.reached)
            break;
        FileJob& job = x.files[x.next_file++];
        lock.unlock();
        const std::wstring* kept = nullptr;
        OwnedHandle out(OpenTarget(job.target, x.kept, &kept));
        lock.lock();
        if (kept) {
            x.Fail(L"The disc image holds " + job.entry->path + L", which would be extracted over\n" + *kept +
                   L"\n\n" + kKeptFilesRule + L" The extraction stopped before that file.");
            break;
        }
        if (!out.Valid()) {
            x.Fail(L"Could not write " + job.target);
            break;
        }
        job.created = true;
        bool whole = true;
        for (std::size_t c = job.first_chunk; c < job.first_chunk + job.chunk_count; ++c) {
            Chunk& chunk = x.chunks[c];
            x.changed.wait(lock, [&] { return x.stop || chunk.read || x.input_over; });
            if (x.stop || !chunk.read) {
                whole = false;
                break;
            }
            lock.unlock();
            const DWORD error = x.write(out.Get(), *job.entry, {chunk.bytes, chunk.size});
            lock.lock();
            x.free_buffers.push_back(chunk.bytes);
            chunk.bytes = nullptr;
            if (error != 0) {
                x.Fail(L"Could not write " + job.target + L": " + SystemErrorText(error));
                whole = false;
                break;
            }
            chunk.written = true;
            x.changed.notify_all();
        }
        lock.unlock();
        const bool closed = CloseHandle(out.Release()) != 0;
        const DWORD close_error = closed ? 0 : GetLastError();
        lock.lock();
        if (whole && !closed)
            x.Fail(L"Could not write " + job.target + L": " + SystemErrorText(close_error));
        job.whole = whole && closed;
        x.changed.notify_all();
    }
    --x.writers_running;
    x.changed.notify_all();
}

// Posts the progress of the chunks written since the last call, in the image's order, one
// status line per whole percent as before: a chunk counts once it and every chunk before it
// are written, so the percents come in order whatever writer finishes first.
class ProgressReporter {
public:
    ProgressReporter(SetupRun& run, std::uint64_t total) : run_(run), total_(total) {}

    std::size_t Reported() const { return reported_; }

    // Call with the lock held; it is let go while posting.
    void Report(Extraction& x, std::unique_lock<SlimLock>& lock) {
        std::vector<DWORD> sizes;
        while (reported_ + sizes.size() < x.chunks.size() && x.chunks[reported_ + sizes.size()].written)
            sizes.push_back(x.chunks[reported_ + sizes.size()].size);
        if (sizes.empty())
            return;
        lock.unlock();
        for (const DWORD size : sizes) {
            ++reported_;
            written_ += size;
            const int percent = total_ == 0 ? 100 : static_cast<int>(written_ * 100 / total_);
            if (percent != last_percent_) {
                last_percent_ = percent;
                PostProgress(run_, percent / 100.0);
                PostStatus(run_, L"Extracting the disc image: " + std::to_wstring(percent) + L"% (" +
                                     FormatGigabytes(written_) + L" of " + FormatGigabytes(total_) + L")");
            }
            if (Cancelled(run_))
                break;
        }
        lock.lock();
    }

private:
    SetupRun& run_;
    std::uint64_t total_;
    std::uint64_t written_ = 0;
    std::size_t reported_ = 0;
    int last_percent_ = -1;
};

// A disc that holds a file of the unfinished mark's name would lose it when the mark goes.
bool HoldsTheMarksName(const std::vector<DiscEntry>& entries) {
    const std::wstring name = FoldDiscName(kUnfinishedExtractionFile);
    for (const DiscEntry& entry : entries)
        if (FoldDiscName(entry.path) == name)
            return true;
    return false;
}

// A disc file that would land on the manifest, a schema file it inherits or the player's
// settings (a game folder may be the root itself) would replace what the project and the
// player keep: such a disc is refused before anything is written. Full paths, any case. A
// kept file reached by another name (the game folder a link to the root, a short name, a hard
// link) is caught as its file is opened, by the file's identity (OpenTarget).
bool LandsOnAKeptFile(const SetupWork& work, const std::wstring& game_folder,
                      const std::vector<DiscEntry>& entries, std::wstring& message) {
    std::vector<std::pair<std::wstring, const std::wstring*>> kept;
    for (const std::wstring& file : work.kept_files)
        if (!file.empty())
            kept.push_back({ToLower(FullPath(file)), &file});
    if (kept.empty())
        return false;
    std::wstring folder = ToLower(FullPath(game_folder));
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    for (const DiscEntry& entry : entries) {
        if (entry.folder)
            continue;
        const std::wstring target = folder + ToLower(entry.path);
        for (const auto& [lower, file] : kept)
            if (target == lower) {
                message = L"The disc image holds " + entry.path + L", which would be extracted over\n" +
                          *file + L"\n\n" + kKeptFilesRule + L" Nothing was written.";
                return true;
            }
    }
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

unsigned ExtractionWriters() {
    return std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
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
    return ExtractFromImage(run, source, image, game_folder, message);
}

bool ExtractFromImage(SetupRun& run, ImageSource& source, const std::wstring& image,
                      const std::wstring& game_folder, std::wstring& message, const ExtractSeams& seams) {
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
    if (LandsOnAKeptFile(run.work, game_folder, entries, message))
        return false;

    std::uint64_t total = 0;
    for (const DiscEntry& entry : entries)
        total += entry.size;
    LogLine(run, L"Disc image: " + std::to_wstring(entries.size()) + L" entries, " + FormatGigabytes(total) +
                     L", volume at 0x" + Hex(volume.base));
    SHCreateDirectoryExW(nullptr, game_folder.c_str(), nullptr);
    const std::wstring marker = game_folder + L"\\" + kUnfinishedExtractionFile;
    if (!MarkUnfinished(marker, message))
        return false;

    // Every folder first (the list has each before what it holds), then the files in the order
    // their data lies in the image, so the image is read once from front to back.
    Extraction x;
    for (const DiscEntry& entry : entries) {
        if (Cancelled(run))
            return false;
        if (entry.folder)
            CreateDirectoryW(LongPath(game_folder + L"\\" + entry.path).c_str(), nullptr);
        else
            x.files.push_back({&entry, game_folder + L"\\" + entry.path});
    }
    std::stable_sort(x.files.begin(), x.files.end(),
                     [](const FileJob& a, const FileJob& b) { return a.entry->offset < b.entry->offset; });
    for (std::size_t f = 0; f < x.files.size(); ++f) {
        FileJob& job = x.files[f];
        job.first_chunk = x.chunks.size();
        for (std::uint64_t p = 0; p < job.entry->size; p += kCopyChunk)
            x.chunks.push_back(
                {f, job.entry->offset + p,
                 static_cast<DWORD>(std::min<std::uint64_t>(job.entry->size - p, kCopyChunk))});
        job.chunk_count = x.chunks.size() - job.first_chunk;
    }
    const unsigned writers = seams.writers ? seams.writers : ExtractionWriters();
    x.max_buffers = std::size_t{writers} * kChunksPerWriter;
    x.write = seams.write ? seams.write : WriteAll;
    x.kept = KeptFilesThere(run.work.kept_files);
    x.writers_running = writers;
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < writers; ++i)
        pool.emplace_back(RunWriter, std::ref(x));

    ProgressReporter progress(run, total);
    bool cancelled = false;
    std::unique_lock lock(x.mutex);
    // Waits a little for a writer, posting what they finished; false when the run must stop.
    auto carry_on = [&] {
        progress.Report(x, lock);
        cancelled = cancelled || Cancelled(run);
        return !cancelled && !x.stop;
    };
    for (std::size_t f = 0; f < x.files.size() && carry_on(); ++f) {
        x.reached = f + 1;
        x.changed.notify_all();
        const FileJob& job = x.files[f];
        for (std::size_t c = job.first_chunk; c < job.first_chunk + job.chunk_count && carry_on(); ++c) {
            while (x.free_buffers.empty() && x.buffers.size() >= x.max_buffers && carry_on())
                x.changed.wait_for(lock, 10);
            if (!carry_on())
                break;
            if (x.free_buffers.empty()) {
                x.buffers.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kCopyChunk));
                x.free_buffers.push_back(x.buffers.back().get());
            }
            Chunk& chunk = x.chunks[c];
            std::uint8_t* bytes = x.free_buffers.back();
            x.free_buffers.pop_back();
            lock.unlock();
            const bool read = source.ReadAt(chunk.offset, {bytes, chunk.size});
            lock.lock();
            if (!read) {
                x.free_buffers.push_back(bytes);
                if (x.message.empty())
                    x.message =
                        L"Could not read " + job.entry->path + L" from the disc image. Is the file complete?";
                break;
            }
            chunk.bytes = bytes;
            chunk.read = true;
            x.changed.notify_all();
        }
        if (!x.message.empty())
            break;  // a read that fell short: what was read before it is still written
    }
    // The writers finish what was read, unless the run was cancelled or a write failed.
    x.input_over = true;
    if (cancelled)
        x.stop = true;
    x.changed.notify_all();
    while (x.writers_running > 0) {
        x.changed.wait_for(lock, 10);
        if (!cancelled) {
            carry_on();
            if (cancelled) {
                x.stop = true;
                x.changed.notify_all();
            }
        }
    }
    if (!cancelled)
        progress.Report(x, lock);
    lock.unlock();
    for (std::thread& writer : pool)
        writer.join();

    // What stays is the files the progress has counted, up to the first one not whole: a file
    // cut short, and any later one (even if a writer finished it), is removed.
    std::size_t kept = 0;
    while (kept < x.files.size() && x.files[kept].whole &&
           x.files[kept].first_chunk + x.files[kept].chunk_count <= progress.Reported())
        ++kept;
    for (std::size_t f = kept; f < x.files.size(); ++f)
        if (x.files[f].created && !DeleteFileW(LongPath(x.files[f].target).c_str()))
            LogLine(run, L"Could not remove the unfinished " + x.files[f].target + L": " +
                             SystemErrorText(GetLastError()));
    if (cancelled) {
        LogLine(run, L"Cancelled: " + std::to_wstring(kept) + L" of " + std::to_wstring(x.files.size()) +
                         L" files were written whole and kept; none after them was kept.");
        return false;
    }
    message = x.message;
    const bool ok = message.empty() && kept == x.files.size() && MarkFinished(marker, message);
    if (ok)
        LogLine(run, L"Extracted " + std::to_wstring(entries.size()) + L" entries into " + game_folder);
    return ok;
}
