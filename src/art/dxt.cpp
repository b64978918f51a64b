/*
 * Decodes DXT blocks into premultiplied pixels, from either a linear or a tiled layout. Both
 * readers check the data's length before allocating, turn each block into a tile of 16 pixels and
 * let StoreTile trim the tiles that overhang the right and bottom edges. The tiled reader also
 * looks up each block's place and swaps its bytes in pairs first, because the block decoders
 * expect little-endian words.
 */
#include "art/dxt.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace {

struct Rgb {
    std::uint32_t r = 0, g = 0, b = 0;
};

// Scales each field to the full 0 to 255: 31 becomes 255 and 16 becomes 131, truncated.
Rgb Expand565(std::uint16_t c) {
    return {((c >> 11) & 31u) * 255u / 31u, ((c >> 5) & 63u) * 255u / 63u, (c & 31u) * 255u / 31u};
}

std::uint32_t Opaque(Rgb c) {
    return 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b;
}

// Colours 0-3 of a colour block; `four_colour` chooses the thirds whatever the order of c0, c1.
std::array<std::uint32_t, 4> Palette(std::uint16_t c0, std::uint16_t c1, bool four_colour) {
    const Rgb a = Expand565(c0);
    const Rgb b = Expand565(c1);
    std::array<std::uint32_t, 4> colours{Opaque(a), Opaque(b), 0, 0};
    if (four_colour) {
        // Colour 2 lies nearer c0 and colour 3 nearer c1: channels of 255 and 0 give 170 and 85.
        colours[2] = Opaque({(2 * a.r + b.r) / 3, (2 * a.g + b.g) / 3, (2 * a.b + b.b) / 3});
        colours[3] = Opaque({(a.r + 2 * b.r) / 3, (a.g + 2 * b.g) / 3, (a.b + 2 * b.b) / 3});
    } else {
        colours[2] = Opaque({(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2});
        colours[3] = 0;  // transparent black
    }
    return colours;
}

DxtTile ColourTile(std::span<const std::uint8_t> block, bool force_four_colour) {
    const std::uint16_t c0 = static_cast<std::uint16_t>(block[0] | (block[1] << 8));
    const std::uint16_t c1 = static_cast<std::uint16_t>(block[2] | (block[3] << 8));
    // Two bits a pixel, with pixel 0 in the lowest. The top byte is widened first because shifting
    // it as an int could reach the sign bit.
    const std::uint32_t indices =
        block[4] | (block[5] << 8) | (block[6] << 16) | (std::uint32_t{block[7]} << 24);
    // The raw 16-bit values are compared, not the colours they expand to; their order is how a
    // DXT1 block signals its mode.
    const auto colours = Palette(c0, c1, force_four_colour || c0 > c1);
    DxtTile tile{};
    for (int i = 0; i < 16; ++i)
        tile[i] = colours[(indices >> (2 * i)) & 3u];
    return tile;
}

// Any alpha already in `rgb` is ignored. With a 128 a channel of 200 becomes 100, and no result
// exceeds 255, so the shifts need no masks.
std::uint32_t Premultiply(std::uint32_t rgb, std::uint32_t a) {
    const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return (a << 24) | ((a * r / 255) << 16) | ((a * g / 255) << 8) | (a * b / 255);
}

// Stores a tile at block (bx, by), dropping pixels outside the image.
void StoreTile(const DxtTile& tile, int bx, int by, ArtImage& image) {
    for (int row = 0; row < 4; ++row) {
        const int y = by * 4 + row;
        if (y >= image.height)
            break;
        for (int column = 0; column < 4; ++column) {
            const int x = bx * 4 + column;
            if (x >= image.width)
                break;
            image.pixels[static_cast<std::size_t>(y) * image.width + x] = tile[row * 4 + column];
        }
    }
}

void MakeImage(int width, int height, ArtImage& out) {
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

}  // namespace

DxtTile DecodeDxt1Block(std::span<const std::uint8_t, 8> block) {
    return ColourTile(block, false);
}

DxtTile DecodeAlphaBlock(std::span<const std::uint8_t, 16> block) {
    const std::uint32_t a0 = block[0], a1 = block[1];
    std::array<std::uint32_t, 8> alpha{a0, a1};
    // The order of the two ends picks the table. 210 and 0 give six steps from 180 down to 30; 0
    // and 200 give four steps from 40 up to 160, followed by fixed 0 and 255.
    if (a0 > a1) {
        for (std::uint32_t i = 1; i <= 6; ++i)
            alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (std::uint32_t i = 1; i <= 4; ++i)
            alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // Sixteen 3-bit indices fill these 48 bits; pixel 15 uses bits 45 to 47.
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= std::uint64_t{block[2 + i]} << (8 * i);
    DxtTile tile = ColourTile(block.subspan(8), true);
    for (int i = 0; i < 16; ++i)
        tile[i] = Premultiply(tile[i], alpha[(bits >> (3 * i)) & 7u]);
    return tile;
}

bool DecodeDxt1Linear(std::span<const std::uint8_t> bytes, std::size_t offset, int width, int height,
                      ArtImage& out) {
    if (width < 4 || height < 4)
        return false;
    // Sides round up to whole blocks, so a width of 130 takes 33 blocks and the last one is partly
    // dropped.
    const std::size_t across = (static_cast<std::size_t>(width) + 3) / 4;
    const std::size_t down = (static_cast<std::size_t>(height) + 3) / 4;
    // Every block must be there (for the power-of-two sides of a title image this is exactly
    // width * height / 2 bytes); checked before anything is allocated.
    const auto blocks = MultiplySizes(across, down);
    const auto length = blocks ? MultiplySizes(*blocks, 8) : std::nullopt;
    if (!length || !RangeFits(offset, *length, bytes.size()))
        return false;
    MakeImage(width, height, out);
    std::size_t at = offset;
    for (std::size_t by = 0; by < down; ++by) {
        for (std::size_t bx = 0; bx < across; ++bx, at += 8)
            StoreTile(DecodeDxt1Block(bytes.subspan(at).first<8>()), static_cast<int>(bx),
                      static_cast<int>(by), out);
    }
    return true;
}

std::uint64_t TiledBlockIndex(std::uint32_t x, std::uint32_t y, std::uint32_t blocks_across,
                              DxtBlockKind kind) {
    const std::uint64_t log_size = kind == DxtBlockKind::k8Byte ? 3 : 4;
    // Rows are laid out in macro tiles of 32 by 32 blocks, so the width is padded to a multiple of
    // 32.
    const std::uint64_t pitch = (std::uint64_t{blocks_across} + 31) / 32;
    const std::uint64_t macro = ((x / 32) + (y / 32) * pitch) << (log_size + 7);
    const std::uint64_t micro = (std::uint64_t{x & 7u} + ((y & 6u) * 4)) << log_size;
    const std::uint64_t t = macro + ((micro & ~std::uint64_t{15}) * 2) + (micro & 15) +
                            (std::uint64_t{y & 8u} << (3 + log_size)) + (std::uint64_t{y & 1u} * 16);
    // The sums run in bytes and the last shift turns them into blocks. For 8-byte blocks in a
    // texture 32 blocks wide, (1, 0) gives 1, (0, 1) gives 2, (2, 0) gives 4 and (8, 0) gives 8.
    const std::uint64_t index = ((t & ~std::uint64_t{511}) * 8) + ((t & 448) * 4) + (t & 63) +
                                (std::uint64_t{y & 16u} * 128) + (((((y & 8u) / 4) + (x / 8)) & 3u) * 64);
    return index >> log_size;
}

bool DecodeTiledDxt(std::span<const std::uint8_t> data, std::size_t offset, int width, int height,
                    DxtBlockKind kind, ArtImage& out) {
    if (width < 1 || height < 1 || width > 4096 || height > 4096 || offset > data.size())
        return false;
    const std::size_t size = kind == DxtBlockKind::k8Byte ? 8 : 16;
    const std::uint32_t across = (static_cast<std::uint32_t>(width) + 3) / 4;
    const std::uint32_t down = (static_cast<std::uint32_t>(height) + 3) / 4;
    const std::span<const std::uint8_t> texture = data.subspan(offset);
    // Block places are all different, so fewer bytes than one per block can never be enough:
    // this refuses most short data before the picture is allocated.
    if (texture.size() / size < std::uint64_t{across} * down)
        return false;
    MakeImage(width, height, out);
    std::array<std::uint8_t, 16> block{};
    for (std::uint32_t y = 0; y < down; ++y) {
        for (std::uint32_t x = 0; x < across; ++x) {
            const std::uint64_t index = TiledBlockIndex(x, y, across, kind);
            // Padding can put a block far beyond the block count: in a texture 33 blocks wide and
            // 1 high, the last one has index 1024. The picture is then left partly filled, so a
            // false result means it must not be used.
            if (index >= texture.size() / size)
                return false;
            const std::uint8_t* source = texture.data() + index * size;
            // Each big-endian 16-bit word is turned round. An 8-byte block fills only the first
            // half of the buffer.
            for (std::size_t i = 0; i < size; i += 2) {
                block[i] = source[i + 1];
                block[i + 1] = source[i];
            }
            DxtTile tile;
            if (kind == DxtBlockKind::k8Byte) {
                tile = DecodeDxt1Block(std::span<const std::uint8_t, 8>(block.data(), 8));
                // Opaque colours keep their value and colour 3 is already 0: premultiplied.
            } else {
                tile = DecodeAlphaBlock(block);
            }
            StoreTile(tile, static_cast<int>(x), static_cast<int>(y), out);
        }
    }
    return true;
}
