// FileSha1 of a 1 GiB file, against reading the same file alone in the same 1 MiB chunks.
// Each side runs twice, alternating; the faster run of each counts. Prints the ratio
// (hashing time / reading time) as its last line. Goal: at most 1.10.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/handles_win.h"
#include "setup/sha1_win.h"

namespace {

// Writes a patterned temporary file, times ReadAll and FileSha1 over it through Seconds, and
// deletes it before judging the outcome. The lambdas passed to Seconds hand back a byte count and
// a digest, which decide whether the timings count. A failed write or check ends with exit code 1
// and no ratio.
constexpr std::uint64_t kSize = 1ull << 30;

bool WriteFileOfSize(const std::wstring& path, std::uint64_t size) {
    OwnedHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::vector<std::uint8_t> chunk(4 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
    // Whole chunks are written, so size must be a multiple of 4 MiB or the file comes out longer;
    // 1 GiB takes 256 chunks.
    for (std::uint64_t p = 0; file.Valid() && p < size; p += chunk.size()) {
        // Puts the chunk's number in its first byte: p = 8 MiB gives 2. The numbers 0 to 255 just
        // fit, so no two chunks are alike.
        chunk[0] = static_cast<std::uint8_t>(p >> 22);
        DWORD written = 0;
        if (!WriteFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr))
            return false;
    }
    return file.Valid();
}

// Reading alone, the way FileSha1 reads.
std::uint64_t ReadAll(const std::wstring& path) {
    OwnedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    std::vector<std::uint8_t> buffer(1 << 20);
    std::uint64_t total = 0;
    DWORD read = 0;
    // A successful read of 0 bytes marks the end of the file; a failed open leaves the total at 0.
    while (file.Valid() &&
           ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0)
        total += read;
    return total;
}

template <typename Work>
double Seconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int wmain() {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("corvane-bench-sha1-" + std::to_string(GetCurrentProcessId()) + ".bin");
    if (!WriteFileOfSize(path.wstring(), kSize)) {
        std::printf("could not write the test file\n");
        return 1;
    }
    double best_read = 1e9;
    double best_hash = 1e9;
    bool ok = true;
    for (int round = 0; round < 2; ++round) {
        std::uint64_t bytes = 0;
        std::wstring digest;
        const double read_seconds = Seconds([&] { bytes = ReadAll(path.wstring()); });
        const double hash_seconds = Seconds([&] { digest = FileSha1(path.wstring()); });
        // A read that stopped early would look fast, so one bad round fails the whole run.
        ok = ok && bytes == kSize && digest.size() == 40;
        std::printf("round %d: reading %.3f s, FileSha1 %.3f s (%ls)\n", round + 1, read_seconds,
                    hash_seconds, digest.c_str());
        // Minimums are taken separately: reads of 0.50 and 0.40 s with hashes of 0.44 and 0.48 s
        // give 0.44 / 0.40 = 1.100.
        best_read = std::min(best_read, read_seconds);
        best_hash = std::min(best_hash, hash_seconds);
    }
    // With an error code, remove reports failure without throwing.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (!ok) {
        std::printf("benchmark failed\n");
        return 1;
    }
    std::printf("reading 1 GiB: %.3f s; FileSha1 of 1 GiB: %.3f s\n", best_read, best_hash);
    std::printf("%.3f\n", best_hash / best_read);
    return 0;
}
