// What the window's navigation reads from a gamepad: presses, the stick's dead zone and axis,
// hold-to-repeat on a test clock, and what must not act.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/pad_navigation.h"

namespace {

using Actions = std::vector<PadAction>;

// The sticks and triggers keep the defaults of GamepadReading, which these tests use as the
// controller at rest.
GamepadReading Buttons(std::uint16_t buttons) {
    GamepadReading r;
    r.buttons = buttons;
    return r;
}

// Positive y is up and positive x is right, as the cases below show: (0, 15699) gives Previous and
// (15699, 0) gives Right.
GamepadReading Stick(std::int16_t x, std::int16_t y) {
    GamepadReading r;
    r.thumb_lx = x;
    r.thumb_ly = y;
    return r;
}

// A navigator that has seen the controller at rest, so that the next reading's presses act.
PadNavigator Listening(std::uint64_t now = 0) {
    PadNavigator navigator;
    const GamepadReading rest;
    // A navigator takes its first reading only as the state to compare with. This one is for slot
    // 0, so later readings must name slot 0 too, or they count as another controller.
    navigator.Update(&rest, 0, now);
    return navigator;
}

// The order inside actions matters, since the vectors are compared element by element: A with B
// must give Select before Back.
struct PressCase {
    const char* what;
    GamepadReading pad;
    Actions actions;
};

TEST(PadNavigator, EachPressActsOnceAsItGoesDown) {
    // The stick rows at 15698 and 15699 pin the edge of the dead zone: the limit itself still does
    // nothing. On a slant the larger magnitude wins, 30000 over 20000, and a tie goes to the
    // vertical axis, while two D-pad buttons both act.
    const PressCase cases[] = {
        {"D-pad up", Buttons(0x0001), {PadAction::Previous}},
        {"D-pad down", Buttons(0x0002), {PadAction::Next}},
        {"D-pad left", Buttons(0x0004), {PadAction::Left}},
        {"D-pad right", Buttons(0x0008), {PadAction::Right}},
        {"A", Buttons(0x1000), {PadAction::Select}},
        {"B", Buttons(0x2000), {PadAction::Back}},
        {"LB", Buttons(0x0100), {PadAction::PreviousPage}},
        {"RB", Buttons(0x0200), {PadAction::NextPage}},
        {"Start", Buttons(0x0010), {PadAction::Play}},
        {"Back", Buttons(0x0020), {PadAction::Save}},
        {"X, Y, thumb clicks do nothing", Buttons(0x4000 | 0x8000 | 0x0040 | 0x0080), {}},
        {"D-pad on a slant: both", Buttons(0x0002 | 0x0008), {PadAction::Next, PadAction::Right}},
        {"A and B together, in order", Buttons(0x2000 | 0x1000), {PadAction::Select, PadAction::Back}},
        {"stick up past the dead zone", Stick(0, 15699), {PadAction::Previous}},
        {"stick up at the dead zone", Stick(0, 15698), {}},
        {"stick down past it", Stick(0, -15699), {PadAction::Next}},
        {"stick left past it", Stick(-15699, 0), {PadAction::Left}},
        {"stick right past it", Stick(15699, 0), {PadAction::Right}},
        {"stick on a slant: the stronger axis only", Stick(20000, -30000), {PadAction::Next}},
        {"stick on a slant, sideways stronger", Stick(-30000, 20000), {PadAction::Left}},
        {"stick at the corner: vertical", Stick(32767, 32767), {PadAction::Previous}},
        {"triggers and the right stick do nothing",
         [] {
             GamepadReading r;
             // Full deflection on every input that must be ignored, so that reading one of them by
             // mistake would show up as an action.
             r.left_trigger = 255;
             r.right_trigger = 255;
             r.thumb_rx = 32767;
             r.thumb_ry = -32768;
             return r;
         }(),
         {}},
    };
    for (const PressCase& c : cases) {
        // A new navigator for each case, so that nothing held or timed in one row reaches the
        // next.
        PadNavigator navigator = Listening();
        EXPECT_EQ(navigator.Update(&c.pad, 0, 10), c.actions) << c.what;
        // Still held a moment later: buttons do not act again, directions wait for the delay.
        EXPECT_EQ(navigator.Update(&c.pad, 0, 20), Actions{}) << c.what;
        const GamepadReading rest;
        EXPECT_EQ(navigator.Update(&rest, 0, 30), Actions{}) << c.what;
        // This acts only because the reading at 30 showed the input released: an action needs a
        // change from up to down between two readings.
        EXPECT_EQ(navigator.Update(&c.pad, 0, 40), c.actions) << c.what << ", pressed again";
    }
}

TEST(PadNavigator, AHeldDirectionRepeatsAfterTheDelayThenAtTheRate) {
    const GamepadReading down = Buttons(0x0002);
    const GamepadReading rest;
    // pad points at down or rest above, so one table can mix holding and letting go.
    struct Tick {
        std::uint64_t at;
        const GamepadReading* pad;
        Actions actions;
    };
    // Starting away from zero shows that the delay is counted from the press, not from the clock's
    // origin.
    const std::uint64_t t0 = 5000;
    const std::uint64_t d = kPadRepeatDelayMs;
    const std::uint64_t r = kPadRepeatIntervalMs;
    // Counted from t0, repeats are due at d, d + r and d + 2r. The rows one millisecond before d
    // and d + r must stay silent, so a repeat comes exactly when its time is reached.
    const Tick ticks[] = {
        {t0, &down, {PadAction::Next}},
        {t0 + 33, &down, {}},
        {t0 + d - 1, &down, {}},
        {t0 + d, &down, {PadAction::Next}},  // the first repeat, after the delay
        {t0 + d + r - 1, &down, {}},
        {t0 + d + r, &down, {PadAction::Next}},  // then at the rate
        {t0 + d + 2 * r, &down, {PadAction::Next}},
        {t0 + d + 2 * r + 10, &rest, {}},  // let go: it stops
        {t0 + d + 5 * r, &rest, {}},
        {t0 + d + 6 * r, &down, {PadAction::Next}},  // pressed again: at once, then the delay
        {t0 + d + 6 * r + d - 1, &down, {}},
        {t0 + d + 6 * r + d, &down, {PadAction::Next}},
    };
    // The resting reading lies 100 ms before the first tick, so the press at t0 is a new one and
    // time never runs backwards.
    PadNavigator navigator = Listening(t0 - 100);
    // One navigator goes through all rows, so their order is part of the test and a row cannot be
    // moved or dropped alone.
    for (const Tick& tick : ticks)
        EXPECT_EQ(navigator.Update(tick.pad, 0, tick.at), tick.actions) << "at " << tick.at - t0;
}

TEST(PadNavigator, ALateTickRepeatsOnceAndTheRateGoesOnFromIt) {
    const GamepadReading up = Stick(0, 30000);
    PadNavigator navigator = Listening();
    EXPECT_EQ(navigator.Update(&up, 0, 100), Actions{PadAction::Previous});
    // The window was busy for two seconds: one repeat, not a burst of them.
    EXPECT_EQ(navigator.Update(&up, 0, 2100), Actions{PadAction::Previous});
    // The next repeat is counted from the late tick at 2100, not from the press at 100, so missed
    // repeats are not made up.
    EXPECT_EQ(navigator.Update(&up, 0, 2100 + kPadRepeatIntervalMs - 1), Actions{});
    EXPECT_EQ(navigator.Update(&up, 0, 2100 + kPadRepeatIntervalMs), Actions{PadAction::Previous});
}

TEST(PadNavigator, OnlyButtonsHeldAndTurningOnEachRepeatOnTheirOwn) {
    PadNavigator navigator = Listening();
    const GamepadReading down = Buttons(0x0002);
    EXPECT_EQ(navigator.Update(&down, 0, 0), Actions{PadAction::Next});
    // Right joins while down is held: right acts now, down keeps its own timing.
    const GamepadReading both = Buttons(0x0002 | 0x0008);
    EXPECT_EQ(navigator.Update(&both, 0, 100), Actions{PadAction::Right});
    // Down was pressed at 0 and is due now. Right was pressed at 100 and still has 100 ms of its
    // delay to wait.
    EXPECT_EQ(navigator.Update(&both, 0, kPadRepeatDelayMs), Actions{PadAction::Next});
    // Down's second repeat is due one interval after its first, so Right comes alone only while
    // kPadRepeatIntervalMs is more than 100.
    EXPECT_EQ(navigator.Update(&both, 0, 100 + kPadRepeatDelayMs), Actions{PadAction::Right});
}

TEST(PadNavigator, WhatIsHeldWhenListeningStartsDoesNothingUntilPressedAgain) {
    const GamepadReading a = Buttons(0x1000);
    const GamepadReading down = Buttons(0x0002);
    const GamepadReading rest;
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the held reading comes
        // in as an argument and each lambda makes its own resting one.
        void (*before)(PadNavigator&, const GamepadReading&);
    };
    const Case cases[] = {
        {"a controller seen for the first time", [](PadNavigator&, const GamepadReading&) {}},
        {"held through a pause (the game ran)",
         [](PadNavigator& n, const GamepadReading& held) {
             const GamepadReading rest;
             n.Update(&rest, 0, 0);
             // Pause records what is held at that moment. Without it the last known state would be
             // rest, and the reading at 1000 would count as a new press.
             n.Pause(&held, 0);
         }},
        {"plugged in again after it was gone",
         [](PadNavigator& n, const GamepadReading&) {
             const GamepadReading rest;
             n.Update(&rest, 0, 0);
             // A null reading means no controller. It drops the resting state seen at 0, so the
             // next reading is a first one again.
             n.Update(nullptr, 0, 10);
         }},
    };
    for (const Case& c : cases) {
        // A button and a direction are both tried, because only the direction could also go wrong
        // by repeating.
        for (const GamepadReading* held : {&a, &down}) {
            PadNavigator navigator;
            c.before(navigator, *held);
            EXPECT_EQ(navigator.Update(held, 0, 1000), Actions{}) << c.what;
            // A held direction does not start repeating either.
            EXPECT_EQ(navigator.Update(held, 0, 1000 + 10 * kPadRepeatDelayMs), Actions{}) << c.what;
            EXPECT_EQ(navigator.Update(&rest, 0, 9000), Actions{}) << c.what;
            // Only the number of actions is checked, since the action differs: Select for A, Next
            // for down.
            EXPECT_EQ(navigator.Update(held, 0, 9100).size(), 1u) << c.what << ", pressed again";
        }
    }
}

TEST(PadNavigator, AnotherControllerBecomingTheFirstStartsFromWhatItHolds) {
    const GamepadReading a = Buttons(0x1000);
    PadNavigator navigator = Listening();
    // Slot 0 goes; slot 1, with A held, is now the first.
    EXPECT_EQ(navigator.Update(&a, 1, 100), Actions{});
    EXPECT_EQ(navigator.Update(&a, 1, 133), Actions{});
    const GamepadReading rest;
    EXPECT_EQ(navigator.Update(&rest, 1, 166), Actions{});
    EXPECT_EQ(navigator.Update(&a, 1, 200), Actions{PadAction::Select});
}

TEST(PadNavigator, NoControllerNoActions) {
    PadNavigator navigator;
    for (std::uint64_t t = 0; t < 2000; t += 33)
        EXPECT_EQ(navigator.Update(nullptr, 0, t), Actions{});
}

TEST(GamepadPoller, HandsBackTheFirstConnectedController) {
    // The reader captures this by reference, so clearing it later unplugs slot 1 between two
    // polls.
    bool slot1 = true;
    GamepadPoller poller([&](unsigned slot, GamepadReading& r) {
        if (slot == 1 && slot1) {
            r.buttons = 0x1000;
            return true;
        }
        if (slot == 3) {
            r.buttons = 0x2000;
            return true;
        }
        return false;
    });
    // A value that no expected result uses, so the check for 1 below proves that FirstPad wrote
    // the slot.
    unsigned slot = 9;
    EXPECT_EQ(poller.FirstPad(slot), nullptr);
    poller.Poll(KeyScheme::xbox);
    const GamepadReading* first = poller.FirstPad(slot);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(slot, 1u);
    EXPECT_EQ(first->buttons, 0x1000);
    slot1 = false;
    poller.Poll(KeyScheme::xbox);
    first = poller.FirstPad(slot);
    ASSERT_NE(first, nullptr);
    // Slot 3 answered in the first poll as well, but the lower slot won. With slot 1 gone the
    // choice moves on past the empty slot 2.
    EXPECT_EQ(slot, 3u);
    EXPECT_EQ(first->buttons, 0x2000);
}

TEST(GamepadPoller, NoFirstControllerWhenNoneAnswers) {
    GamepadPoller poller([](unsigned, GamepadReading&) { return false; });
    poller.Poll(KeyScheme::xbox);
    unsigned slot = 0;
    EXPECT_EQ(poller.FirstPad(slot), nullptr);
}

}  // namespace
