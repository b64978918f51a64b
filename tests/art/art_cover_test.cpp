/*
 * Checks the finished cover picture against one put together from the smaller canvas steps. The
 * expected cover is scaled, blurred and then cropped with the size, radius and column written as
 * numbers, so a plan that differs shows up in the pixels. Panels and logo are checked by sampling
 * points whose shading is recomputed with RowShade and DarkenPixel.
 */
#include "art/canvas.h"
#include "art/cover_win.h"
#include "art/wic_win.h"
#include "support/art_fixture.h"

#include <gtest/gtest.h>

namespace {

// A picture whose every column differs from its neighbours in every channel.
ArtImage Columns(int width, int height) {
    ArtImage art{width, height, {}};
    // Alpha is 255 throughout, so premultiplying changes no colour. The steps 37, 11 and 5 are
    // odd, so a channel repeats only after 256 columns, more than the widths used here.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            art.pixels.push_back(0xFF000000u | ((x * 37 & 255u) << 16) | ((x * 11 & 255u) << 8) |
                                 (x * 5 & 255u));
    return art;
}

// Works on its own copy, so one scaled picture can be cut at several columns.
ArtImage Cut(ArtImage image, int x, int y, int width, int height) {
    CropArt(image, x, y, width, height);
    return image;
}

TEST(ArtCover, WideArtUnderA900By600Client) {
    // 100 by 56: scaled to 1072 by 600, blurred with radius 26, columns 86 to 985 kept.
    const ArtImage art = Columns(100, 56);
    const ArtImage canvas = CoverCanvas(art, 900, 600);
    ASSERT_EQ(canvas.width, 900);
    ASSERT_EQ(canvas.height, 600);

    ArtImage scaled = ScaleArt(art, 1072, 600);
    ASSERT_EQ(scaled.width, 1072);
    BoxBlur(scaled, 26);
    EXPECT_EQ(canvas.pixels, Cut(scaled, 86, 0, 900, 600).pixels);
    // One column to either side must differ, or the check above could not tell a crop that is off
    // by one.
    EXPECT_NE(canvas.pixels, Cut(scaled, 85, 0, 900, 600).pixels);
    EXPECT_NE(canvas.pixels, Cut(scaled, 87, 0, 900, 600).pixels);
    ArtImage unblurred = ScaleArt(art, 1072, 600);
    EXPECT_NE(canvas.pixels, Cut(unblurred, 86, 0, 900, 600).pixels) << "blurred";
}

TEST(ArtCover, ArtOfTheClientSizeIsKeptAsItIs) {
    const ArtImage art = Columns(90, 60);
    const ArtImage canvas = CoverCanvas(art, 90, 60);
    EXPECT_EQ(canvas.pixels, art.pixels);
    EXPECT_TRUE(CoverCanvas(ArtImage{}, 90, 60).Empty());
    EXPECT_TRUE(CoverCanvas(art, 0, 60).Empty());
}

TEST(ArtCover, PanelsAndLogo) {
    ArtImage canvas{300, 200, std::vector<std::uint32_t>(300 * 200, 0xFFFFFFFF)};
    const ArtRect navigation{10, 70, 170, 190};
    const ArtRect content{180, 70, 294, 190};
    const ArtImage logo{2, 1, {0xFF0000FF, 0x80800000}};  // opaque blue, half-transparent red
    FinishCanvas(canvas, navigation, content, logo, {16, 100, 166, 180});
    auto at = [&](int x, int y) { return canvas.pixels[y * 300 + x]; };
    // The logo scales 75 times to 150 by 75 and rests on the box's bottom: rows 105 to 179.
    const std::uint32_t under = DarkenPixel(DarkenPixel(0xFFFFFFFF, RowShade(150, 200, 70, 190)), 140);
    EXPECT_EQ(at(16, 150), 0xFF0000FFu);
    EXPECT_EQ(at(16, 104), under);
    EXPECT_EQ(at(16, 180), DarkenPixel(DarkenPixel(0xFFFFFFFF, RowShade(180, 200, 70, 190)), 140));
    // The logo's last column, 16 + 150 - 1. Beneath it white is 255 * 190 / 256 = 189, then 189 *
    // 140 / 256 = 103, so red becomes 103 * 128 / 256 + 128 = 179.
    const std::uint32_t right = at(165, 150);
    EXPECT_EQ(right >> 24, 0xFFu) << "blended pixels are opaque";
    EXPECT_EQ((right >> 16) & 0xFF, std::min<std::uint32_t>(255, ((under >> 16) & 0xFF) * 128 / 256 + 0x80));
    EXPECT_EQ(at(180, 100), kPanelBorder);
    EXPECT_EQ(at(200, 100), DarkenPixel(DarkenPixel(0xFFFFFFFF, 190), 92));

    // A logo box with no width draws no logo.
    ArtImage plain{300, 200, std::vector<std::uint32_t>(300 * 200, 0xFFFFFFFF)};
    FinishCanvas(plain, navigation, content, logo, {16, 100, 16, 180});
    EXPECT_EQ(plain.pixels[150 * 300 + 16], under);
}

}  // namespace
