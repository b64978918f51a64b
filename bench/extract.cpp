// Extracting a 1 GiB disc image of 2,000 files, against the same 2,000 files written from
// memory by one thread (the floor of any one-thread extractor: nothing is read), and against
// copying one 1 GiB file with CopyFileW on the same disk. Each round runs the three in a
// rotated order; the figures are the medians of the rounds' ratios. Also the peak private
// bytes of the extraction (above what the process held before), and the extraction with other
// writer counts (why the pool stops at 4).
// The last line is the median of extraction / floor. Goal: at most 0.6.
//   bench_extract.exe [rounds] [folder]        (default 8 rounds, in the temporary folder)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/handles_win.h"
#include "bench_memory.h"
#include "bench_timing.h"
#include "setup/report.h"
#include "setup/runner.h"
#include "setup/xdvdfs_win.h"
#include "support/xdvdfs_writer.h"

namespace {

constexpr std::uint64_t kTotal = 1ull << 30;
constexpr int kFiles = 2000;

class QuietReport : public SetupReport {
public:
    void Log(const std::wstring&) override {}
    void Status(const std::wstring&) override {}
    void Step(std::size_t, StepState) override {}
    void Progress(std::int32_t) override {}
    bool Ask(const std::wstring&) override { return true; }
    void Done(bool, const std::wstring&) override {}
};

double Seconds(const std::function<bool()>& work, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = work() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One file of `size` bytes of the writer's pattern.
bool WritePlainFile(const std::wstring& path, std::uint64_t size) {
    OwnedHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::vector<std::uint8_t> chunk(4 << 20);
    for (std::uint64_t p = 0; file.Valid() && p < size; p += chunk.size()) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = XdvdfsPatternByte(0, p + i);
        DWORD written = 0;
        if (!WriteFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr))
            return false;
    }
    return file.Valid();
}

// The floor any extraction into 2,000 files meets: the same folders and files created and
// written from one buffer in memory, nothing read.
bool WriteFilesFromMemory(const std::wstring& game, const XdvdfsLayout& layout) {
    std::vector<std::uint8_t> chunk(4 << 20, 0x5A);
    std::vector<XdvdfsItem> items = layout.items;  // folders first, each parent before its children
    std::stable_sort(items.begin(), items.end(), [](const XdvdfsItem& a, const XdvdfsItem& b) {
        return a.folder != b.folder ? a.folder : a.folder && a.path < b.path;
    });
    for (const XdvdfsItem& item : items) {
        std::wstring path = L"\\\\?\\" + game + L"\\" + std::wstring(item.path.begin(), item.path.end());
        for (wchar_t& c : path)
            if (c == L'/')
                c = L'\\';
        if (item.folder) {
            CreateDirectoryW(path.c_str(), nullptr);
            continue;
        }
        OwnedHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!out.Valid() ||
            !WriteFile(out.Get(), chunk.data(), static_cast<DWORD>(item.generated_size), &written, nullptr))
            return false;
    }
    return true;
}

// Extracts the image into the game folder (removed beforehand); false when it fails.
bool ExtractOnce(const std::wstring& image, const std::wstring& game, unsigned writers) {
    QuietReport report;
    std::atomic<std::uint8_t> cancel{0};
    SetupWork work;
    work.report = &report;
    work.cancel = &cancel;
    SetupRun run(work);
    run.total_weight = 1;
    run.stage_weight = 1;
    std::wstring message;
    OwnedHandle file(CreateFileW(image.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    FileImage source(file.Get());
    ExtractSeams seams;
    seams.writers = writers;
    const bool ok = writers ? ExtractFromImage(run, source, image, game, message, seams)
                            : ExtractDiscImage(run, image, game, message);
    if (!message.empty())
        std::printf("extraction failed: %ls\n", message.c_str());
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 8;
    const std::filesystem::path folder =
        (argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path()) /
        ("corvane-bench-extract-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::wstring image = (folder / L"disc.iso").wstring();
    const std::wstring plain = (folder / L"plain.bin").wstring();
    const std::wstring copy = (folder / L"copy.bin").wstring();
    const std::wstring game = (folder / L"game").wstring();
    const std::wstring floor_game = (folder / L"floor").wstring();

    std::vector<XdvdfsItem> items;
    for (int i = 0; i < kFiles; ++i) {
        const std::uint64_t size = kTotal / kFiles + (i < static_cast<int>(kTotal % kFiles) ? 1 : 0);
        items.push_back(
            {"data/d" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".bin", false, {}, size});
    }
    const XdvdfsLayout layout = LayoutXdvdfs(items);
    bool ok = WriteXdvdfsImage(image, layout);
    ok = ok && WritePlainFile(plain, kTotal);

    // Each output is removed as soon as it is timed, so that no step meets the others' unwritten
    // pages (deleting a file drops them): on a busy disk the kernel's writeback throttling would
    // otherwise land on whichever step runs when it starts.
    auto extract = [&](unsigned writers) {
        const double seconds = Seconds([&] { return ExtractOnce(image, game, writers); }, ok);
        std::error_code ignored;
        std::filesystem::remove_all(game, ignored);
        return seconds;
    };
    auto floor = [&] {
        std::filesystem::create_directories(floor_game);
        const double seconds = Seconds([&] { return WriteFilesFromMemory(floor_game, layout); }, ok);
        std::error_code ignored;
        std::filesystem::remove_all(floor_game, ignored);
        return seconds;
    };
    auto copy_once = [&] {
        const double seconds =
            Seconds([&] { return CopyFileW(plain.c_str(), copy.c_str(), FALSE) != 0; }, ok);
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
        return seconds;
    };
    std::vector<double> to_floor, to_copy;
    for (int round = 0; round < rounds && ok; ++round) {
        // Rotate the order, so that none always runs first.
        double seconds[3] = {};
        for (int k = 0; k < 3; ++k) {
            const int which = (round + k) % 3;
            seconds[which] = which == 0 ? extract(0) : which == 1 ? floor() : copy_once();
        }
        std::printf("round %d: ExtractDiscImage %.3f s, the files from memory %.3f s, CopyFileW %.3f s\n",
                    round + 1, seconds[0], seconds[1], seconds[2]);
        to_floor.push_back(seconds[0] / seconds[1]);
        to_copy.push_back(seconds[0] / seconds[2]);
    }
    const PeakMemory memory = MeasureMemory([&](auto) { ok = ExtractOnce(image, game, 0) && ok; });
    std::error_code ignored;
    std::filesystem::remove_all(game, ignored);
    // The same gigabyte in 4 files: every chunk is a whole 4 MiB, so the cap on what is read and
    // not yet written shows.
    const std::wstring large_image = (folder / L"large.iso").wstring();
    std::vector<XdvdfsItem> large;
    for (int i = 0; i < 4; ++i)
        large.push_back({"big" + std::to_string(i) + ".bin", false, {}, kTotal / 4});
    ok = ok && WriteXdvdfsImage(large_image, LayoutXdvdfs(large));
    const PeakMemory large_memory =
        MeasureMemory([&](auto) { ok = ExtractOnce(large_image, game, 0) && ok; });
    std::filesystem::remove_all(game, ignored);
    std::filesystem::remove(large_image, ignored);
    // Other pool sizes, alternated with the floor the same way (3 rounds each).
    for (const unsigned writers : {1u, 2u, 4u, 8u}) {
        std::vector<double> ratios;
        for (int round = 0; round < 3 && ok; ++round) {
            double e = 0, f = 0;
            if (round % 2 == 0) {
                e = extract(writers);
                f = floor();
            } else {
                f = floor();
                e = extract(writers);
            }
            ratios.push_back(e / f);
        }
        std::printf("%u writer%s: %.2fx the files from memory (median of 3)\n", writers,
                    writers == 1 ? "" : "s", Median(ratios));
    }
    std::filesystem::remove_all(folder, ignored);
    if (!ok) {
        std::printf("benchmark failed\n");
        return 1;
    }
    std::printf("writers: %u (of %u processors)\n", ExtractionWriters(), std::thread::hardware_concurrency());
    std::printf("peak private bytes while extracting: %.1f MB (the same 1 GiB in 4 files: %.1f MB)\n",
                memory.peak / 1e6, large_memory.peak / 1e6);
    std::printf("ExtractDiscImage / CopyFileW of one 1 GiB file: %.2f (median of %d rounds)\n",
                Median(to_copy), rounds);
    std::printf("ExtractDiscImage / the same %d files from memory, one thread: %.2f (median of %d rounds)\n",
                kFiles, Median(to_floor), rounds);
    std::printf("%.3f\n", Median(to_floor));
    return 0;
}
