#pragma once
// The decoded picture every art reader produces.

#include <cstdint>
#include <vector>

// Rows top to bottom, each left to right; a pixel is 0xAARRGGBB with the colour premultiplied
// by alpha, so in memory the bytes are blue, green, red, alpha (what 32-bit DIB sections and
// AlphaBlend with per-pixel alpha expect). "No art" is always the empty image: 0 by 0.
struct ArtImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;

    bool Empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

// A rectangle in pixels: left and top inside, right and bottom just outside.
struct ArtRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A part of a picture in its own pixels: from (x, y), width by height, clamped to the picture
// (CropRect). Width or height 0 or less means the whole picture.
struct ArtCrop {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest size a picture is ever drawn at. Readers scale a larger picture down to it while
// they decode, keeping its aspect: so that it still covers width by height (the background,
// which is cover-scaled and cut), or, with cover false, so that it fits into it (the logo).
// 0 by 0 keeps every picture at its own size.
struct ArtBound {
    int width = 0;
    int height = 0;
    bool cover = true;
};
