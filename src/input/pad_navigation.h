#pragma once

// What a gamepad's buttons ask of the launcher's window, worked out from one reading of the
// first connected controller per timer tick. Pure: the window applies the actions.

#include <cstdint>
#include <vector>

#include "input/pad_layout.h"

enum class PadAction : std::uint8_t {
    Previous,      // up: the previous control, as Shift+Tab
    Next,          // down: the next control, as Tab
    Left,          // left: what the left arrow key does on the focused control
    Right,         // right: what the right arrow key does
    Select,        // A
    Back,          // B
    PreviousPage,  // LB
    NextPage,      // RB
    Play,          // Start
    Save,          // Back (View)
};

// A held direction acts again after kPadRepeatDelayMs, then every kPadRepeatIntervalMs.
inline constexpr std::uint64_t kPadRepeatDelayMs = 400;
inline constexpr std::uint64_t kPadRepeatIntervalMs = 120;

// Turns readings into actions: a button acts once when it goes down; a direction (D-pad or left
// stick) acts when it goes down and again while it is held. Only what goes down while the
// navigator is listening acts: what was already held when it started listening (the player
// still holding A as the game ends, or a button pressed while another window was in front)
// does nothing until it is let go and pressed again.
class PadNavigator {
public:
    // One timer tick. `pad` is the first connected controller's reading, `slot` its slot, or
    // null when none is connected; `now_ms` any steady clock in milliseconds. Returns the
    // actions in the order of PadAction.
    std::vector<PadAction> Update(const GamepadReading* pad, unsigned slot, std::uint64_t now_ms);
    // A tick while the pad must not act (the game runs, another window is in front): what is
    // held now is remembered as seen, so it does not act when listening starts again.
    void Pause(const GamepadReading* pad, unsigned slot);

private:
    std::uint32_t held_ = 0;  // PadInput bits of the last reading
    bool had_pad_ = false;
    unsigned slot_ = 0;
    std::uint32_t repeating_ = 0;        // directions pressed while listening and held since
    std::uint64_t next_repeat_[4] = {};  // per direction, while repeating
};

// The buttons and directions the navigator reads from a reading, as bits: the four directions
// first (up, down, left, right: D-pad or the left stick past its dead zone, the stick only along
// its stronger axis), then A, B, LB, RB, Start, Back.
std::uint32_t PadInputBits(const GamepadReading& pad);
