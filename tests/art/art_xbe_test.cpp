#include <gtest/gtest.h>

#include "art/xbe.h"
#include "support/art_fixture.h"

namespace {

constexpr std::uint32_t kDxt1 = 0x0C;

// 2^log_w by 2^log_h of DXT1 blocks; block n (row by row) is solid grey level n & 31.
Bytes Blocks(int log_w, int log_h) {
    Bytes blocks;
    const int count = ((1 << log_w) / 4) * ((1 << log_h) / 4);
    for (int n = 0; n < count; ++n) {
        const std::uint16_t c = Rgb565(n & 31, (n & 31) * 2, n & 31);
        Append(blocks, Dxt1Block(c, c, 0));
    }
    return blocks;
}

XbeSection TitleSection(std::uint32_t format = kDxt1, int log_w = 7, int log_h = 7) {
    return {"$$XTIMAGE", Xpr0Texture(format, log_w, log_h, Blocks(log_w, log_h)), {}};
}

TEST(ArtXbe, TitleImageOf128By128) {
    const XbeSection title = TitleSection();
    ASSERT_EQ(title.bytes.size(), 28u + 8192u);
    const Bytes xbe = BuildXbe({{".text", Bytes(64, 0x90), {}}, {"$$XTIMAGE", title.bytes, {}}});
    ArtImage image;
    ASSERT_TRUE(ReadXbeTitleImage(xbe, image));
    EXPECT_EQ(image.width, 128);
    EXPECT_EQ(image.height, 128);
    ASSERT_EQ(image.pixels.size(), 128u * 128u);
    // Block 33 is column 1 of block row 1 (32 blocks a row): grey 1 -> 8, 8, 8.
    EXPECT_EQ(image.pixels[5 * 128 + 6], 0xFF080808u);
    EXPECT_EQ(image.pixels[0], 0xFF000000u);
}

TEST(ArtXbe, RefusedTitleImages) {
    struct Case {
        const char* what;
        std::vector<XbeSection> sections;
    };
    const Bytes almost_name{'$', '$', 'X', 'T', 'I', 'M', 'A', 'G', 'E', 'X', 0};
    XbeSection short_section = TitleSection();
    short_section.bytes.resize(27);
    XbeSection no_xpr = TitleSection();
    no_xpr.bytes[3] = '1';
    XbeSection few_blocks = TitleSection();
    few_blocks.bytes.pop_back();
    const Case cases[] = {
        {"format 0x0E", {TitleSection(0x0E)}},
        {"format 0x00", {TitleSection(0x00)}},
        {"another character instead of the NUL", {{"", TitleSection().bytes, almost_name}}},
        {"a width of 2", {TitleSection(kDxt1, 1, 7)}},
        {"a section of 27 bytes", {short_section}},
        {"no XPR0", {no_xpr}},
        {"one byte of blocks missing", {few_blocks}},
        // The first section of that name decides; a good one after it is not looked at.
        {"a bad first title section", {TitleSection(0x0E), TitleSection()}},
    };
    for (const Case& c : cases) {
        ArtImage image;
        EXPECT_FALSE(ReadXbeTitleImage(BuildXbe(c.sections), image)) << c.what;
    }
}

TEST(ArtXbe, NotAnXbeOrSectionsOutside) {
    ArtImage image;
    EXPECT_FALSE(ReadXbeTitleImage(Bytes{'X', 'B', 'E'}, image));
    Bytes jpeg_like{0xFF, 0xD8, 0xFF, 0xE0};
    EXPECT_FALSE(ReadXbeTitleImage(jpeg_like, image));

    Bytes xbe = BuildXbe({TitleSection(kDxt1, 3, 3)});
    ASSERT_TRUE(ReadXbeTitleImage(xbe, image));
    EXPECT_EQ(image.width, 8);
    xbe.pop_back();  // the section now ends past the file
    EXPECT_FALSE(ReadXbeTitleImage(xbe, image));

    // A section count far beyond the table reads zeros (fields past the end) and stops at 1024.
    Bytes many = BuildXbe({{".text", Bytes(4, 0), {}}});
    PutLE(many, 0x11C, 0xFFFFFFFF, 4);
    EXPECT_FALSE(ReadXbeTitleImage(many, image));
    // A table address below the base wraps to a huge offset: every field reads as 0.
    Bytes wrapped = BuildXbe({TitleSection(kDxt1, 3, 3)});
    PutLE(wrapped, 0x120, 0x100, 4);
    EXPECT_FALSE(ReadXbeTitleImage(wrapped, image));
}

}  // namespace
