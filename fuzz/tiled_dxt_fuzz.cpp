// The Xbox 360 tiled texture decoder: the first 5 bytes choose width, height and block kind,
// the rest is the texture data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "art/dxt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const int width = 1 + (((data[0] << 8) | data[1]) & 0x3FF);
    const int height = 1 + (((data[2] << 8) | data[3]) & 0x3FF);
    const DxtBlockKind kind = (data[4] & 1) ? DxtBlockKind::k16Byte : DxtBlockKind::k8Byte;
    const std::size_t offset = data[4] >> 1;
    ArtImage image;
    if (DecodeTiledDxt(std::span<const std::uint8_t>(data + 5, size - 5), offset, width, height, kind,
                       image) &&
        image.pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        std::abort();
    return 0;
}
