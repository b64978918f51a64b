#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "art/canvas.h"

namespace {

ArtImage Filled(int width, int height, std::uint32_t pixel) {
    return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, pixel)};
}

ArtImage Noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    ArtImage image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (std::uint32_t& p : image.pixels)
        p = random();
    return image;
}

// The box average written out directly: every position from the line's old values.
void ReferenceSweep(std::vector<std::uint32_t>& pixels, int lines, int length, int step, int line_step,
                    int radius) {
    for (int l = 0; l < lines; ++l) {
        std::vector<std::uint32_t> line(length);
        for (int i = 0; i < length; ++i)
            line[i] = pixels[l * line_step + i * step];
        for (int j = 0; j < length; ++j) {
            std::uint32_t out = 0;
            for (int c = 0; c < 32; c += 8) {
                std::uint64_t sum = 0;
                for (int k = j - radius; k <= j + radius; ++k)
                    sum += (line[std::clamp(k, 0, length - 1)] >> c) & 0xFF;
                out |= std::uint32_t(sum / (2 * radius + 1)) << c;
            }
            pixels[l * line_step + j * step] = out;
        }
    }
}

ArtImage ReferenceBlur(ArtImage image, int radius) {
    for (int pass = 0; pass < 3; ++pass) {
        ReferenceSweep(image.pixels, image.height, image.width, 1, image.width, radius);
        ReferenceSweep(image.pixels, image.width, image.height, image.width, 1, radius);
    }
    return image;
}

TEST(ArtCanvas, BoxBlurMatchesTheBoxAverage) {
    struct Case {
        int width, height, radius;
    };
    // Radius 40000 takes the plain division (a box of 65536 or more pixels).
    const Case cases[] = {{17, 9, 1}, {17, 9, 2}, {33, 40, 7}, {5, 3, 9},
                          {1, 1, 3},  {1, 12, 2}, {64, 1, 40}, {3, 2, 40000}};
    for (const Case& c : cases) {
        ArtImage image = Noise(c.width, c.height, c.width * 100 + c.radius);
        const ArtImage expected = ReferenceBlur(image, c.radius);
        BoxBlur(image, c.radius);
        EXPECT_EQ(image.pixels, expected.pixels) << c.width << "x" << c.height << " radius " << c.radius;
    }
}

TEST(ArtCanvas, BoxBlurLeavesAlone) {
    ArtImage image = Noise(8, 8, 1);
    const ArtImage before = image;
    BoxBlur(image, 0);
    EXPECT_EQ(image.pixels, before.pixels);
    ArtImage flat = Filled(30, 20, 0x80402010);
    BoxBlur(flat, 12);
    EXPECT_EQ(flat.pixels, Filled(30, 20, 0x80402010).pixels);
    ArtImage empty;
    BoxBlur(empty, 3);
    EXPECT_TRUE(empty.Empty());
}

TEST(ArtCanvas, CropRectangles) {
    struct Case {
        int x, y, width, height;
        int out_width, out_height, out_x, out_y;
    };
    const Case cases[] = {
        {10, 20, 100, 50, 54, 44, 10, 20},                               // clipped to the image
        {0, 0, 0, 0, 64, 64, 0, 0},                                      // no crop
        {5, 6, 7, 8, 7, 8, 5, 6},          {-4, 70, 3, 3, 3, 1, 0, 63},  // the corner clamped inside
        {2, 2, -1, 5, 64, 64, 0, 0},                                     // not a rectangle: nothing happens
    };
    for (const Case& c : cases) {
        ArtImage image{64, 64, {}};
        for (int i = 0; i < 64 * 64; ++i)
            image.pixels.push_back(static_cast<std::uint32_t>(i));
        CropArt(image, c.x, c.y, c.width, c.height);
        EXPECT_EQ(image.width, c.out_width) << c.x << "," << c.y << "," << c.width << "," << c.height;
        EXPECT_EQ(image.height, c.out_height);
        ASSERT_EQ(image.pixels.size(), std::size_t(c.out_width) * c.out_height);
        EXPECT_EQ(image.pixels[0], std::uint32_t(c.out_y * 64 + c.out_x));
        EXPECT_EQ(image.pixels.back(),
                  std::uint32_t((c.out_y + c.out_height - 1) * 64 + c.out_x + c.out_width - 1));
    }
}

TEST(ArtCanvas, BoundedSizes) {
    struct Case {
        int width, height;
        ArtBound bound;
        int kept_width, kept_height;
    };
    const Case cases[] = {
        {16384, 16384, {1920, 1080, true}, 1920, 1920},   // covers: the wider side sets the scale
        {16384, 16384, {1920, 1080, false}, 1080, 1080},  // fits: the taller side does
        {16384, 8192, {1280, 1024, true}, 2048, 1024},
        {16384, 8192, {1280, 1024, false}, 1280, 640},
        {16384, 1, {1280, 1024, false}, 1280, 1},        // a side never goes below 1
        {16384, 1000, {1280, 1024, true}, 16384, 1000},  // covering needs it all: kept as it is
        {1280, 1024, {1280, 1024, true}, 1280, 1024},
        {640, 480, {1280, 1024, false}, 640, 480},  // never enlarged
        {3000, 2000, {0, 0, true}, 3000, 2000},     // no bound
        {1000, 3, {999, 2, true}, 999, 3},
    };
    for (const Case& c : cases) {
        const ArtSize kept = BoundedSize(c.width, c.height, c.bound);
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " under " +
                                 std::to_string(c.bound.width) + "x" + std::to_string(c.bound.height) +
                                 (c.bound.cover ? " cover" : " fit");
        EXPECT_EQ(kept.width, c.kept_width) << what;
        EXPECT_EQ(kept.height, c.kept_height) << what;
        if (c.bound.cover && c.bound.width > 0) {
            EXPECT_TRUE(kept.width >= std::min(c.width, c.bound.width) &&
                        kept.height >= std::min(c.height, c.bound.height))
                << what << " still covers the bound";
        }
        if (!c.bound.cover) {
            EXPECT_TRUE(kept.width <= c.bound.width && kept.height <= c.bound.height) << what << " fits";
        }
        // One factor for both sides: the aspect stays within a pixel's rounding.
        EXPECT_NEAR(static_cast<double>(kept.width) / kept.height, static_cast<double>(c.width) / c.height,
                    static_cast<double>(c.width) / c.height / std::min(kept.width, kept.height) + 1e-9)
            << what;
    }
}

TEST(ArtCanvas, CoverPlans) {
    struct Case {
        int art_width, art_height;
        double scale;
        int scaled_width, scaled_height, radius, crop_x, crop_y;
    };
    const Case cases[] = {
        // 100 by 56: 600 / 56 = 10.714..., 100 * 10.714 + 0.999 -> 1072 wide, radius 26, so
        // columns 86 to 985 are kept.
        {100, 56, 600.0 / 56, 1072, 600, 26, 86, 0},
        // Exactly the client size: neither blurred nor cropped.
        {900, 600, 1.0, 900, 600, 0, 0, 0},
        // Tall: cropped top and bottom; a scale of exactly 4.5 is not blurred.
        {200, 400, 4.5, 900, 1800, 0, 0, 600},
    };
    for (const Case& c : cases) {
        const CoverPlan plan = PlanCover(c.art_width, c.art_height, 900, 600);
        EXPECT_DOUBLE_EQ(plan.scale, c.scale) << c.art_width << "x" << c.art_height;
        EXPECT_EQ(plan.scaled_width, c.scaled_width);
        EXPECT_EQ(plan.scaled_height, c.scaled_height);
        EXPECT_EQ(plan.blur_radius, c.radius);
        EXPECT_EQ(plan.crop_x, c.crop_x);
        EXPECT_EQ(plan.crop_y, c.crop_y);
    }
    EXPECT_NEAR(PlanCover(100, 56, 900, 600).scale, 10.714, 0.001);
}

TEST(ArtCanvas, RowShadingFactors) {
    // Content panel rows 70 to 500 of a 600-row picture.
    struct Case {
        int row;
        std::uint32_t k;
    };
    const Case cases[] = {
        {0, 80},    {35, 135},  {69, 188},  {70, 190},
        {300, 190}, {500, 190}, {501, 189},  // 190 + 110 * -1 / 100 = 190 - 1 (towards zero)
        {550, 135}, {599, 82},               // 190 + 110 * -99 / 100 = 190 - 108
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowShade(c.row, 600, 70, 500), c.k) << "row " << c.row;
    // A panel from row 0 and past the bottom: T' = 1, B' = H - 1.
    EXPECT_EQ(RowShade(0, 100, 0, 200), 80u);
    EXPECT_EQ(RowShade(1, 100, 0, 200), 190u);
    EXPECT_EQ(RowShade(99, 100, 0, 200), 190u);
}

TEST(ArtCanvas, DarkenKeepsAlpha) {
    EXPECT_EQ(DarkenPixel(0xFFFFFFFF, 190), 0xFFBDBDBDu);  // 255 * 190 / 256 = 189
    EXPECT_EQ(DarkenPixel(0x80102030, 92), 0x80050B11u);
}

TEST(ArtCanvas, PanelsBorderAndClipping) {
    const std::uint32_t white = 0xFFFFFFFF;
    ArtImage canvas = Filled(40, 30, white);
    const ArtRect navigation{-5, 2, 10, 40};  // partly outside, left and below
    const ArtRect content{15, 5, 35, 25};
    ShadeCanvas(canvas, navigation, content);
    auto at = [&](int x, int y) { return canvas.pixels[y * 40 + x]; };
    const std::uint32_t row_k = RowShade(10, 30, 5, 25);
    ASSERT_EQ(row_k, 190u);
    EXPECT_EQ(at(12, 10), DarkenPixel(white, 190));                   // outside both panels
    EXPECT_EQ(at(0, 10), DarkenPixel(DarkenPixel(white, 190), 140));  // navigation, clipped at x = 0
    EXPECT_EQ(at(9, 29), DarkenPixel(DarkenPixel(white, RowShade(29, 30, 5, 25)), 140));
    EXPECT_EQ(at(10, 10), DarkenPixel(white, 190));                   // right edge is outside
    EXPECT_EQ(at(0, 1), DarkenPixel(white, RowShade(1, 30, 5, 25)));  // above it
    for (const auto& [x, y] : {std::pair{15, 10}, {34, 10}, {20, 5}, {20, 24}, {15, 5}})
        EXPECT_EQ(at(x, y), kPanelBorder) << x << "," << y;
    EXPECT_EQ(at(20, 10), DarkenPixel(DarkenPixel(white, 190), 92));
    EXPECT_EQ(at(35, 10), DarkenPixel(white, 190));
}

TEST(ArtCanvas, LogoPlacement) {
    // A 200 by 100 logo in a box 150 wide and 80 high: s = min(0.8, 0.75) = 0.75.
    const LogoPlace wide = PlaceLogo(200, 100, {16, 300, 166, 380});
    EXPECT_EQ(wide.width, 150);
    EXPECT_EQ(wide.height, 75);
    EXPECT_EQ(wide.x, 16);
    EXPECT_EQ(wide.y, 305);
    // A tall one rests on the bottom, centred: s = 0.8.
    const LogoPlace tall = PlaceLogo(50, 100, {16, 300, 166, 380});
    EXPECT_EQ(tall.width, 40);
    EXPECT_EQ(tall.height, 80);
    EXPECT_EQ(tall.x, 16 + 55);
    EXPECT_EQ(tall.y, 300);
    // Never below one pixel.
    const LogoPlace thin = PlaceLogo(1000, 1, {0, 0, 10, 10});
    EXPECT_EQ(thin.width, 10);
    EXPECT_EQ(thin.height, 1);
}

TEST(ArtCanvas, LogoBlendsPremultiplied) {
    ArtImage canvas = Filled(4, 4, 0xFF804020);
    // Opaque, half transparent (premultiplied), fully transparent, and one that saturates.
    ArtImage logo{2, 2, {0xFF112233, 0x80402010, 0x00000000, 0x80FFFFFF}};
    BlendLogo(canvas, logo, 3, 3);  // only the top-left logo pixel lands inside
    EXPECT_EQ(canvas.pixels[15], 0xFF112233u);
    EXPECT_EQ(canvas.pixels[14], 0xFF804020u);

    canvas = Filled(4, 4, 0xFF804020);
    BlendLogo(canvas, logo, 0, 0);
    EXPECT_EQ(canvas.pixels[0], 0xFF112233u);
    // 0x80 * (256 - 128) / 256 + 0x40 = 0x80, 0x40 -> 0x20 + 0x20 = 0x40, 0x20 -> 0x10 + 0x10.
    EXPECT_EQ(canvas.pixels[1], 0xFF804020u);
    EXPECT_EQ(canvas.pixels[4], 0xFF804020u);
    // 0x40 + 0xFF saturates at 255 in every channel.
    EXPECT_EQ(canvas.pixels[5], 0xFFFFFFFFu);
    BlendLogo(canvas, logo, -2, -2);  // wholly outside: nothing
    EXPECT_EQ(canvas.pixels[0], 0xFF112233u);
}

}  // namespace
