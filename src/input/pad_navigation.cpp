#include "input/pad_navigation.h"

#include <cstdlib>

namespace {

constexpr std::uint32_t kUp = 1u << 0;
constexpr std::uint32_t kDown = 1u << 1;
constexpr std::uint32_t kLeft = 1u << 2;
constexpr std::uint32_t kRight = 1u << 3;
constexpr std::uint32_t kDirections = kUp | kDown | kLeft | kRight;

// The same dead zone as the lit picture's: twice XInput's default for the left stick.
constexpr int kStickThreshold = 15698;

// Bit i of PadInputBits acts as kActions[i].
constexpr PadAction kActions[] = {
    PadAction::Previous, PadAction::Next,         PadAction::Left,     PadAction::Right, PadAction::Select,
    PadAction::Back,     PadAction::PreviousPage, PadAction::NextPage, PadAction::Play,  PadAction::Save,
};
constexpr int kInputCount = sizeof(kActions) / sizeof(kActions[0]);

}  // namespace

std::uint32_t PadInputBits(const GamepadReading& pad) {
    std::uint32_t bits = 0;
    const auto button = [&pad, &bits](std::uint16_t mask, int bit) {
        if (pad.buttons & mask)
            bits |= 1u << bit;
    };
    button(kPadUp, 0);
    button(kPadDown, 1);
    button(kPadLeft, 2);
    button(kPadRight, 3);
    button(kPadA, 4);
    button(kPadB, 5);
    button(kPadLeftShoulder, 6);
    button(kPadRightShoulder, 7);
    button(kPadStart, 8);
    button(kPadBack, 9);
    // A stick pushed on a slant moves along its stronger axis only: a player aiming down
    // should not also change the value of the control they are passing.
    const int x = pad.thumb_lx;
    const int y = pad.thumb_ly;
    if (std::abs(y) >= std::abs(x)) {
        if (y > kStickThreshold)
            bits |= kUp;
        else if (y < -kStickThreshold)
            bits |= kDown;
    } else {
        if (x > kStickThreshold)
            bits |= kRight;
        else if (x < -kStickThreshold)
            bits |= kLeft;
    }
    return bits;
}

std::vector<PadAction> PadNavigator::Update(const GamepadReading* pad, unsigned slot, std::uint64_t now_ms) {
    std::vector<PadAction> actions;
    if (!pad || (had_pad_ && slot != slot_)) {
        // Gone, or another controller is now the first: start from what it holds.
        Pause(pad, slot);
        return actions;
    }
    if (!had_pad_) {
        Pause(pad, slot);
        return actions;
    }
    const std::uint32_t now_held = PadInputBits(*pad);
    const std::uint32_t pressed = now_held & ~held_;
    for (int i = 0; i < kInputCount; ++i) {
        const std::uint32_t bit = 1u << i;
        if (pressed & bit) {
            actions.push_back(kActions[i]);
            if (bit & kDirections) {
                repeating_ |= bit;
                next_repeat_[i] = now_ms + kPadRepeatDelayMs;
            }
        } else if ((now_held & repeating_ & bit) && now_ms >= next_repeat_[i]) {
            // One repeat per tick at most: a late tick does not make up for the ones it missed.
            actions.push_back(kActions[i]);
            next_repeat_[i] += kPadRepeatIntervalMs;
            if (next_repeat_[i] <= now_ms)
                next_repeat_[i] = now_ms + kPadRepeatIntervalMs;
        }
    }
    held_ = now_held;
    repeating_ &= now_held;
    return actions;
}

void PadNavigator::Pause(const GamepadReading* pad, unsigned slot) {
    had_pad_ = pad != nullptr;
    slot_ = slot;
    held_ = pad ? PadInputBits(*pad) : 0;
    repeating_ = 0;
}
