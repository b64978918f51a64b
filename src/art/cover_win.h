#pragma once
// The window's background picture made from art: cover-scaled through WIC, then shaded, the
// panels darkened and the logo set in (the pixel steps are canvas.h's).

#include "art/art_image.h"

// The largest client the window can have: its frame dragged out over every screen. Art is
// never drawn larger, so it is decoded and kept at most at this size: covering it for the
// background (cover true), fitting into it for the logo, whose box lies inside the client.
ArtBound LargestDrawnSize(bool cover);

// The art scaled to cover width by height (PlanCover), blurred when it was scaled up more
// than 4.5 times, centred and cut to exactly width by height. Empty when scaling fails.
ArtImage CoverCanvas(const ArtImage& art, int width, int height);

// Over the canvas in place: row shading, the navigation panel, the content panel with its
// border, and the logo scaled into the logo box when the box has width and there is a logo.
void FinishCanvas(ArtImage& canvas, const ArtRect& navigation, const ArtRect& content, const ArtImage& logo,
                  const ArtRect& logo_box);
