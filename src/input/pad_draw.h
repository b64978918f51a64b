#pragma once

// Painting of the gamepad widget with the GDI+ flat API: the four panels with their titles,
// the captions above the binding boxes, and the stylised controller.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input/keys.h"

// The controller into `picture` (pixels): lit where a position is highlighted or pressed.
// `velmark` draws bumpers instead of the white and black buttons; `background` says a
// background picture is behind it.
void DrawController(HDC dc, const RECT& picture, int highlight, std::uint32_t pressed, bool velmark,
                    bool background);

// One caption above a binding box on the pad.
struct PadCaption {
    int pad_index = -1;
    std::wstring label;  // used when the position has no direction caption
};

// Everything of the widget above its background, into a DC that already holds the background.
struct PadScene {
    int width = 0;  // the widget's client width in 96-DPI units
    int dpi = 96;
    HFONT font = nullptr;
    bool background = false;  // a background picture is in use
    bool velmark = false;
    int highlight = -1;
    std::uint32_t pressed = 0;
    std::vector<PadCaption> captions;
};
void PaintPadScene(HDC dc, const PadScene& scene);
