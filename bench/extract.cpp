// Extracting a 1 GiB disc image of 2,000 files, against copying one 1 GiB file with CopyFileW
// on the same disk. Each side runs four times, alternating which goes first; the faster run of each counts.
// Prints the ratio (extraction time / copy time) as its last line. Goal: at most 1.15.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/handles_win.h"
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

}  // namespace

int wmain() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("corvane-bench-extract-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::wstring image = (folder / L"disc.iso").wstring();
    const std::wstring plain = (folder / L"plain.bin").wstring();
    const std::wstring copy = (folder / L"copy.bin").wstring();
    const std::wstring game = (folder / L"game").wstring();

    std::vector<XdvdfsItem> items;
    for (int i = 0; i < kFiles; ++i) {
        const std::uint64_t size = kTotal / kFiles + (i < static_cast<int>(kTotal % kFiles) ? 1 : 0);
        items.push_back(
            {"data/d" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".bin", false, {}, size});
    }
    const XdvdfsLayout layout = LayoutXdvdfs(items);
    bool ok = WriteXdvdfsImage(image, layout);
    ok = ok && WritePlainFile(plain, kTotal);

    QuietReport report;
    std::atomic<std::uint8_t> cancel{0};
    double best_copy = 1e9;
    double best_extract = 1e9;
    for (int round = 0; round < 4 && ok; ++round) {
        std::filesystem::remove(copy);
        std::filesystem::remove_all(game);
        SetupWork work;
        work.report = &report;
        work.cancel = &cancel;
        SetupRun run(work);
        run.total_weight = 1;
        run.stage_weight = 1;
        std::wstring message;
        auto copy_once = [&] {
            return Seconds([&] { return CopyFileW(plain.c_str(), copy.c_str(), FALSE) != 0; }, ok);
        };
        auto extract_once = [&] {
            return Seconds([&] { return ExtractDiscImage(run, image, game, message); }, ok);
        };
        // Alternate which side goes first, so neither always meets the other's unwritten pages.
        double copy_seconds = 0;
        double extract_seconds = 0;
        if (round % 2 == 0) {
            copy_seconds = copy_once();
            extract_seconds = extract_once();
        } else {
            extract_seconds = extract_once();
            copy_seconds = copy_once();
        }
        if (!message.empty())
            std::printf("extraction failed: %ls\n", message.c_str());
        std::printf("round %d: CopyFileW %.3f s, ExtractDiscImage %.3f s\n", round + 1, copy_seconds,
                    extract_seconds);
        best_copy = std::min(best_copy, copy_seconds);
        best_extract = std::min(best_extract, extract_seconds);
    }
    std::filesystem::remove_all(game);
    std::filesystem::create_directories(game);
    const double floor_seconds = Seconds([&] { return WriteFilesFromMemory(game, layout); }, ok);
    std::printf("the same 2,000 files written from memory (no reading): %.3f s\n", floor_seconds);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!ok) {
        std::printf("benchmark failed\n");
        return 1;
    }
    std::printf("CopyFileW of 1 GiB: %.3f s; ExtractDiscImage of 1 GiB in %d files: %.3f s\n", best_copy,
                kFiles, best_extract);
    std::printf("%.3f\n", best_extract / best_copy);
    return 0;
}
