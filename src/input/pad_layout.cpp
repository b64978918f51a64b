/*
 * Computes where the parts of the gamepad widget go, and turns controller readings into a mask of
 * pad positions. Rectangles are in 96-DPI units for a given widget width, and callers scale them
 * to pixels with ScaleRect. Layout and mask both rest on the pad table's order: the index picks
 * the cell, and the same index is the bit number. GamepadPoller merges the masks of up to four
 * controllers and keeps its slot state between calls.
 */
#include "input/pad_layout.h"

#include <cstdint>

namespace {

// The four cells of a panel, relative to its corner.
constexpr PadRect kTopCell{56, 24, 144, 65};
// Cells are 88 by 41 with 3 units between rows, mirrored about x = 100 in a panel 200 wide. The y
// values count from the group's y, which is 18 above the panel's own top edge.
constexpr PadRect kLeftCell{8, 68, 96, 109};
constexpr PadRect kRightCell{104, 68, 192, 109};
constexpr PadRect kBottomCell{56, 112, 144, 153};

PadRect Offset(const PadRect& r, int x, int y) {
    return {r.left + x, r.top + y, r.right + x, r.bottom + y};
}

int PanelLeft(const PadGroup& group, int width) {
    return group.side < 0 ? 0 : width - 200;
}

// Pad table rows 8 to 23 come in fours (up, left, right, down), one group each; the
// buttons group lists y, x, b, a in the same cell order.
PadRect PanelCell(int index, int width) {
    // Index must be 8 to 23. For x, row 17, (17 - 8) / 4 picks group 2 and 9 % 4 picks cell 1, the
    // left one, so kPadGroups must follow the pad table's order.
    const int group = (index - 8) / 4;
    static constexpr PadRect cells[] = {kTopCell, kLeftCell, kRightCell, kBottomCell};
    const PadGroup& g = kPadGroups[group];
    return Offset(cells[(index - 8) % 4], PanelLeft(g, width), g.y);
}

}  // namespace

PadRect PadCellRect(int pad_index, int width) {
    const int c = width / 2;
    switch (pad_index) {
        case 0:  // left_trigger
            return {0, 0, 96, 41};
        // The bumpers share cells with white and black because the picture shows one pair or the
        // other.
        case 1:  // left_bumper
        case 2:  // white
            return {104, 0, 200, 41};
        case 3:  // back
            return {c - 100, 0, c - 4, 41};
        case 4:  // start
            return {c + 4, 0, c + 100, 41};
        case 5:  // right_bumper
        case 6:  // black
            return {width - 200, 0, width - 104, 41};
        case 7:  // right_trigger
            return {width - 96, 0, width, 41};
        case 24:  // left_stick_click
            return {c - 136, 339, c - 4, 380};
        case 25:  // right_stick_click
            return {c + 4, 339, c + 136, 380};
        default:
            if (pad_index >= 8 && pad_index <= 23)
                return PanelCell(pad_index, width);
            return {};
    }
}

// Pass an index from 0 to 25: others start from a zero cell yet still come out kPadBoxHeight tall.
PadRect PadBoxRect(int pad_index, int width) {
    PadRect r = PadCellRect(pad_index, width);
    r.top += kPadCaptionHeight;
    r.bottom = r.top + kPadBoxHeight;
    return r;
}

PadRect PadPanelRect(const PadGroup& group, int width) {
    const int x0 = PanelLeft(group, width);
    return {x0, group.y + 18, x0 + 200, group.y + 156};
}

PadRect PadTitleRect(const PadGroup& group, int width) {
    const PadRect panel = PadPanelRect(group, width);
    return {panel.left + 2, panel.top - 18, panel.right, panel.top - 2};
}

// Leaves 14 units beside each 200-wide panel. At a width of 428 or less nothing remains, and
// DrawController then draws nothing.
PadRect PadPictureRect(int width) {
    return {214, 54, width - 214, 331};
}

int ScaleForDpi(int units, int dpi) {
    // MulDiv: rounded half away from zero.
    const std::int64_t product = static_cast<std::int64_t>(units) * dpi;
    // Half of 96 is added away from zero before the truncating division: 18 units at 120 DPI give
    // (2160 + 48) / 96 = 23, and -18 gives -23.
    return static_cast<int>(product >= 0 ? (product + 48) / 96 : (product - 48) / 96);
}

int UnscaleForDpi(int pixels, int dpi) {
    // Guards the division below.
    if (dpi <= 0)
        return pixels;
    const std::int64_t product = static_cast<std::int64_t>(pixels) * 96;
    return static_cast<int>(product >= 0 ? (product + dpi / 2) / dpi : (product - dpi / 2) / dpi);
}

// Scaling edges rather than sizes keeps rectangles that share an edge touching after rounding.
PadRect ScaleRect(const PadRect& r, int dpi) {
    return {ScaleForDpi(r.left, dpi), ScaleForDpi(r.top, dpi), ScaleForDpi(r.right, dpi),
            ScaleForDpi(r.bottom, dpi)};
}

bool PadAnyActive(std::wstring_view prefix, int highlight, std::uint32_t pressed) {
    const auto table = PadTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].name.starts_with(prefix) && PadActive(static_cast<int>(i), highlight, pressed))
            return true;
    }
    return false;
}

std::uint32_t PadBit(std::wstring_view name) {
    const int index = FindPadElement(name);
    // An unknown name gives an empty mask, as shifting by -1 would be undefined.
    return index < 0 ? 0u : 1u << index;
}

std::uint32_t PadMaskFromGamepad(const GamepadReading& pad, KeyScheme scheme) {
    const bool velmark = scheme == KeyScheme::velmark;
    struct Button {
        std::uint16_t bit;
        std::wstring_view name;
    };
    const Button buttons[] = {
        {kPadA, L"a"},
        {kPadB, L"b"},
        {kPadX, L"x"},
        {kPadY, L"y"},
        {kPadStart, L"start"},
        {kPadBack, L"back"},
        {kPadUp, L"dpad_up"},
        {kPadDown, L"dpad_down"},
        {kPadLeft, L"dpad_left"},
        {kPadRight, L"dpad_right"},
        {kPadLeftStickClick, L"left_stick_click"},
        {kPadRightStickClick, L"right_stick_click"},
        {kPadLeftShoulder, velmark ? L"left_bumper" : L"black"},
        {kPadRightShoulder, velmark ? L"right_bumper" : L"white"},
    };
    std::uint32_t mask = 0;
    for (const Button& b : buttons) {
        // The shoulder buttons feed the pair that DrawController shows under the same scheme.
        if (pad.buttons & b.bit)
            mask |= PadBit(b.name);
    }
    if (pad.left_trigger > 30)
        mask |= PadBit(L"left_trigger");
    if (pad.right_trigger > 30)
        mask |= PadBit(L"right_trigger");
    // Twice XInput's default dead zones (7849 and 8689), so a resting stick lights nothing.
    const auto stick = [&mask](std::wstring_view prefix, int x, int y, int t) {
        // Opposite directions exclude each other, but a diagonal sets two bits: x 20000, y 16000
        // lights right and up on the left stick, and just right on the right stick with its higher
        // threshold.
        const std::wstring p(prefix);
        if (y > t)
            mask |= PadBit(p + L"up");
        if (y < -t)
            mask |= PadBit(p + L"down");
        if (x < -t)
            mask |= PadBit(p + L"left");
        if (x > t)
            mask |= PadBit(p + L"right");
    };
    stick(L"left_stick_", pad.thumb_lx, pad.thumb_ly, 15698);
    stick(L"right_stick_", pad.thumb_rx, pad.thumb_ry, 17378);
    return mask;
}

std::uint32_t GamepadPoller::Poll(KeyScheme scheme) {
    // A probe asks all four slots, then the next 30 calls ask just the connected ones, so a newly
    // attached controller is noticed within 31 calls. Querying empty XInput slots is slow.
    const int c = countdown_;
    countdown_ = c - 1;
    const bool probe = c <= 0;
    if (probe)
        countdown_ = 30;
    std::uint32_t mask = 0;
    first_slot_ = 4;
    for (unsigned slot = 0; slot < 4; ++slot) {
        if (!probe && !connected_[slot])
            continue;
        GamepadReading reading{};
        // A failed read, or having no reader, marks the slot as disconnected until a probe finds
        // it again.
        connected_[slot] = reader_ && reader_(slot, reading);
        if (!connected_[slot])
            continue;
        mask |= PadMaskFromGamepad(reading, scheme);
        // Keeps the reading of the lowest connected slot. With none connected, first_slot_ stays 4
        // and first_ still holds an older reading.
        if (first_slot_ == 4) {
            first_slot_ = slot;
            first_ = reading;
        }
    }
    return mask;
}
