/*
 * Computes the geometry and the pixel values of the background picture, on 32-bit pixels held row
 * by row with alpha in the top byte. The planning functions only return numbers, and the others
 * change the picture they are given. Blurring handles rows alone and reaches the columns by
 * transposing, so the row code serves both directions. ShadeCanvas darkens what is already on the
 * canvas, so BlendLogo has to come after it for the logo to keep its brightness.
 */
#include "art/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// sum / divisor for the sums a box of `divisor` pixels can make (at most 255 * divisor), by
// one multiplication: floor(sum * m / 2^40) with m = ceil(2^40 / divisor) is exact while
// sum < 2^40 / divisor, which holds for every divisor below 65536. Wider boxes divide.
struct Divider {
    // Rounding up matters: for a divisor of 3 the multiplier is 366503875926, and a full sum of
    // 765 gives 255, while the multiplier rounded down would give 254.
    explicit Divider(std::uint64_t d) : divisor(d), multiplier(((std::uint64_t{1} << 40) + d - 1) / d) {}
    std::uint64_t divisor;
    std::uint64_t multiplier;
};

// The choice is made at compile time, so the pixel loop carries no branch. An average is at most
// 255, so callers can shift it into place unmasked.
template <bool kMultiply>
std::uint32_t Divide(std::uint64_t sum, const Divider& d) {
    return static_cast<std::uint32_t>(kMultiply ? (sum * d.multiplier) >> 40 : sum / d.divisor);
}

// Box average of every position of each line of `rows` lines of `length` pixels, by a running
// sum: the entering pixel is added and the leaving one taken away, positions clamped into the
// line, so every position costs the same whatever the radius. Only the first box of a line is
// summed outright, over at most the line's length. Sum is wide enough for 255 times the box.
template <typename Sum, bool kMultiply>
void BlurLinesWith(std::uint32_t* pixels, int rows, int length, int radius) {
    const Divider divider(2 * static_cast<std::uint64_t>(radius) + 1);
    const std::int64_t last_index = length - 1;
    // The results overwrite the row while later boxes still need its old pixels, so the sums read
    // from this copy. The length must be at least 1.
    std::vector<std::uint32_t> line(static_cast<std::size_t>(length));
    for (int row = 0; row < rows; ++row) {
        std::uint32_t* out = pixels + static_cast<std::size_t>(row) * length;
        std::copy(out, out + length, line.begin());
        auto channel = [](std::uint32_t p, int c) -> Sum { return (p >> (8 * c)) & 0xFF; };
        // The box at position 0: the first pixel for itself and the `radius` positions before
        // the line, then positions 1 to radius (the last pixel standing in past the end).
        Sum sum[4];
        // With 3 pixels and radius 5, inside is 2 and past_end is 3: the first pixel counts 6
        // times, positions 1 and 2 once each and the last pixel 3 times more, 11 in all, the box
        // size.
        const std::int64_t inside = std::min<std::int64_t>(radius, last_index);
        const Sum past_end = static_cast<Sum>(radius - inside);
        for (int c = 0; c < 4; ++c) {
            sum[c] =
                static_cast<Sum>(radius + 1) * channel(line[0], c) + past_end * channel(line[length - 1], c);
            for (std::int64_t k = 1; k <= inside; ++k)
                sum[c] += channel(line[static_cast<std::size_t>(k)], c);
        }
        for (int j = 0;; ++j) {
            out[j] = Divide<kMultiply>(sum[0], divider) | Divide<kMultiply>(sum[1], divider) << 8 |
                     Divide<kMultiply>(sum[2], divider) << 16 | Divide<kMultiply>(sum[3], divider) << 24;
            if (j + 1 == length)
                break;
            // Moving from position 0 to 1 with radius 2 brings in index 3 and drops index -2, read
            // as 0. The 64-bit sum keeps a huge radius from overflowing.
            const std::uint32_t entering = line[static_cast<std::size_t>(
                std::min<std::int64_t>(std::int64_t{j} + 1 + radius, last_index))];
            const std::uint32_t leaving =
                line[static_cast<std::size_t>(std::max<std::int64_t>(std::int64_t{j} - radius, 0))];
            // Adding before subtracting keeps the unsigned sum from passing below zero, as the
            // leaving pixel is still part of it.
            for (int c = 0; c < 4; ++c)
                sum[c] = sum[c] + channel(entering, c) - channel(leaving, c);
        }
    }
}

void BlurLines(std::uint32_t* pixels, int rows, int length, int radius) {
    const std::uint64_t box = 2 * static_cast<std::uint64_t>(radius) + 1;
    const bool narrow = box < 65536;  // then 255 * box also fits in 32 bits
    if (narrow)
        BlurLinesWith<std::uint32_t, true>(pixels, rows, length, radius);
    else
        BlurLinesWith<std::uint64_t, false>(pixels, rows, length, radius);
}

// source is rows by columns; target becomes columns by rows. In tiles, so both sides stay
// in the cache.
void Transpose(const std::vector<std::uint32_t>& source, int rows, int columns,
               std::vector<std::uint32_t>& target) {
    constexpr int kTile = 32;
    // Both sides hold the same number of pixels, so later passes reuse the memory. Source and
    // target must be different vectors.
    target.resize(source.size());
    for (int r0 = 0; r0 < rows; r0 += kTile) {
        for (int c0 = 0; c0 < columns; c0 += kTile) {
            const int r1 = std::min(rows, r0 + kTile);
            const int c1 = std::min(columns, c0 + kTile);
            for (int r = r0; r < r1; ++r) {
                for (int c = c0; c < c1; ++c)
                    target[static_cast<std::size_t>(c) * rows + r] =
                        source[static_cast<std::size_t>(r) * columns + c];
            }
        }
    }
}

// A rectangle wholly outside comes back with its left past its right, or its top past its bottom,
// and loops over it then run zero times.
ArtRect Clip(const ArtRect& rect, int width, int height) {
    return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
            std::min(rect.bottom, height)};
}

}  // namespace

ArtRect CropRect(int image_width, int image_height, const ArtCrop& crop) {
    if (crop.width <= 0 || crop.height <= 0 || image_width <= 0 || image_height <= 0)
        return {0, 0, std::max(image_width, 0), std::max(image_height, 0)};
    const int x = std::clamp(crop.x, 0, image_width - 1);
    const int y = std::clamp(crop.y, 0, image_height - 1);
    // Taking the smaller size before adding avoids overflow for a huge crop. In a picture 100
    // wide, x 90 with width 20 gives 90 to 100, and x 150 gives the last column alone.
    return {x, y, x + std::min(image_width - x, crop.width), y + std::min(image_height - y, crop.height)};
}

ArtSize BoundedSize(int width, int height, const ArtBound& bound) {
    if (width <= 0 || height <= 0 || bound.width <= 0 || bound.height <= 0)
        return {width, height};
    const double across = static_cast<double>(bound.width) / width;
    const double down = static_cast<double>(bound.height) / height;
    // For 1000 by 500 under a bound of 400 by 400 the ratios are 0.4 and 0.8: covering keeps 800
    // by 400, fitting 400 by 200.
    const double scale = bound.cover ? std::max(across, down) : std::min(across, down);
    if (scale >= 1)
        return {width, height};
    // Covering rounds up, so the side that sets the scale is exactly the bound's and the other
    // one at least the bound's; fitting rounds down, so neither passes the bound.
    auto side = [&](int length) {
        // The 1e-6 absorbs floating-point error, so a product a hair off a whole number is not
        // rounded to the next pixel.
        const double scaled = length * scale;
        const int rounded =
            static_cast<int>(bound.cover ? std::ceil(scaled - 1e-6) : std::floor(scaled + 1e-6));
        // A very thin picture could round to 0: 10000 by 1 fitted into 100 by 100 has a scaled
        // height of 0.01, kept at 1.
        return std::clamp(rounded, 1, length);
    };
    return {side(width), side(height)};
}

void CropArt(ArtImage& image, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || image.Empty())
        return;
    const ArtRect rect = CropRect(image.width, image.height, {x, y, width, height});
    x = rect.left;
    y = rect.top;
    const int new_width = rect.right - rect.left;
    const int new_height = rect.bottom - rect.top;
    std::vector<std::uint32_t> cropped(static_cast<std::size_t>(new_width) * new_height);
    for (int row = 0; row < new_height; ++row) {
        const auto from = image.pixels.begin() + static_cast<std::ptrdiff_t>(row + y) * image.width + x;
        std::copy(from, from + new_width, cropped.begin() + static_cast<std::ptrdiff_t>(row) * new_width);
    }
    image.width = new_width;
    image.height = new_height;
    image.pixels = std::move(cropped);
}

void BoxBlur(ArtImage& image, int radius) {
    if (radius < 1 || image.Empty())
        return;
    std::vector<std::uint32_t> turned;
    for (int pass = 0; pass < 3; ++pass) {
        // After the first transpose the columns lie as rows, so the row and length arguments swap;
        // the second transpose restores the layout before the next pass. Repeating a box average
        // three times comes close to a Gaussian blur.
        BlurLines(image.pixels.data(), image.height, image.width, radius);
        Transpose(image.pixels, image.height, image.width, turned);
        BlurLines(turned.data(), image.width, image.height, radius);
        Transpose(turned, image.width, image.height, image.pixels);
    }
}

CoverPlan PlanCover(int art_width, int art_height, int width, int height) {
    CoverPlan plan;
    if (art_width <= 0 || art_height <= 0 || width <= 0 || height <= 0)
        return plan;
    // Art of 400 by 300 for a client of 2000 by 1200 has ratios 5 and 4, so it becomes 2000 by
    // 1500 with blur radius 12 and is cut from (0, 150).
    plan.scale = std::max(static_cast<double>(width) / art_width, static_cast<double>(height) / art_height);
    plan.scaled_width = std::max(width, static_cast<int>(art_width * plan.scale + 0.999));
    plan.scaled_height = std::max(height, static_cast<int>(art_height * plan.scale + 0.999));
    plan.blur_radius = plan.scale > 4.5 ? static_cast<int>(plan.scale * 2.5) : 0;
    plan.crop_x = (plan.scaled_width - width) / 2;
    plan.crop_y = (plan.scaled_height - height) / 2;
    return plan;
}

// A factor of 256 leaves the pixel as it is; larger ones could carry a channel into its neighbour.
// With k 140 a channel of 200 becomes 109.
std::uint32_t DarkenPixel(std::uint32_t pixel, std::uint32_t k) {
    const std::uint32_t r = ((pixel >> 16) & 0xFF) * k / 256;
    const std::uint32_t g = ((pixel >> 8) & 0xFF) * k / 256;
    const std::uint32_t b = (pixel & 0xFF) * k / 256;
    return (pixel & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

std::uint32_t RowShade(int row, int height, int top, int bottom) {
    // The lower limit of 1 avoids dividing by zero. For height 1000 and content from 100 to 900,
    // row 0 gives 80, row 50 gives 135, row 950 gives 135 again and row 999 gives 82.
    const int t = std::max(top, 1);
    const int b = std::min(bottom, height - 1);
    if (row < t)
        return static_cast<std::uint32_t>(80 + 110 * row / t);
    if (row > b)
        return static_cast<std::uint32_t>(190 + 110 * (b - row) / std::max(height - b, 1));
    return 190;
}

LogoPlace PlaceLogo(int logo_width, int logo_height, const ArtRect& box) {
    LogoPlace place;
    if (logo_width <= 0 || logo_height <= 0)
        return place;
    const int box_width = box.right - box.left;
    const int box_height = box.bottom - box.top;
    // The smaller ratio fits both sides and may also enlarge. A 400 by 200 logo in a box 300 wide
    // and 200 high becomes 300 by 150, with 50 rows free above it.
    const double s =
        std::min(static_cast<double>(box_height) / logo_height, static_cast<double>(box_width) / logo_width);
    place.width = std::max(1, static_cast<int>(logo_width * s));
    place.height = std::max(1, static_cast<int>(logo_height * s));
    place.x = box.left + (box_width - place.width) / 2;
    place.y = box.bottom - place.height;
    return place;
}

void ShadeCanvas(ArtImage& canvas, const ArtRect& navigation, const ArtRect& content) {
    const int w = canvas.width;
    const int h = canvas.height;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t k = RowShade(y, h, content.top, content.bottom);
        std::uint32_t* row = canvas.pixels.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            row[x] = DarkenPixel(row[x], k);
    }
    // The panels darken pixels that are already shaded: a channel of 200 in a content row falls to
    // 148, then to 80 under the navigation panel. Where the panels overlap, both factors apply.
    const ArtRect nav = Clip(navigation, w, h);
    for (int y = nav.top; y < nav.bottom; ++y) {
        for (int x = nav.left; x < nav.right; ++x)
            canvas.pixels[static_cast<std::size_t>(y) * w + x] =
                DarkenPixel(canvas.pixels[static_cast<std::size_t>(y) * w + x], 140);
    }
    const ArtRect panel = Clip(content, w, h);
    for (int y = panel.top; y < panel.bottom; ++y) {
        for (int x = panel.left; x < panel.right; ++x) {
            std::uint32_t& pixel = canvas.pixels[static_cast<std::size_t>(y) * w + x];
            // The test uses the unclipped rectangle, so an edge that lies off the canvas gets no
            // line at the canvas's own edge.
            const bool border =
                y == content.top || y == content.bottom - 1 || x == content.left || x == content.right - 1;
            pixel = border ? kPanelBorder : DarkenPixel(pixel, 92);
        }
    }
}

void BlendLogo(ArtImage& canvas, const ArtImage& logo, int logo_x, int logo_y) {
    for (int y = 0; y < logo.height; ++y) {
        const int to_y = logo_y + y;
        if (to_y < 0 || to_y >= canvas.height)
            continue;
        for (int x = 0; x < logo.width; ++x) {
            const int to_x = logo_x + x;
            if (to_x < 0 || to_x >= canvas.width)
                continue;
            const std::uint32_t source = logo.pixels[static_cast<std::size_t>(y) * logo.width + x];
            std::uint32_t& target = canvas.pixels[static_cast<std::size_t>(to_y) * canvas.width + to_x];
            // Counting from 256 makes alpha 0 keep the target exactly, while alpha 255 leaves a
            // factor of 1, which truncates any channel to 0. The logo's colour is already
            // multiplied by its alpha, so it is added as it is, and the sum is capped at 255 to
            // stay inside its channel.
            const std::uint32_t keep = 256 - (source >> 24);
            std::uint32_t out = 0xFF000000u;
            for (int c = 0; c < 24; c += 8) {
                const std::uint32_t value = ((target >> c) & 0xFF) * keep / 256 + ((source >> c) & 0xFF);
                out |= std::min<std::uint32_t>(value, 255) << c;
            }
            target = out;
        }
    }
}
