#pragma once
// Builders for art files: DXT blocks, XBE executables with a title image, Xbox 360 content
// packages, BZR2 texture packages and ordinary images encoded through WIC.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Little-endian and big-endian stores into a buffer that grows as needed.
void PutLE(Bytes& bytes, std::size_t at, std::uint64_t value, int size);
void PutBE(Bytes& bytes, std::size_t at, std::uint64_t value, int size);
void Append(Bytes& bytes, const Bytes& more);

// An 8-byte DXT1 block as stored in memory (little-endian words).
Bytes Dxt1Block(std::uint16_t c0, std::uint16_t c1, std::uint32_t indices);
// A 16-byte block: alpha a0, a1 and a 48-bit index field, then a DXT1 colour block.
Bytes AlphaBlock(std::uint8_t a0, std::uint8_t a1, std::uint64_t alpha_indices, std::uint16_t c0,
                 std::uint16_t c1, std::uint32_t indices);
// The bytes with each 16-bit word's two bytes swapped (the Xbox 360's big-endian words).
Bytes SwapWords(Bytes bytes);
// 5:6:5 from 5-, 6- and 5-bit channel values.
std::uint16_t Rgb565(int r, int g, int b);

// The XPR0 resource of a title image: header size 12 + 16 = 28, texture data right after.
Bytes Xpr0Texture(std::uint32_t format_code, int log2_width, int log2_height, const Bytes& blocks);

struct XbeSection {
    std::string name;  // written as is; NUL-terminated unless exact_name_bytes says otherwise
    Bytes bytes;
    Bytes exact_name_bytes;  // when not empty: written instead of name + NUL
};
// An XBE with base address 0x10000, its headers, the section table and names, and each
// section's bytes after them.
Bytes BuildXbe(const std::vector<XbeSection>& sections);

struct StfsMember {
    std::string name;
    Bytes data;
    bool consecutive = true;
    bool folder = false;
};
struct StfsOptions {
    std::string magic = "CON ";
    int shift = 1;  // 0: one hash block per table level
    std::uint32_t header_size = 0xA000;
    int table_count_override = -1;  // the file table block count field, when >= 0
};
// A content package: the file table in block 0, the members' data from block 1 on.
Bytes BuildStfs(const std::vector<StfsMember>& members, const StfsOptions& options = {});
// Where block `block` lies in a package built with these options (the same formula written
// out for the builder).
std::uint64_t StfsFixtureOffset(std::uint32_t block, const StfsOptions& options);

struct Bzr2TableEntry {
    std::string name;
    std::uint16_t type = 1;
    std::uint16_t width = 4;
    std::uint16_t height = 4;
    std::uint32_t data_offset = 0;
    std::uint32_t data_size = 0;
};
// A BZR2 package: the table, the names, `gap` bytes of zeros, then `compressed` as given.
Bytes BuildBzr2(const std::vector<Bzr2TableEntry>& entries, const Bytes& compressed, std::size_t gap = 3);
// One zlib stream of `data` (with its Adler-32), through zlib.
Bytes ZlibStream(const Bytes& data);
// A zlib stream header and one non-final stored block of `data`, nothing after it.
Bytes ZlibStoredBlockStart(const Bytes& data);

// Blocks laid out in the Xbox 360 tiled order for a texture `width` by `height`, words
// swapped: `block(x, y)` gives each block's bytes as a decoder sees them after the swap.
template <typename BlockOf>
Bytes TiledTexture(int width, int height, bool sixteen, BlockOf block);
Bytes TiledTextureFromBlocks(int width, int height, bool sixteen,
                             const std::vector<Bytes>& blocks_row_by_row);

// Pixels 0xAARRGGBB (straight alpha: opaque pictures only) encoded through WIC into the
// container named "png", "jpeg", "bmp", "gif" or "tiff". Empty on failure.
Bytes EncodeImage(const std::string& container, int width, int height,
                  const std::vector<std::uint32_t>& pixels);
// An opaque 8-bit RGB (or, with alpha, RGBA) PNG of any size, written row by row (no picture is held whole)
// and small (runs of 64 equal pixels, 8 equal rows): pixel (x, y) is RGB(x >> 6, y >> 3, (x >> 12) ^ (y >>
// 9)), each taken modulo 256; every row has filter 0.
Bytes StreamedPng(int width, int height, bool alpha = false);
// A picture whose pixel (x, y) is opaque RGB(x * 3, y * 5, (x + y) & 255), for checking crops.
std::vector<std::uint32_t> RampPixels(int width, int height);

template <typename BlockOf>
Bytes TiledTexture(int width, int height, bool sixteen, BlockOf block) {
    const int across = (width + 3) / 4;
    const int down = (height + 3) / 4;
    std::vector<Bytes> blocks;
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x)
            blocks.push_back(block(x, y));
    return TiledTextureFromBlocks(width, height, sixteen, blocks);
}
