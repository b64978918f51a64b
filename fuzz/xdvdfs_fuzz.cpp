// The XDVDFS directory walk over any bytes. The input's first 8 bytes name the root table
// (sector and size, little-endian); the rest is the volume from its base, so small inputs
// already hold a few 2048-byte sectors of tables and data. The volume search runs over the
// same bytes too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "setup/xdvdfs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8)
        return 0;
    auto u32 = [&](std::size_t at) {
        return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 |
               std::uint32_t{data[at + 2]} << 16 | std::uint32_t{data[at + 3]} << 24;
    };
    MemoryImage image(std::span<const std::uint8_t>(data + 8, size - 8));
    XdvdfsVolume volume;
    volume.root_sector = u32(0);
    volume.root_size = u32(4);
    std::vector<DiscEntry> entries;
    std::wstring message;
    const bool ok = ReadXdvdfsTree(image, volume, entries, message);
    // What the extraction relies on: a message exactly on failure, every entry usable, and no
    // two paths the file system would take as one.
    if (ok != message.empty())
        std::abort();
    std::unordered_set<std::wstring> folded_paths;
    for (const DiscEntry& entry : entries) {
        if (ok && !folded_paths.insert(FoldDiscName(entry.path)).second)
            std::abort();
        if (entry.path.empty() || entry.path.front() == L'\\' || entry.path.back() == L'\\')
            std::abort();
        std::size_t start = 0;
        for (;;) {
            const std::size_t slash = entry.path.find(L'\\', start);
            if (IsUnusableDiscName(entry.path.substr(start, slash - start)))
                std::abort();
            if (slash == std::wstring::npos)
                break;
            start = slash + 1;
        }
        if (entry.folder && (entry.size != 0 || entry.offset != 0))
            std::abort();
    }
    XdvdfsVolume found;
    FindXdvdfsVolume(image, found);
    return 0;
}
