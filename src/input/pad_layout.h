#pragma once

// Where everything sits on the gamepad widget, in 96-DPI units, and how a gamepad's state
// becomes a mask of lit positions. Pure functions over the pad table; no window code.

#include <cstdint>
#include <functional>
#include <string_view>

#include "input/keys.h"

struct PadRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const PadRect&) const = default;
};

// A pad position's box for a widget `width` units wide: a caption line kPadCaptionHeight
// high on top, the binding box below it. An empty rectangle for an index outside the table.
PadRect PadCellRect(int pad_index, int width);
inline constexpr int kPadCaptionHeight = 17;
inline constexpr int kPadBoxHeight = 24;
inline constexpr int kPadWidgetHeight = 380;

// The binding box inside a cell: below the caption, kPadBoxHeight high.
PadRect PadBoxRect(int pad_index, int width);

// One of the four labelled panels, in drawing order.
struct PadGroup {
    std::wstring_view title;
    int side = -1;  // -1 left edge, +1 right edge
    int y = 0;      // the group's top
};
inline constexpr PadGroup kPadGroups[] = {
    {L"D-pad", -1, 54},
    {L"Left stick", -1, 220},
    {L"Buttons", +1, 54},
    {L"Right stick", +1, 220},
};
// The panel of a group (its outline and fill), below the title line.
PadRect PadPanelRect(const PadGroup& group, int width);
// The group's title line above the panel.
PadRect PadTitleRect(const PadGroup& group, int width);

// Where the controller is drawn: the only part repainted when the lit state changes.
PadRect PadPictureRect(int width);

// A length in 96-DPI units at `dpi`, as MulDiv rounds it.
int ScaleForDpi(int units, int dpi);
PadRect ScaleRect(const PadRect& r, int dpi);
// A client width in pixels as 96-DPI units.
int UnscaleForDpi(int pixels, int dpi);

// Whether a position is lit: the one marked for editing or one being pressed.
inline bool PadActive(int index, int highlight, std::uint32_t pressed) {
    return index == highlight || (index >= 0 && index < 32 && (pressed >> index) & 1u);
}
// Whether any position whose name begins with `prefix` is lit (a whole stick).
bool PadAnyActive(std::wstring_view prefix, int highlight, std::uint32_t pressed);
// The mask bit of a named position (0 for an unknown name).
std::uint32_t PadBit(std::wstring_view name);

// XInput's bits in GamepadReading::buttons.
inline constexpr std::uint16_t kPadUp = 0x0001;
inline constexpr std::uint16_t kPadDown = 0x0002;
inline constexpr std::uint16_t kPadLeft = 0x0004;
inline constexpr std::uint16_t kPadRight = 0x0008;
inline constexpr std::uint16_t kPadStart = 0x0010;
inline constexpr std::uint16_t kPadBack = 0x0020;
inline constexpr std::uint16_t kPadLeftStickClick = 0x0040;
inline constexpr std::uint16_t kPadRightStickClick = 0x0080;
inline constexpr std::uint16_t kPadLeftShoulder = 0x0100;
inline constexpr std::uint16_t kPadRightShoulder = 0x0200;
inline constexpr std::uint16_t kPadA = 0x1000;
inline constexpr std::uint16_t kPadB = 0x2000;
inline constexpr std::uint16_t kPadX = 0x4000;
inline constexpr std::uint16_t kPadY = 0x8000;

// One gamepad's state, as XInput reports it.
struct GamepadReading {
    std::uint16_t buttons = 0;
    std::uint8_t left_trigger = 0;
    std::uint8_t right_trigger = 0;
    std::int16_t thumb_lx = 0;
    std::int16_t thumb_ly = 0;
    std::int16_t thumb_rx = 0;
    std::int16_t thumb_ry = 0;
};
// The positions a gamepad state presses, in the game's naming of the shoulder buttons.
std::uint32_t PadMaskFromGamepad(const GamepadReading& pad, KeyScheme scheme);

// Reads controller slots the way the widget polls them: a slot that answered last time is
// read on every call; all four slots are probed on the first call and every 31st after it,
// so an empty system costs four reads about once a second.
class GamepadPoller {
public:
    // Reads one slot; true when a controller is connected there (with its state filled in).
    using Reader = std::function<bool(unsigned slot, GamepadReading& reading)>;
    explicit GamepadPoller(Reader reader) : reader_(std::move(reader)) {}
    std::uint32_t Poll(KeyScheme scheme);
    bool Connected(unsigned slot) const { return slot < 4 && connected_[slot]; }
    // The first connected controller of the last Poll and its slot; null when none answered.
    const GamepadReading* FirstPad(unsigned& slot) const {
        slot = first_slot_;
        return first_slot_ < 4 ? &first_ : nullptr;
    }

private:
    Reader reader_;
    bool connected_[4] = {};
    int countdown_ = 0;
    unsigned first_slot_ = 4;  // 4: none
    GamepadReading first_{};
};
