// The gamepad widget's geometry and the XInput state mapping, without a window or a pad.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/pad_layout.h"

namespace {

// Checks the widget's rectangles, DPI scaling and lit state, then the path from a controller
// reading to the mask of lit elements. A reading holds buttons, triggers and stick axes;
// PadMaskFromGamepad turns it into one bit per pad element, and the poller combines the masks of
// all connected slots. Readings are filled in by hand or by a callback given to the poller, which
// also records the slots it was asked for. Rectangles are in unscaled units and depend only on the
// element and the widget's width.
PadRect Cell(const wchar_t* name, int width) {
    const int index = FindPadElement(name);
    EXPECT_GE(index, 0) << name;
    return PadCellRect(index, width);
}

TEST(PadCellRect, EveryElementAtTwoWidths) {
    // 868 is the widget's width in the 900-unit window.
    for (int w : {868, 900}) {
        // Cells are placed from the left edge, from the right edge w or around the middle c. At
        // 868 the middle is 434, so the start cell runs from 438 to 534.
        const int c = w / 2;
        // left_bumper shares a cell with white, and right_bumper with black, because each naming
        // uses only one of the two.
        const std::map<std::wstring, PadRect> expected = {
            {L"left_trigger", {0, 0, 96, 41}},
            {L"left_bumper", {104, 0, 200, 41}},
            {L"white", {104, 0, 200, 41}},
            {L"back", {c - 100, 0, c - 4, 41}},
            {L"start", {c + 4, 0, c + 100, 41}},
            {L"right_bumper", {w - 200, 0, w - 104, 41}},
            {L"black", {w - 200, 0, w - 104, 41}},
            {L"right_trigger", {w - 96, 0, w, 41}},
            {L"dpad_up", {56, 78, 144, 119}},
            {L"dpad_left", {8, 122, 96, 163}},
            {L"dpad_right", {104, 122, 192, 163}},
            {L"dpad_down", {56, 166, 144, 207}},
            {L"left_stick_up", {56, 244, 144, 285}},
            {L"left_stick_left", {8, 288, 96, 329}},
            {L"left_stick_right", {104, 288, 192, 329}},
            {L"left_stick_down", {56, 332, 144, 373}},
            {L"y", {w - 144, 78, w - 56, 119}},
            {L"x", {w - 192, 122, w - 104, 163}},
            {L"b", {w - 96, 122, w - 8, 163}},
            {L"a", {w - 144, 166, w - 56, 207}},
            {L"right_stick_up", {w - 144, 244, w - 56, 285}},
            {L"right_stick_left", {w - 192, 288, w - 104, 329}},
            {L"right_stick_right", {w - 96, 288, w - 8, 329}},
            {L"right_stick_down", {w - 144, 332, w - 56, 373}},
            {L"left_stick_click", {c - 136, 339, c - 4, 380}},
            {L"right_stick_click", {c + 4, 339, c + 136, 380}},
        };
        // A name entered twice would collapse in the map, so the matching size shows that there is
        // one entry for each element.
        ASSERT_EQ(expected.size(), kPadTableSize);
        for (const auto& [name, rect] : expected) {
            const PadRect r = Cell(name.c_str(), w);
            EXPECT_EQ(r, rect) << std::string(name.begin(), name.end()) << " W=" << w;
            EXPECT_EQ(r.bottom - r.top, 41);
        }
    }
    // An index outside the table gives an empty rectangle, both for the -1 of a failed lookup and
    // for 26, one past the last row.
    EXPECT_EQ(PadCellRect(-1, 900), PadRect{});
    EXPECT_EQ(PadCellRect(26, 900), PadRect{});
}

// 901 / 2 is 450 in integers, so back starts at 450 - 100 = 350 and the right stick click cell at
// 454.
TEST(PadCellRect, OddWidthHalvesDownward) {
    EXPECT_EQ(Cell(L"back", 901), (PadRect{350, 0, 446, 41}));
    EXPECT_EQ(Cell(L"right_stick_click", 901), (PadRect{454, 339, 586, 380}));
}

TEST(PadLayout, BoxesPanelsTitlesAndPicture) {
    // The box is the lower 24 units of the cell: the cell of "a" runs from 166 to 207, and the 17
    // units above 183 are left for the caption.
    EXPECT_EQ(PadBoxRect(FindPadElement(L"a"), 868), (PadRect{724, 183, 812, 207}));
    // The panel reaches past the cells of its group, which span 8 to 192 by 78 to 207, by 8 units
    // at the sides, 6 above and 3 below.
    EXPECT_EQ(PadPanelRect(kPadGroups[0], 868), (PadRect{0, 72, 200, 210}));
    EXPECT_EQ(PadPanelRect(kPadGroups[3], 868), (PadRect{668, 238, 868, 376}));
    EXPECT_EQ(PadTitleRect(kPadGroups[2], 868), (PadRect{670, 54, 868, 70}));
    // The picture is centred on 434 and keeps 14 units clear of the side panels, which end at 200
    // and begin at 668.
    EXPECT_EQ(PadPictureRect(868), (PadRect{214, 54, 654, 331}));
}

// Scaling multiplies by dpi / 96 and rounds halves away from zero: 17 at 144 DPI is 25.5 and
// becomes 26, while -3 is -4.5 and becomes -5. Unscaling goes the other way, so 1302 at 144 DPI
// gives back 868.
TEST(PadLayout, ScalingRoundsLikeMulDiv) {
    EXPECT_EQ(ScaleForDpi(17, 144), 26);  // 25.5 rounds up
    EXPECT_EQ(ScaleForDpi(41, 144), 62);  // 61.5
    EXPECT_EQ(ScaleForDpi(24, 120), 30);
    EXPECT_EQ(ScaleForDpi(-3, 144), -5);  // -4.5 away from zero
    EXPECT_EQ(UnscaleForDpi(1302, 144), 868);
    EXPECT_EQ(UnscaleForDpi(868, 96), 868);
}

// An element is lit when it is the highlighted index or when its bit is set in the mask; a
// highlight of -1 selects none. PadAnyActive asks this of every element whose name begins with the
// prefix, so a click alone lights the whole stick.
TEST(PadActive, HighlightOrPressedAndWholeSticks) {
    const std::uint32_t click = PadBit(L"left_stick_click");
    EXPECT_TRUE(PadActive(19, 19, 0));
    EXPECT_TRUE(PadActive(19, -1, 1u << 19));
    EXPECT_FALSE(PadActive(19, 18, 1u << 18));
    EXPECT_TRUE(PadAnyActive(L"left_stick_", -1, click));
    EXPECT_TRUE(PadAnyActive(L"left_stick_", FindPadElement(L"left_stick_down"), 0));
    EXPECT_FALSE(PadAnyActive(L"right_stick_", -1, click));
    EXPECT_FALSE(PadAnyActive(L"left_stick_", -1, PadBit(L"dpad_up")));
}

// Builds an expected mask from names. The check for zero catches a misspelt name, which would
// otherwise add nothing and quietly weaken the expectation.
std::uint32_t Bits(std::initializer_list<const wchar_t*> names) {
    std::uint32_t mask = 0;
    for (const wchar_t* name : names) {
        EXPECT_NE(PadBit(name), 0u) << name;
        mask |= PadBit(name);
    }
    return mask;
}

TEST(PadMaskFromGamepad, ButtonsUnderBothSchemes) {
    struct Case {
        std::uint16_t buttons;
        std::uint32_t xbox;
        std::uint32_t velmark;
    };
    const Case cases[] = {
        {0x1000, Bits({L"a"}), Bits({L"a"})},
        {0x2000, Bits({L"b"}), Bits({L"b"})},
        {0x4000, Bits({L"x"}), Bits({L"x"})},
        {0x8000, Bits({L"y"}), Bits({L"y"})},
        {0x0010, Bits({L"start"}), Bits({L"start"})},
        {0x0020, Bits({L"back"}), Bits({L"back"})},
        {0x0001, Bits({L"dpad_up"}), Bits({L"dpad_up"})},
        {0x0002, Bits({L"dpad_down"}), Bits({L"dpad_down"})},
        {0x0004, Bits({L"dpad_left"}), Bits({L"dpad_left"})},
        {0x0008, Bits({L"dpad_right"}), Bits({L"dpad_right"})},
        {0x0040, Bits({L"left_stick_click"}), Bits({L"left_stick_click"})},
        {0x0080, Bits({L"right_stick_click"}), Bits({L"right_stick_click"})},
        // The shoulders: the xbox naming's black and white buttons, else the bumpers.
        {0x0100, Bits({L"black"}), Bits({L"left_bumper"})},
        {0x0200, Bits({L"white"}), Bits({L"right_bumper"})},
        {0x0300, Bits({L"black", L"white"}), Bits({L"left_bumper", L"right_bumper"})},
        {0x1000 | 0x0001 | 0x0010, Bits({L"a", L"dpad_up", L"start"}), Bits({L"a", L"dpad_up", L"start"})},
        {0x0400, 0, 0},  // the guide button has no position
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh reading for each case keeps triggers and sticks at rest, so only the buttons can
        // set bits.
        GamepadReading pad;
        pad.buttons = c.buttons;
        EXPECT_EQ(PadMaskFromGamepad(pad, KeyScheme::xbox), c.xbox) << std::hex << c.buttons;
        EXPECT_EQ(PadMaskFromGamepad(pad, KeyScheme::velmark), c.velmark) << std::hex << c.buttons;
    }
}

// The limit is exclusive: 30 stays dark and 31 lights.
TEST(PadMaskFromGamepad, TriggersLightAbove30) {
    for (int value : {0, 29, 30, 31, 255}) {
        GamepadReading pad;
        pad.left_trigger = static_cast<std::uint8_t>(value);
        EXPECT_EQ(PadMaskFromGamepad(pad, KeyScheme::xbox), value > 30 ? Bits({L"left_trigger"}) : 0u)
            << value;
        // Clears the left trigger's value, which would otherwise add its own bit to the right
        // trigger's check.
        pad = GamepadReading{};
        pad.right_trigger = static_cast<std::uint8_t>(value);
        EXPECT_EQ(PadMaskFromGamepad(pad, KeyScheme::velmark), value > 30 ? Bits({L"right_trigger"}) : 0u)
            << value;
    }
}

// An axis has to go beyond its threshold, so 15698 stays dark and 15699 lights. The limits are
// twice XInput's dead zones, 2 * 7849 = 15698 and 2 * 8689 = 17378. Each axis is judged
// separately, so a diagonal sets two bits, and positive y means up. The row with -32768 covers the
// value that has no positive counterpart in 16 bits.
TEST(PadMaskFromGamepad, SticksAndTheirThresholds) {
    struct Case {
        std::int16_t lx, ly, rx, ry;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0, 15698, 0, 0, 0},
        {0, 15699, 0, 0, Bits({L"left_stick_up"})},
        {0, -15698, 0, 0, 0},
        {0, -15699, 0, 0, Bits({L"left_stick_down"})},
        {15699, 0, 0, 0, Bits({L"left_stick_right"})},
        {-15699, 0, 0, 0, Bits({L"left_stick_left"})},
        {-32768, 32767, 0, 0, Bits({L"left_stick_left", L"left_stick_up"})},
        {20000, -20000, 0, 0, Bits({L"left_stick_right", L"left_stick_down"})},
        // The right stick's threshold is 17378: values the left stick would light do not.
        {0, 0, 0, 17000, 0},
        {0, 0, 0, 17378, 0},
        {0, 0, 0, 17379, Bits({L"right_stick_up"})},
        {0, 0, -17379, 0, Bits({L"right_stick_left"})},
        {0, 0, 17379, 0, Bits({L"right_stick_right"})},
        {0, 0, 0, -17379, Bits({L"right_stick_down"})},
        {0, 0, 30000, 30000, Bits({L"right_stick_right", L"right_stick_up"})},
        {0, 0, -30000, -30000, Bits({L"right_stick_left", L"right_stick_down"})},
        {7849, 7849, 8689, 8689, 0},  // resting inside the dead zones
    };
    for (const Case& c : cases) {
        GamepadReading pad;
        pad.thumb_lx = c.lx;
        pad.thumb_ly = c.ly;
        pad.thumb_rx = c.rx;
        pad.thumb_ry = c.ry;
        EXPECT_EQ(PadMaskFromGamepad(pad, KeyScheme::xbox), c.expected)
            << c.lx << "," << c.ly << " " << c.rx << "," << c.ry;
    }
}

// The callback reports every slot as absent, so the only reads come from the probes for new
// controllers. In 93 calls these fall on calls 0, 31 and 62.
TEST(GamepadPoller, ProbesEverySlotOnTheFirstAndEvery31stCall) {
    std::vector<unsigned> reads;
    GamepadPoller poller([&reads](unsigned slot, GamepadReading&) {
        reads.push_back(slot);
        return false;
    });
    for (int call = 0; call < 93; ++call) {
        // Emptied before each call, so the list shows the slots read by that call alone.
        reads.clear();
        poller.Poll(KeyScheme::xbox);
        const bool probe = call % 31 == 0;
        EXPECT_EQ(reads, probe ? std::vector<unsigned>({0, 1, 2, 3}) : std::vector<unsigned>{}) << call;
    }
}

TEST(GamepadPoller, ConnectedSlotsAreReadEveryCallAndCombined) {
    std::vector<unsigned> reads;
    bool slot2_present = true;
    // Captures by reference, so changing slot2_present later changes what the poller sees.
    GamepadPoller poller([&](unsigned slot, GamepadReading& r) {
        reads.push_back(slot);
        if (slot == 1) {
            r.buttons = 0x1000;  // a
            return true;
        }
        if (slot == 2 && slot2_present) {
            r.left_trigger = 200;
            return true;
        }
        return false;
    });
    // The first call probes all four slots and joins the masks of those that answer: a from slot
    // 1, and left_trigger from slot 2, since 200 is above 30.
    EXPECT_EQ(poller.Poll(KeyScheme::xbox), Bits({L"a", L"left_trigger"}));
    EXPECT_TRUE(poller.Connected(1));
    EXPECT_TRUE(poller.Connected(2));
    EXPECT_FALSE(poller.Connected(0));
    reads.clear();
    EXPECT_EQ(poller.Poll(KeyScheme::xbox), Bits({L"a", L"left_trigger"}));
    // The second call is no probe, so slots 0 and 3, which did not answer, are skipped.
    EXPECT_EQ(reads, (std::vector<unsigned>{1, 2}));
    // A controller that goes away stops being read until the next probe.
    slot2_present = false;
    reads.clear();
    // This call still reads slot 2, learns that it is gone and leaves its trigger out of the
    // result at once. Only the call after it skips the slot, which is why the reads are cleared
    // again in between.
    EXPECT_EQ(poller.Poll(KeyScheme::xbox), Bits({L"a"}));
    reads.clear();
    EXPECT_EQ(poller.Poll(KeyScheme::xbox), Bits({L"a"}));
    EXPECT_EQ(reads, (std::vector<unsigned>{1}));
}

// The expectations inside the callback run for each slot probed. Since it fills in the buttons
// every time, a reading reused without clearing would fail at the next slot.
TEST(GamepadPoller, ReadsStartFromAClearedState) {
    GamepadPoller poller([](unsigned, GamepadReading& r) {
        EXPECT_EQ(r.buttons, 0);
        EXPECT_EQ(r.thumb_lx, 0);
        r.buttons = 0xFFFF;
        return false;  // not connected: whatever it wrote adds nothing
    });
    EXPECT_EQ(poller.Poll(KeyScheme::xbox), 0u);
}

}  // namespace
