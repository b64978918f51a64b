/*
 * Checks the DXT decoder from single blocks up to whole pictures. Single blocks come first, with
 * index patterns that reach each palette entry and results worked out by hand. The tiled block
 * order is then checked as plain numbers. The picture tests fill each block with a colour made
 * from its own position, so a block decoded to the wrong place shows as a wrong colour. Offsets,
 * short data and sizes that do not fit are tried on both the tiled and the linear decoder.
 */
#include <gtest/gtest.h>

#include "art/dxt.h"
#include "support/art_fixture.h"

namespace {

// c0 = RGB565(20, 40, 10) expands to (164, 161, 82); c1 = RGB565(3, 7, 25) to (24, 28, 205).
const std::uint16_t kBright = Rgb565(20, 40, 10);
// The raw 16-bit values decide the form of an 8-byte block: kBright is 20 * 2048 + 40 * 32 + 10 =
// 42250 and kDark is 3 * 2048 + 7 * 32 + 25 = 6393. Swapping the two therefore switches between
// four colours and three.
const std::uint16_t kDark = Rgb565(3, 7, 25);
// Pixel i of a tile picks colour i % 4.
constexpr std::uint32_t kEachColour = 0xE4E4E4E4;

// Pixel i picks alpha value i % 8.
std::uint64_t EachAlpha() {
    // Three bits a pixel with the first pixel lowest, 48 bits in all: pixel 9 puts the value 1 at
    // bit 27.
    std::uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= std::uint64_t(i % 8) << (3 * i);
    return bits;
}

// The span has a fixed size, so the block must hold at least 8 bytes.
DxtTile Decode8(const Bytes& block) {
    return DecodeDxt1Block(std::span<const std::uint8_t, 8>(block.data(), 8));
}

DxtTile Decode16(const Bytes& block) {
    return DecodeAlphaBlock(std::span<const std::uint8_t, 16>(block.data(), 16));
}

TEST(ArtDxt, FourColoursWhenC0IsGreater) {
    ASSERT_GT(kBright, kDark);
    const DxtTile tile = Decode8(Dxt1Block(kBright, kDark, kEachColour));
    // (2 * 164 + 24) / 3 = 117, (2 * 161 + 28) / 3 = 116, (2 * 82 + 205) / 3 = 123; the third
    // colour at the other third: 70, 72, 164.
    const std::uint32_t expected[4] = {0xFFA4A152, 0xFF181CCD, 0xFF75747B, 0xFF4648A4};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(tile[i], expected[i % 4]) << "pixel " << i;
}

TEST(ArtDxt, ThreeColoursAndTransparentWhenC0IsNotGreater) {
    struct Case {
        std::uint16_t c0, c1;
        std::uint32_t colours[4];
    };
    // Both ways of being not greater: less, and equal. With equal ends the halfway colour is the
    // same colour, but index 3 is still transparent.
    const Case cases[] = {
        // Halfway: (24 + 164) / 2 = 94, (28 + 161) / 2 = 94, (205 + 82) / 2 = 143.
        {kDark, kBright, {0xFF181CCD, 0xFFA4A152, 0xFF5E5E8F, 0x00000000}},
        {kBright, kBright, {0xFFA4A152, 0xFFA4A152, 0xFFA4A152, 0x00000000}},
    };
    for (const Case& c : cases) {
        const DxtTile tile = Decode8(Dxt1Block(c.c0, c.c1, kEachColour));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(tile[i], c.colours[i % 4]) << "c0 " << c.c0 << " c1 " << c.c1 << " pixel " << i;
    }
}

TEST(ArtDxt, SixteenByteBlockAlphaInBothOrdersPremultiplied) {
    struct Case {
        std::uint8_t a0, a1;
        std::uint32_t pixels[8];
    };
    // Colours in the four-colour form although c0 < c1: (24, 28, 205), (164, 161, 82),
    // (70, 72, 164), (117, 116, 123). Alphas: a0 > a1 gives sevenths 172, 145, 118, 91, 64,
    // 37; otherwise fifths 48, 86, 124, 162, then 0 and 255. Premultiplied: 172 * 70 / 255 = 47.
    const Case cases[] = {
        {200,
         10,
         {0xC81215A0, 0x0A060603, 0xAC2F306E, 0x91424145, 0x760B0C5E, 0x5B3A391D, 0x40111229, 0x25101011}},
        {10,
         200,
         {0x0A000108, 0xC8807E40, 0x300D0D1E, 0x56272729, 0x7C0B0D63, 0xA2686634, 0x00000000, 0xFF75747B}},
    };
    // Alphas repeat every 8 pixels and colours every 4, so eight expected values cover the block.
    // Pixel 0 with a0 = 200 has colour (24, 28, 205): 200 * 24 / 255 = 18, 21 and 160, giving
    // 0xC81215A0.
    for (const Case& c : cases) {
        const DxtTile tile = Decode16(AlphaBlock(c.a0, c.a1, EachAlpha(), kDark, kBright, kEachColour));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(tile[i], c.pixels[i % 8]) << "a0 " << int(c.a0) << " pixel " << i;
    }
}

// Tiles are 32 by 32 blocks, 1024 in all, and the width is rounded up to whole tiles. A picture 40
// blocks across thus takes two tiles a row, which puts block (0, 32) at 2 * 1024 = 2048. The index
// counts blocks of the given kind, not bytes.
TEST(ArtDxt, TiledBlockPlaces) {
    struct Case {
        std::uint32_t x, y, across;
        DxtBlockKind kind;
        std::uint64_t index;
    };
    // Worked by hand from the tiling: e.g. 8-byte block (2, 2): micro = (2 + 2 * 4) << 3 = 80,
    // t = 64 * 2 + 0 = 160, index = (128 * 4 + 32) >> 3 = 68.
    const Case cases[] = {
        {0, 0, 25, DxtBlockKind::k8Byte, 0},     {1, 0, 25, DxtBlockKind::k8Byte, 1},
        {0, 1, 25, DxtBlockKind::k8Byte, 2},     {8, 0, 25, DxtBlockKind::k8Byte, 8},
        {2, 2, 25, DxtBlockKind::k8Byte, 68},    {32, 0, 40, DxtBlockKind::k8Byte, 1024},
        {0, 32, 40, DxtBlockKind::k8Byte, 2048}, {1, 0, 25, DxtBlockKind::k16Byte, 2},
        {0, 1, 25, DxtBlockKind::k16Byte, 1},    {8, 0, 25, DxtBlockKind::k16Byte, 4},
        {2, 2, 25, DxtBlockKind::k16Byte, 80},   {32, 0, 40, DxtBlockKind::k16Byte, 1024},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TiledBlockIndex(c.x, c.y, c.across, c.kind), c.index)
            << "block (" << c.x << ", " << c.y << ") size " << (c.kind == DxtBlockKind::k8Byte ? 8 : 16);
}

// A solid colour that names its block: 5-bit red = x, 6-bit green = y, blue = 31.
std::uint16_t BlockColour(int x, int y) {
    // Distinct only while x stays below 32 and y below 64; the pictures here reach block (25, 15).
    return Rgb565(x, y, 31);
}

// The division truncates, as in the decoder's own expansion: x = 25 gives 25 * 255 / 31 = 205.
std::uint32_t Expanded(int x, int y) {
    return 0xFF000000u | (std::uint32_t(x * 255 / 31) << 16) | (std::uint32_t(y * 255 / 63) << 8) | 255u;
}

// 100 by 60 is exactly 25 by 15 blocks. Both ends of a block are the same colour and its indices
// are 0, so it decodes to that one colour. In the 16-byte form alpha 255 keeps premultiplying from
// changing it.
TEST(ArtDxt, TiledTextureFillsEveryPixelOfWholeBlocks) {
    for (const bool sixteen : {false, true}) {
        const Bytes data = TiledTexture(100, 60, sixteen, [&](int x, int y) {
            const Bytes colour = Dxt1Block(BlockColour(x, y), BlockColour(x, y), 0);
            if (!sixteen)
                return colour;
            return AlphaBlock(255, 255, 0, BlockColour(x, y), BlockColour(x, y), 0);
        });
        ArtImage image;
        ASSERT_TRUE(
            DecodeTiledDxt(data, 0, 100, 60, sixteen ? DxtBlockKind::k16Byte : DxtBlockKind::k8Byte, image));
        ASSERT_EQ(image.width, 100);
        ASSERT_EQ(image.height, 60);
        ASSERT_EQ(image.pixels.size(), 6000u);
        // Counted rather than checked pixel by pixel, so a misplaced tile gives one failure
        // instead of thousands.
        int wrong = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                wrong += image.pixels[y * 100 + x] != Expanded(x / 4, y / 4);
        EXPECT_EQ(wrong, 0) << (sixteen ? "16-byte blocks" : "8-byte blocks");
    }
}

TEST(ArtDxt, TiledTextureDropsPixelsPastTheEdge) {
    // 102 by 62: 26 by 16 blocks; the last column and row of blocks are half outside.
    const Bytes data = TiledTexture(
        102, 62, false, [](int x, int y) { return Dxt1Block(BlockColour(x, y), BlockColour(x, y), 0); });
    ArtImage image;
    ASSERT_TRUE(DecodeTiledDxt(data, 0, 102, 62, DxtBlockKind::k8Byte, image));
    ASSERT_EQ(image.pixels.size(), 102u * 62u);
    // Block column 25 covers pixels 100 to 103, of which only 100 and 101 exist. In a row-by-row
    // picture 102 wide, a pixel written at column 102 would land on column 0 of the next row.
    EXPECT_EQ(image.pixels[61 * 102 + 101], Expanded(25, 15));
    EXPECT_EQ(image.pixels[61 * 102 + 100], Expanded(25, 15));
    EXPECT_EQ(image.pixels[60 * 102 + 99], Expanded(24, 15));
    EXPECT_EQ(image.pixels[0], Expanded(0, 0));
}

TEST(ArtDxt, TiledTextureAtAnOffsetAndShortData) {
    // An offset of 100 is a multiple of neither 8 nor 16, so the texture need not start on a block
    // boundary.
    Bytes data(100, 0xAB);
    Append(data, TiledTexture(8, 8, true, [](int x, int y) {
               return AlphaBlock(128, 128, 0, BlockColour(x, y), BlockColour(x, y), 0);
           }));
    ArtImage image;
    ASSERT_TRUE(DecodeTiledDxt(data, 100, 8, 8, DxtBlockKind::k16Byte, image));
    // Alpha 128 over (255 * 1 / 31 = 8, 255 * 1 / 63 = 4, 255): 128 * 8 / 255 = 4, 2, 128.
    EXPECT_EQ(image.pixels[4 * 8 + 4], 0x80040280u);
    // One byte short is enough to refuse the whole texture.
    data.pop_back();
    EXPECT_FALSE(DecodeTiledDxt(data, 100, 8, 8, DxtBlockKind::k16Byte, image));
    // The offset lies past the end, where an unsigned size minus offset would wrap to a huge
    // number.
    EXPECT_FALSE(DecodeTiledDxt(data, data.size() + 1, 4, 4, DxtBlockKind::k8Byte, image));
    EXPECT_FALSE(DecodeTiledDxt(data, 0, 0, 4, DxtBlockKind::k8Byte, image));
}

TEST(ArtDxt, LinearBlocksRowByRow) {
    // 8 by 4: two blocks side by side after a 3-byte offset.
    Bytes bytes(3, 0);
    Append(bytes, Dxt1Block(BlockColour(0, 0), BlockColour(0, 0), 0));
    Append(bytes, Dxt1Block(BlockColour(1, 0), BlockColour(1, 0), 0));
    ArtImage image;
    ASSERT_TRUE(DecodeDxt1Linear(bytes, 3, 8, 4, image));
    EXPECT_EQ(image.pixels[3], Expanded(0, 0));
    EXPECT_EQ(image.pixels[3 * 8 + 4], Expanded(1, 0));

    struct Refused {
        std::size_t offset;
        int width, height;
    };
    // In turn: 15 bytes left where two blocks need 16, a width and then a height that is not whole
    // blocks, and four blocks wanted where only two are stored.
    for (const Refused& r : {Refused{4, 8, 4}, Refused{3, 2, 4}, Refused{3, 8, 2}, Refused{3, 8, 8}})
        EXPECT_FALSE(DecodeDxt1Linear(bytes, r.offset, r.width, r.height, image))
            << r.offset << " " << r.width << "x" << r.height;
}

}  // namespace
