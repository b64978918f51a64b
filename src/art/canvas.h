#pragma once
// Pixel work on pictures: cropping, the box blur and the shading, panels and logo that the
// window's background is composed of. No Windows header.

#include <cstdint>

#include "art/art_image.h"

// The rectangle x, y, width by height of the image, clamped: x into [0, W - 1], y into
// [0, H - 1], the size to what remains. Nothing happens when width or height is not positive.
void CropArt(ArtImage& image, int x, int y, int width, int height);
// The same clamping as a rectangle of a picture image_width by image_height: the whole picture
// when the crop's width or height is not positive.
ArtRect CropRect(int image_width, int image_height, const ArtCrop& crop);

// The size a picture of width by height is kept at under `bound`: its own size when it is
// within the bound (or the bound is 0 by 0), else scaled down by one factor for both sides, so
// that it just covers the bound (or fits into it), each side at least 1 pixel.
struct ArtSize {
    int width = 0;
    int height = 0;
};
ArtSize BoundedSize(int width, int height, const ArtBound& bound);

// Three passes, each every row and then every column replaced by its box average over
// 2 * radius + 1 pixels (positions clamped to the line, each 8-bit channel alone, truncated).
// The cost does not depend on the radius. Nothing happens for radius < 1 or an empty image.
void BoxBlur(ArtImage& image, int radius);

// How art of art_width by art_height covers a client of width by height: scaled by the larger
// ratio to scaled_width by scaled_height (each at least the client's side), blurred with
// blur_radius when that is not 0, and cut to the client size from (crop_x, crop_y).
struct CoverPlan {
    double scale = 0;
    int scaled_width = 0;
    int scaled_height = 0;
    int blur_radius = 0;
    int crop_x = 0;
    int crop_y = 0;
};
CoverPlan PlanCover(int art_width, int art_height, int width, int height);

// Each colour channel becomes channel * k / 256, truncated; alpha stays.
std::uint32_t DarkenPixel(std::uint32_t pixel, std::uint32_t k);

// The shading factor of row `row` of a picture `height` rows high whose content panel runs
// from `top` to `bottom`: 80 at the top edge, 190 across the content, back towards 80 below.
std::uint32_t RowShade(int row, int height, int top, int bottom);

// Where a logo of logo_width by logo_height goes in `box`: scaled to fit, centred across the
// box and resting on its bottom.
struct LogoPlace {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};
LogoPlace PlaceLogo(int logo_width, int logo_height, const ArtRect& box);

// Steps over a W by H canvas (its pixels in place): the row shading, the navigation panel
// darkened, the content panel darkened with a 1-pixel border of opaque RGB(80, 80, 80), and
// the (already scaled) logo laid over at (logo_x, logo_y) as premultiplied colour. Rectangles
// are clipped to the canvas.
inline constexpr std::uint32_t kPanelBorder = 0xFF505050;
void ShadeCanvas(ArtImage& canvas, const ArtRect& navigation, const ArtRect& content);
void BlendLogo(ArtImage& canvas, const ArtImage& logo, int logo_x, int logo_y);
