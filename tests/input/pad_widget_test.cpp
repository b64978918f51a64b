// The gamepad widget window: box placement, lighting, polling and what it passes on.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/pad_draw.h"
#include "input/pad_layout.h"
#include "input/pad_widget.h"
#include "input/xinput_win.h"
#include "support/capture_script.h"

namespace {

// One message that reached the main window, kept with its parameters so that a test can check they
// arrived unchanged.
struct Forwarded {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};
// A window procedure has no access to the fixture, so the record is global. Open clears it for
// each test.
std::vector<Forwarded> forwarded;

// Stands in for the main window's procedure. The answer 77 is a marker: a test that gets it back
// from the widget knows that the main window's reply was returned too.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND || message == WM_CONTEXTMENU) {
        forwarded.push_back({message, wparam, lparam});
        return 77;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// The host callbacks capture the fixture and read look, bindings and front when called, so a test
// can change these after Open and the widget sees the new values.
class PadWidget : public ::testing::Test {
protected:
    // The widget is created first because the boxes are its children. They start as 10 by 10 at
    // its corner, and only the widget's own layout puts them in place once it gets its real size.
    void Open(int dpi, KeyScheme scheme = KeyScheme::xbox) {
        SetWindowLongPtrW(owner.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingProc));
        forwarded.clear();
        look.dpi = dpi;
        PadHost host;
        host.main_window = owner.hwnd();
        host.scheme = scheme;
        host.look = [this] { return look; };
        host.bindings = [this] { return bindings; };
        host.foreground = [this] { return front; };
        widget = CreatePadWidget(owner.hwnd(), GetModuleHandleW(nullptr), host);
        ASSERT_NE(widget, nullptr);
        // The key Q is given to two positions on purpose, for the test of held keys. The first
        // entry, "a", is the bindings[0] that other tests use.
        for (const auto& [name, value] :
             std::vector<std::pair<const wchar_t*, const wchar_t*>>{{L"a", L"Space"},
                                                                    {L"left_trigger", L"Q"},
                                                                    {L"dpad_left", L"Left"},
                                                                    {L"right_stick_click", L"Q"},
                                                                    {L"black", L"E"},
                                                                    {L"start", L"Return"}}) {
            PadBinding b;
            b.pad_index = FindPadElement(name);
            b.label = name;
            b.value = value;
            // For a child window the menu argument carries the control id, so the boxes are
            // numbered 5000, 5001 and so on in binding order.
            b.box = CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, widget,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(5000 + bindings.size())),
                                    GetModuleHandleW(nullptr), nullptr);
            bindings.push_back(b);
        }
        // At 144 DPI the size becomes 1302 by 570, which with the offset of 10 still fits the
        // owner's 1400 by 700.
        MoveWindow(widget, 10, 10, ScaleForDpi(868, dpi), ScaleForDpi(380, dpi), FALSE);
        ShowWindow(widget, SW_SHOW);
    }
    void TearDown() override {
        // The reader is shared by the whole process, so it is put back before the next test. The
        // widget is destroyed here while its owner, a member of the fixture, still exists.
        SetGamepadReader(nullptr);
        if (widget)
            DestroyWindow(widget);
        DrainThreadQueue();
    }
    RECT BoxRect(const PadBinding& b) const {
        RECT r{};
        GetWindowRect(b.box, &r);
        // A RECT is two points in a row, so both corners are converted from screen to widget
        // coordinates in one call.
        MapWindowPoints(nullptr, widget, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Whether anything of the widget waits to be painted, and where.
    bool Pending(RECT* where = nullptr) const {
        RECT r{};
        // Asking does not validate anything, so the pending area stays until a test calls
        // ValidateRect or the widget paints.
        const bool pending = GetUpdateRect(widget, &r, FALSE) != FALSE;
        if (where)
            *where = r;
        return pending;
    }

    OwnerWindow owner{1400, 700};  // room for the whole widget at 144 DPI
    PadLook look;
    std::vector<PadBinding> bindings;
    HWND widget = nullptr;
    HWND front = nullptr;  // the window the widget sees in front
};

TEST_F(PadWidget, BoxesSitUnderTheirCaptionsAt96And144Dpi) {
    // For "a" at 144 DPI the left edge 724 becomes 1086 and the top 183 becomes 274.5, rounded to
    // 275. The bottom is then 275 + 36 = 311.
    struct Case {
        int dpi;
        const wchar_t* name;
        RECT box;  // in the widget's client pixels
    };
    const Case cases[] = {
        // W = 868: "a" is the bottom cell of the right-hand Buttons panel.
        {96, L"a", {724, 183, 812, 207}},
        {96, L"left_trigger", {0, 17, 96, 41}},
        {96, L"dpad_left", {8, 139, 96, 163}},
        {96, L"right_stick_click", {438, 356, 570, 380}},
        {96, L"black", {668, 17, 764, 41}},
        {96, L"start", {438, 17, 534, 41}},
        // At 144 DPI every edge is scaled on its own, then the box is S(24) high.
        {144, L"a", {1086, 275, 1218, 311}},
        {144, L"left_trigger", {0, 26, 144, 62}},
        {144, L"dpad_left", {12, 209, 144, 245}},
        {144, L"right_stick_click", {657, 535, 855, 571}},
        {144, L"black", {1002, 26, 1146, 62}},
        {144, L"start", {657, 26, 801, 62}},
    };
    for (int dpi : {96, 144}) {
        Open(dpi);
        for (const Case& c : cases) {
            if (c.dpi != dpi)
                continue;
            const int index = FindPadElement(c.name);
            // The binding is looked up by its element index, so the rows need not follow the order
            // in which Open made the boxes.
            const PadBinding* b = nullptr;
            for (const PadBinding& candidate : bindings)
                if (candidate.pad_index == index)
                    b = &candidate;
            ASSERT_NE(b, nullptr);
            const RECT r = BoxRect(*b);
            EXPECT_TRUE(EqualRect(&r, &c.box))
                << dpi << " " << index << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
        // Destroying the widget takes its boxes along. Open appends to bindings, so without the
        // clear the second round would still list the first round's dead boxes. The null keeps
        // TearDown from destroying the same window again.
        DestroyWindow(widget);
        widget = nullptr;
        bindings.clear();
    }
}

TEST_F(PadWidget, TheSameHighlightCausesNoRepaint) {
    Open(144);
    UpdateWindow(widget);
    SetPadHighlight(widget, -1);
    // Emptying the update region first means that whatever Pending reports next was caused by the
    // call in between.
    ValidateRect(widget, nullptr);
    SetPadHighlight(widget, -1);
    EXPECT_FALSE(Pending()) << "the current index again: nothing to paint";
    SetPadHighlight(widget, 19);
    EXPECT_EQ(PadHighlight(widget), 19);
    RECT where{};
    ASSERT_TRUE(Pending(&where));
    // In pixels this is 321, 81, 981, 497; the last is 331 * 1.5 = 496.5 rounded up.
    const RECT picture{ScaleForDpi(214, 144), ScaleForDpi(54, 144), ScaleForDpi(868 - 214, 144),
                       ScaleForDpi(331, 144)};
    EXPECT_TRUE(EqualRect(&where, &picture)) << "only the picture is repainted: " << where.left << ","
                                             << where.top << "," << where.right << "," << where.bottom;
    ValidateRect(widget, nullptr);
    SetPadHighlight(widget, 19);
    EXPECT_FALSE(Pending());
    // Taking the mark away changes the picture as well, so it must ask for a repaint just as
    // setting it does.
    SetPadHighlight(widget, -1);
    EXPECT_TRUE(Pending());
}

TEST_F(PadWidget, EachWidgetKeepsItsOwnState) {
    Open(96);
    PadHost host;
    host.main_window = owner.hwnd();
    host.foreground = [this] { return front; };
    // Both widgets have the same parent and main window, so only state kept per widget handle can
    // pass the checks below.
    HWND second = CreatePadWidget(owner.hwnd(), GetModuleHandleW(nullptr), host);
    ASSERT_NE(second, nullptr);
    SetPadHighlight(widget, 19);
    EXPECT_EQ(PadHighlight(second), -1) << "another widget's mark is not this one's";
    SetPadHighlight(second, 3);
    EXPECT_EQ(PadHighlight(widget), 19);
    DestroyWindow(second);
    EXPECT_EQ(PadHighlight(second), -1) << "a widget that is gone has no state";
    EXPECT_EQ(PadHighlight(widget), 19) << "and the other keeps its own";
}

TEST_F(PadWidget, PassesBoxMessagesOnToTheMainWindow) {
    Open(96);
    HWND box = bindings[0].box;
    // A button notifies its parent, which is the widget. SendMessageW returns after the message is
    // handled, so the record is complete when the count is checked.
    EXPECT_EQ(SendMessageW(widget, WM_COMMAND, MAKEWPARAM(5000, BN_CLICKED), reinterpret_cast<LPARAM>(box)),
              77);
    EXPECT_EQ(SendMessageW(widget, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(12, 34)), 77);
    ASSERT_EQ(forwarded.size(), 2u);
    EXPECT_EQ(forwarded[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(forwarded[0].wparam, MAKEWPARAM(5000, BN_CLICKED));
    EXPECT_EQ(forwarded[1].message, static_cast<UINT>(WM_CONTEXTMENU));
    EXPECT_EQ(forwarded[1].lparam, MAKELPARAM(12, 34));
    // A nonzero answer tells Windows that the background needs no further erasing.
    EXPECT_EQ(SendMessageW(widget, WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(PadWidget, BoxColours) {
    Open(96);
    HDC dc = GetDC(bindings[0].box);
    const LRESULT plain = SendMessageW(widget, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(bindings[0].box));
    // Without a background brush the boxes use the window colour. System colour brushes are shared
    // handles, so comparing handles is enough.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(plain), GetSysColorBrush(COLOR_WINDOW));
    HBRUSH background = CreateSolidBrush(RGB(10, 20, 30));
    // The widget asks for the look again at the next message, so the new brush applies without
    // reopening it.
    look.background_brush = background;
    const LRESULT pictured = SendMessageW(widget, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                          reinterpret_cast<LPARAM>(bindings[0].box));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(pictured), background);
    POINT origin{};
    GetBrushOrgEx(dc, &origin);
    POINT box_in_main{0, 0};
    MapWindowPoints(bindings[0].box, owner.hwnd(), &box_in_main, 1);
    // The origin is moved back by the box's position, so the brush's pattern lines up with the
    // main window. A box at (734, 193) there needs the origin (-734, -193).
    EXPECT_EQ(origin.x, -box_in_main.x);
    EXPECT_EQ(origin.y, -box_in_main.y);
    ReleaseDC(bindings[0].box, dc);
    // The look must stop handing out the brush before it is deleted, as the widget lives on until
    // TearDown.
    look.background_brush = nullptr;
    DeleteObject(background);
}

// A made-up gamepad in slot 0.
GamepadReading held_pad;
// Returning false means that no controller is in that slot.
bool ReadHeldPad(unsigned slot, GamepadReading& r) {
    if (slot != 0)
        return false;
    r = held_pad;
    return true;
}

TEST_F(PadWidget, PollingLightsPressedButtonsOnlyWhileTheMainWindowIsInFront) {
    Open(96);
    SetGamepadReader(ReadHeldPad);
    held_pad = GamepadReading{};
    held_pad.buttons = 0x1000 | 0x0100;  // A and the left shoulder
    // The window in front comes from the host's callback, so the test does not depend on which
    // window really has the focus.
    front = owner.hwnd();
    PollPad(widget);
    EXPECT_EQ(PadPressedMask(widget), PadBit(L"a") | PadBit(L"black"));

    // Nothing changed: no repaint.
    ValidateRect(widget, nullptr);
    PollPad(widget);
    EXPECT_FALSE(Pending());

    // Another window in front: every pressed light goes within one tick; the focus mark stays.
    SetPadHighlight(widget, 3);
    OwnerWindow other;
    front = other.hwnd();
    ValidateRect(widget, nullptr);
    PollPad(widget);
    EXPECT_EQ(PadPressedMask(widget), 0u);
    EXPECT_TRUE(Pending());
    EXPECT_EQ(PadHighlight(widget), 3);

    front = owner.hwnd();
    PollPad(widget);
    // The lights come back by themselves at the next poll, which also gives the disabled case
    // below something to clear.
    EXPECT_NE(PadPressedMask(widget), 0u);
    // A disabled main window (a capture or a message box is running) clears them too.
    EnableWindow(owner.hwnd(), FALSE);
    PollPad(widget);
    EXPECT_EQ(PadPressedMask(widget), 0u);
    EnableWindow(owner.hwnd(), TRUE);
    front = owner.hwnd();
    PollPad(widget);
    EXPECT_NE(PadPressedMask(widget), 0u);
    // And so does a hidden widget (its page is not shown).
    ShowWindow(widget, SW_HIDE);
    PollPad(widget);
    EXPECT_EQ(PadPressedMask(widget), 0u);
}

TEST_F(PadWidget, TheVelmarkNamingLightsTheBumpers) {
    Open(96, KeyScheme::velmark);
    SetGamepadReader(ReadHeldPad);
    held_pad = GamepadReading{};
    // These are the shoulder bits that light black and white under the xbox naming; here they must
    // light the two bumpers. A trigger value of 31 is already enough to light the trigger.
    held_pad.buttons = 0x0100 | 0x0200;
    held_pad.right_trigger = 31;
    front = owner.hwnd();
    PollPad(widget);
    EXPECT_EQ(PadPressedMask(widget),
              PadBit(L"left_bumper") | PadBit(L"right_bumper") | PadBit(L"right_trigger"));
}

TEST_F(PadWidget, AHeldKeyLightsEveryPositionItDrives) {
    Open(96);
    // With no controller answering, every lit position must come from the keyboard.
    SetGamepadReader([](unsigned, GamepadReading&) { return false; });
    unsigned held = 0;
    // The lambda refers to a local variable, so the reader is removed at the end of the test,
    // before that variable is gone; the widget itself lives until TearDown.
    SetPadKeyReader(widget, [&held](unsigned vk) { return vk == held; });
    front = owner.hwnd();
    held = 'Q';  // bound to the left trigger and the right stick's click
    PollPad(widget);
    EXPECT_EQ(PadPressedMask(widget), PadBit(L"left_trigger") | PadBit(L"right_stick_click"));
    held = VK_SPACE;
    PollPad(widget);
    EXPECT_EQ(PadPressedMask(widget), PadBit(L"a"));
    held = 'Z';  // drives nothing
    PollPad(widget);
    EXPECT_EQ(PadPressedMask(widget), 0u);
    SetPadKeyReader(widget, nullptr);
}

TEST(PollXInput, ReadsThroughTheReplaceableReader) {
    std::vector<unsigned> reads;
    SetGamepadReader([&reads](unsigned slot, GamepadReading& r) {
        reads.push_back(slot);
        if (slot != 2)
            return false;
        r.buttons = 0x0200;  // right shoulder
        r.thumb_ly = 15699;
        return true;
    });
    EXPECT_EQ(PollXInput(KeyScheme::xbox), PadBit(L"white") | PadBit(L"left_stick_up"));
    // Slot 3 is asked although slot 2 has already answered: the first poll goes through all four
    // slots.
    EXPECT_EQ(reads, (std::vector<unsigned>{0, 1, 2, 3}));
    reads.clear();
    EXPECT_EQ(PollXInput(KeyScheme::velmark), PadBit(L"right_bumper") | PadBit(L"left_stick_up"));
    // The second poll asks only the slot that answered before, so empty slots are not tried at
    // every tick.
    EXPECT_EQ(reads, std::vector<unsigned>{2});
    // The lambda holds a reference to reads, so it is removed before reads goes away. From here on
    // the real XInput is used.
    SetGamepadReader(nullptr);
    EXPECT_TRUE(XInputAvailable()) << "xinput1_4.dll from System32, state reader by ordinal";
    // Without a controller (as here) the real XInput adds nothing.
    EXPECT_EQ(PollXInput(KeyScheme::xbox), 0u);
}

TEST(ScaleForDpi, RoundsAsMulDivDoes) {
    for (int dpi : {96, 120, 144, 168, 192}) {
        // Negative values are included because MulDiv rounds halves away from zero: at 144 DPI,
        // 183 gives 275 and -183 gives -275. The assertion stops at the first mismatch instead of
        // reporting thousands.
        for (int units = -400; units <= 1000; ++units)
            ASSERT_EQ(ScaleForDpi(units, dpi), MulDiv(units, dpi, 96)) << units << " at " << dpi;
    }
}

}  // namespace
