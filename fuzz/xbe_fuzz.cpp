// The XBE title image reader over whole files, with the DXT1 decoder behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "art/xbe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ArtImage image;
    if (ReadXbeTitleImage(std::span<const std::uint8_t>(data, size), image) &&
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        std::abort();
    return 0;
}
