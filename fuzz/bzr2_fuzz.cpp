// The BZR2 texture package reader: its table, the zlib stream walk with inflation, and the
// tiled texture decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "art/bzr2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> package(data, size);
    ArtImage image;
    if (ReadBzr2Entry(package, "t", image) &&
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        std::abort();
    // The stream walk on its own, from the first byte, asking for a size the input picks.
    if (size >= 4) {
        const std::uint64_t needed = (std::uint64_t{data[0]} << 16) | (data[1] << 8) | data[2];
        std::vector<std::uint8_t> out;
        if (InflateStreams(package, 3, needed, out) && out.size() < needed)
            std::abort();
    }
    return 0;
}
