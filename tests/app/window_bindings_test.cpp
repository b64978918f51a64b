// Binding boxes in the real window: a click captures a key, the status line and the launch
// preview follow, and pad positions sit on the gamepad widget.

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "input/pad_layout.h"
#include "input/pad_widget.h"
#include "support/capture_script.h"
#include "window_fixture.h"

namespace {

// Binding ids: 5000 + index in this order.
const std::string kKeys =
    "[game]\ntitle=Keys\nexe=game.exe\n"
    "[setting.jump]\nlabel=Jump\ntype=key\ndefault=Space\nenv=J\n"        // 5000
    "[setting.fire]\nlabel=Fire\ntype=key\ndefault=Q, Space\nenv=F\n"     // 5001
    "[setting.crouch]\nlabel=Crouch\ntype=key\ndefault=Control\nenv=C\n"  // 5002
    "[setting.use]\nlabel=Use\ntype=key\ndefault=Q\nenv=U\n";             // 5003

class WindowBindings : public testing::Test {
protected:
    // A failed ASSERT here returns only from this helper, so the test body continues with the
    // failure recorded.
    void Open(const std::string& manifest) {
        ASSERT_TRUE(window_.Open(folder_.Write(L"launcher.ini", manifest))) << window_.error();
    }
    // Messages still queued for this thread are drained so that they cannot reach the next test's
    // window.
    void TearDown() override { DrainThreadQueue(); }
    // Members are destroyed in reverse order, so the window goes before the folder that holds its
    // files.
    IniTempFolder folder_;
    TestWindow window_;
};

TEST_F(WindowBindings, AClickCapturesAKeyAndNamesTheOtherSettingsItDrives) {
    Open(kKeys);
    HWND box = window_.Child(5000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(box), L"Space");
    // Command returns only when the capture has ended, so the keys must be scripted and the script
    // started beforehand.
    CaptureScript script(window_.hwnd());
    script.Key('Q');
    script.Start();
    window_.Command(5000);
    ASSERT_FALSE(script.seen().empty());
    EXPECT_EQ(script.seen()[0].text, L"Press the key for Jump.\n\nEsc cancels.");
    // The window is disabled while the prompt is up, as for a modal dialog; the later checks
    // confirm that it is enabled again and that the focus is back on the clicked box.
    EXPECT_FALSE(script.seen()[0].owner_enabled);
    EXPECT_EQ(TextOf(box), L"Q");
    // Q is already in Fire's "Q, Space" and is Use's only key, so both are named. The binding is
    // still accepted: sharing a key is reported, not refused.
    EXPECT_EQ(window_.Status(), L"Jump: Q   (Q also drives Fire, Use) (not saved yet)");
    EXPECT_NE(TextOf(window_.Child(109)).find(L"J=Q"), std::wstring::npos) << TextOf(window_.Child(109));
    EXPECT_TRUE(IsWindowEnabled(window_.hwnd()));
    EXPECT_EQ(GetFocus(), box);
    EXPECT_EQ(StoredValue(folder_.PathOf(L"launcher.user.ini"), L"settings", L"jump"), L"<absent>")
        << "changes wait for Save";
}

TEST_F(WindowBindings, EscLeavesTheBindingAndTheStatusLineAlone) {
    Open(kKeys);
    // The status line is reached as the window just before control 102 in z-order, so this depends
    // on the order in which the controls are created. Emptying it first makes any text written by
    // a cancelled capture show up below.
    SetWindowTextW(GetWindow(window_.Child(102), GW_HWNDPREV), L"");
    CaptureScript script(window_.hwnd());
    script.Key(VK_ESCAPE);
    script.Start();
    window_.Command(5001);
    EXPECT_EQ(TextOf(window_.Child(5001)), L"Q, Space");
    EXPECT_EQ(window_.Status(), L"");
}

TEST_F(WindowBindings, TheVelmarkNamingRefusesTheKeypadDecimal) {
    Open(kKeys + "[keys]\nnames=velmark\n");
    CaptureScript script(window_.hwnd());
    script.Key(VK_DECIMAL);
    script.Key(VK_NUMLOCK);
    script.Start();
    window_.Command(5003);
    // One prompt is recorded for each scripted key. The refused key does not end the capture: the
    // prompt returns with the reason, and Num Lock is then accepted.
    ASSERT_EQ(script.seen().size(), 2u);
    EXPECT_EQ(script.seen()[1].text,
              L"Press the key for Use.\n\nNum . is not a key this game can use. Esc cancels.");
    EXPECT_EQ(TextOf(window_.Child(5003)), L"Num Lock");
}

const std::string kPad =
    "[game]\ntitle=Pad\nexe=game.exe\n"
    "[setting.jump]\nlabel=Jump\ntype=key\ndefault=Space\npad=a\nenv=J\n"       // 5000
    "[setting.aim]\nlabel=Aim\ntype=key\ndefault=Q\npad=Left_Trigger\nenv=A\n"  // 5001
    "[setting.menu]\nlabel=Menu\ntype=key\ndefault=Escape\nenv=M\n";            // 5002, an ordinary row

// Every pad box of the window sits under its caption in its cell of the widget.
void ExpectPadBoxes(HWND pad, int dpi) {
    RECT client{};
    GetClientRect(pad, &client);
    // PadCellRect works in 96-dpi units, so the pixel width is converted back first: 900 pixels at
    // 144 dpi are 600 units.
    const int width = MulDiv(client.right, 96, dpi);
    for (const auto& [id, name] : {std::pair{5000, L"a"}, std::pair{5001, L"left_trigger"}}) {
        SCOPED_TRACE(dpi);
        const PadRect cell = PadCellRect(FindPadElement(name), width);
        RECT r{};
        GetWindowRect(GetDlgItem(pad, id), &r);
        // Passing two points maps both corners of the rectangle from screen to widget coordinates.
        MapWindowPoints(nullptr, pad, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, ScaleForDpi(cell.left, dpi));
        // The caption takes 17 units above the box. The two parts are scaled separately because
        // each is rounded by itself: 17 units at 144 dpi are 25.5 pixels, so scaling the sum could
        // differ by one. The width below likewise comes from two scaled edges.
        EXPECT_EQ(r.top, ScaleForDpi(cell.top, dpi) + ScaleForDpi(17, dpi));
        EXPECT_EQ(r.right - r.left, ScaleForDpi(cell.right, dpi) - ScaleForDpi(cell.left, dpi));
        EXPECT_EQ(r.bottom - r.top, ScaleForDpi(24, dpi));
    }
}

TEST_F(WindowBindings, PadPositionsSitOnTheWidgetAndLightWithTheFocus) {
    Open(kPad);
    HWND pad = FindWindowExW(window_.hwnd(), nullptr, L"CorvanePad", nullptr);
    ASSERT_NE(pad, nullptr);
    HWND jump = GetDlgItem(pad, 5000);
    HWND aim = GetDlgItem(pad, 5001);
    ASSERT_NE(jump, nullptr);
    ASSERT_NE(aim, nullptr);
    // Menu has no pad position, so its box is not a child of the widget.
    EXPECT_EQ(GetDlgItem(pad, 5002), nullptr);
    ExpectPadBoxes(pad, static_cast<int>(GetDpiForWindow(window_.hwnd())));
    EXPECT_EQ(TextOf(jump), L"Space");

    // The notification is sent by hand, so the mark is tested without depending on which window
    // really has the focus.
    window_.Command(5000, BN_SETFOCUS);
    EXPECT_EQ(PadHighlight(pad), FindPadElement(L"a"));
    window_.Command(5000, BN_KILLFOCUS);
    EXPECT_EQ(PadHighlight(pad), -1);
    window_.Command(5001, BN_SETFOCUS);
    // The left trigger is element 0, a valid index, which is why "no mark" has to be -1.
    EXPECT_EQ(PadHighlight(pad), 0);
    // While a capture or a message box runs, losing the focus keeps the mark.
    EnableWindow(window_.hwnd(), FALSE);
    window_.Command(5001, BN_KILLFOCUS);
    EXPECT_EQ(PadHighlight(pad), 0);
    EnableWindow(window_.hwnd(), TRUE);
}

TEST_F(WindowBindings, ADpiChangeMovesThePadBoxes) {
    Open(kPad);
    HWND pad = FindWindowExW(window_.hwnd(), nullptr, L"CorvanePad", nullptr);
    ASSERT_NE(pad, nullptr);
    RECT suggested{};
    GetWindowRect(window_.hwnd(), &suggested);
    SendMessageW(window_.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT r{};
    GetClientRect(pad, &r);
    // The widget is 380 units tall, which is 570 pixels at 144 dpi.
    EXPECT_EQ(r.bottom, ScaleForDpi(380, 144));
    ExpectPadBoxes(pad, 144);
    // Returning to 96 dpi must give the original places exactly, so no rounding may carry over
    // from the larger layout.
    SendMessageW(window_.hwnd(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
    ExpectPadBoxes(pad, 96);
}

TEST_F(WindowBindings, APadBoxPassesItsClickOnToTheEditor) {
    Open(kPad);
    HWND pad = FindWindowExW(window_.hwnd(), nullptr, L"CorvanePad", nullptr);
    ASSERT_NE(pad, nullptr);
    HWND jump = GetDlgItem(pad, 5000);
    CaptureScript script(window_.hwnd());
    script.Key('W');
    script.Start();
    // What the box sends to its parent, the widget, when clicked.
    SendMessageW(pad, WM_COMMAND, MAKEWPARAM(5000, BN_CLICKED), reinterpret_cast<LPARAM>(jump));
    EXPECT_EQ(TextOf(jump), L"W");
    // No other setting uses W, so the status line has no "also drives" part.
    EXPECT_EQ(window_.Status(), L"Jump: W (not saved yet)");
    EXPECT_EQ(PadHighlight(pad), FindPadElement(L"a")) << "the position edited stays marked";
}

}  // namespace
