/*
 * Turns decoded art into a background of exactly the client's size, then paints the shading,
 * panels and logo over it. CoverCanvas builds a fresh picture, while FinishCanvas works in place,
 * so a second call on the same canvas would darken it again.
 */
#include "art/cover_win.h"

#include <windows.h>

#include <algorithm>

#include "art/canvas.h"
#include "art/wic_win.h"

ArtBound LargestDrawnSize(bool cover) {
    const int width = std::max(GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    const int height = std::max(GetSystemMetrics(SM_CYMAXTRACK), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return {width, height, cover};
}

ArtImage CoverCanvas(const ArtImage& art, int width, int height) {
    if (art.Empty() || width <= 0 || height <= 0)
        return {};
    const CoverPlan plan = PlanCover(art.width, art.height, width, height);
    ArtImage scaled = ScaleArt(art, plan.scaled_width, plan.scaled_height);
    // CropArt clamps instead of failing, so a picture that came out too small is refused here.
    if (scaled.Empty() || scaled.width < width || scaled.height < height)
        return {};
    // Blurring before the cut lets pixels outside the client feed its edges.
    if (plan.blur_radius > 0)
        BoxBlur(scaled, plan.blur_radius);
    CropArt(scaled, plan.crop_x, plan.crop_y, width, height);
    return scaled;
}

void FinishCanvas(ArtImage& canvas, const ArtRect& navigation, const ArtRect& content, const ArtImage& logo,
                  const ArtRect& logo_box) {
    ShadeCanvas(canvas, navigation, content);
    if (logo.Empty() || logo_box.left >= logo_box.right)
        return;
    const LogoPlace place = PlaceLogo(logo.width, logo.height, logo_box);
    const ArtImage scaled = ScaleArt(logo, place.width, place.height);
    if (!scaled.Empty())
        BlendLogo(canvas, scaled, place.x, place.y);
}
