#include <gtest/gtest.h>

#include "art/bzr2.h"
#include "support/art_fixture.h"

namespace {

std::uint16_t Colour(int n) {
    return Rgb565(n & 31, (n * 3) & 63, (n * 5) & 31);
}

std::uint32_t Expanded(int n) {
    return 0xFF000000u | (std::uint32_t((n & 31) * 255 / 31) << 16) |
           (std::uint32_t(((n * 3) & 63) * 255 / 63) << 8) | std::uint32_t(((n * 5) & 31) * 255 / 31);
}

// A DXT1 texture of solid blocks, block (x, y) of colour number x + 10 * y.
Bytes Texture(int width, int height) {
    return TiledTexture(width, height, false,
                        [](int x, int y) { return Dxt1Block(Colour(x + 10 * y), Colour(x + 10 * y), 0); });
}

void ExpectTexture(const ArtImage& image, int width, int height) {
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            wrong += image.pixels[y * width + x] != Expanded(x / 4 + 10 * (y / 4));
    EXPECT_EQ(wrong, 0);
}

TEST(ArtBzr2, EntryAfterOthersInOneStream) {
    const Bytes texture = Texture(16, 8);
    Bytes data(300, 0x11);
    Append(data, texture);
    const Bytes package =
        BuildBzr2({{"logo", 1, 8, 8, 0, 64}, {"title", 1, 16, 8, 300, std::uint32_t(texture.size())}},
                  ZlibStream(data));
    ArtImage image;
    ASSERT_TRUE(ReadBzr2Entry(package, "title", image));
    ExpectTexture(image, 16, 8);
    EXPECT_FALSE(ReadBzr2Entry(package, "Title", image)) << "names are exact";
    EXPECT_FALSE(ReadBzr2Entry(package, "titl", image));
    EXPECT_FALSE(ReadBzr2Entry(package, "titles", image));
}

TEST(ArtBzr2, SixteenByteTypes) {
    const Bytes texture =
        TiledTexture(8, 4, true, [](int x, int) { return AlphaBlock(255, 0, 0, Colour(x), Colour(x), 0); });
    for (const std::uint16_t type : {5, 9}) {
        const Bytes package =
            BuildBzr2({{"t", type, 8, 4, 0, std::uint32_t(texture.size())}}, ZlibStream(texture));
        ArtImage image;
        ASSERT_TRUE(ReadBzr2Entry(package, "t", image)) << type;
        EXPECT_EQ(image.pixels[4], Expanded(1)) << type;
    }
}

TEST(ArtBzr2, TwoStreamsBackToBackAreOneDataSpace) {
    const Bytes texture = Texture(32, 32);
    const std::size_t half = texture.size() / 2;
    // The texture straddles the two streams: half in each.
    Bytes first(1000, 0x22);
    // Room first: g++ 12 at -O2 otherwise warns falsely about the growing copy (-Warray-bounds).
    first.reserve(first.size() + half);
    first.insert(first.end(), texture.begin(), texture.begin() + half);
    const Bytes second(texture.begin() + half, texture.end());
    Bytes streams = ZlibStream(first);
    Append(streams, ZlibStream(second));
    const Bzr2TableEntry entry{"t", 1, 32, 32, 1000, std::uint32_t(texture.size())};
    ArtImage image;
    ASSERT_TRUE(ReadBzr2Entry(BuildBzr2({entry}, streams), "t", image));
    ExpectTexture(image, 32, 32);

    // The checksums are skipped, not checked: spoil both and the result is the same.
    Bytes spoiled = ZlibStream(first);
    spoiled.back() ^= 0xFF;
    Bytes spoiled_second = ZlibStream(second);
    spoiled_second.back() ^= 0xFF;
    Append(spoiled, spoiled_second);
    ASSERT_TRUE(ReadBzr2Entry(BuildBzr2({entry}, spoiled), "t", image));
    ExpectTexture(image, 32, 32);

    // Without the second stream the data is short.
    EXPECT_FALSE(ReadBzr2Entry(BuildBzr2({entry}, ZlibStream(first)), "t", image));
}

TEST(ArtBzr2, InflationStopsAtTheFirstBlockThatGivesEnough) {
    const Bytes texture = Texture(8, 4);
    Bytes data(50, 0x33);
    Append(data, texture);
    // One complete, non-final stored block, then bytes no decoder accepts (block type 3).
    Bytes stream = ZlibStoredBlockStart(data);
    Append(stream, Bytes(32, 0xFF));
    ArtImage image;
    ASSERT_TRUE(
        ReadBzr2Entry(BuildBzr2({{"t", 1, 8, 4, 50, std::uint32_t(texture.size())}}, stream), "t", image));
    ExpectTexture(image, 8, 4);
    // One byte more than the first block holds: the corrupt block is read and fails.
    EXPECT_FALSE(
        ReadBzr2Entry(BuildBzr2({{"t", 1, 8, 4, 51, std::uint32_t(texture.size())}}, stream), "t", image));
}

TEST(ArtBzr2, RefusedPackagesAndEntries) {
    const Bytes texture = Texture(8, 8);
    const Bytes stream = ZlibStream(texture);
    const std::uint32_t size = std::uint32_t(texture.size());
    ArtImage image;
    ASSERT_TRUE(ReadBzr2Entry(BuildBzr2({{"t", 1, 8, 8, 0, size}}, stream), "t", image));

    Bytes t30 = BuildBzr2({{"t", 1, 8, 8, 0, size}}, stream);
    PutBE(t30, 8, 30, 2);
    EXPECT_FALSE(ReadBzr2Entry(t30, "t", image)) << "T = 30";
    Bytes t0 = t30;
    PutBE(t0, 8, 0, 2);
    EXPECT_FALSE(ReadBzr2Entry(t0, "t", image)) << "T = 0";
    Bytes magic = BuildBzr2({{"t", 1, 8, 8, 0, size}}, stream);
    magic[3] = '3';
    EXPECT_FALSE(ReadBzr2Entry(magic, "t", image)) << "magic";

    struct Case {
        const char* what;
        Bzr2TableEntry entry;
    };
    const Case cases[] = {
        {"type 2", {"t", 2, 8, 8, 0, size}},
        {"width 3", {"t", 1, 3, 8, 0, size}},
        {"height 4097", {"t", 1, 8, 4097, 0, size}},
        {"data past the streams", {"t", 1, 8, 8, 1, size}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ReadBzr2Entry(BuildBzr2({c.entry}, stream), "t", image)) << c.what;

    // The first entry of the name decides, even when a later one would be readable.
    EXPECT_FALSE(
        ReadBzr2Entry(BuildBzr2({{"t", 7, 8, 8, 0, size}, {"t", 1, 8, 8, 0, size}}, stream), "t", image));
    // No zlib stream after the names.
    EXPECT_FALSE(ReadBzr2Entry(BuildBzr2({{"t", 1, 8, 8, 0, size}}, Bytes(64, 0)), "t", image));
}

TEST(ArtBzr2, ADataOffsetNear4GiBFailsWithoutInflatingTowardsIt) {
    // An honest stream cannot give 4 GiB; the read gives up before inflating anything.
    const Bytes stream = ZlibStream(Bytes(4096, 0));
    ArtImage image;
    EXPECT_FALSE(ReadBzr2Entry(BuildBzr2({{"t", 1, 4096, 4096, 0xFFFFFF00u, 0xF0}}, stream), "t", image));

    // The same for a stream that really inflates a long way: 200 KiB of compressed zeros make
    // about 200 MiB, but only as far as the output bound allows.
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(InflateStreams(stream, 0, std::uint64_t{kMaxInflatedBytes} + 1, out));
    EXPECT_FALSE(InflateStreams(stream, 0, stream.size() * 1032 + 1, out)) << "beyond DEFLATE's best ratio";
    EXPECT_TRUE(InflateStreams(stream, 0, 4096, out));
    EXPECT_EQ(out.size(), 4096u);
}

TEST(ArtBzr2, InflationStaysWithinTheOutputBound) {
    // 2 MiB of zeros in one stream: asking for 1 byte stops at the end of the block that gave
    // it, within the bound; asking for all of it gives exactly the data.
    const Bytes zeros(2 << 20, 0);
    const Bytes stream = ZlibStream(zeros);
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(InflateStreams(stream, 0, 1, out));
    EXPECT_GE(out.size(), 1u);
    EXPECT_LE(out.size(), std::min<std::size_t>(kMaxInflatedBytes, stream.size() * 1032));
    ASSERT_TRUE(InflateStreams(stream, 0, zeros.size(), out));
    EXPECT_EQ(out, zeros);
}

}  // namespace
