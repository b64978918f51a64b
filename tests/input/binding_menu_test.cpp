// The binding editor: clicks, the right-click menu and the status line after a change.

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/binding_menu.h"
#include "support/capture_script.h"

namespace {

// Drives the binding editor through EditBinding and ShowBindingMenu and checks the stored value,
// the order of callbacks and the status text. The fixture wires a BindingTarget to its own string
// and a BindingHost to lambdas that log, so a test stubs capture or track, runs an edit and
// compares the logs. Items flattens a menu into MenuItem rows for the graying checks. The last
// tests leave track unset and open a real menu: AskForTheRealMenu points the global real_menu at
// the target and host, the owner's window procedure opens the menu, and a timer callback measures
// and closes it.
struct MenuItem {
    unsigned id = 0;
    std::wstring text;
    bool grayed = false;
    bool separator = false;
};

// Reads the menu by position, so the separator gets a row too and later indexes match what the
// user sees.
std::vector<MenuItem> Items(HMENU menu) {
    std::vector<MenuItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        // Set up afresh for each item because GetMenuItemInfoW overwrites cch with the length of
        // the text it found.
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
        info.dwTypeData = text;
        info.cch = 128;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        items.push_back({info.wID, text, (info.fState & MFS_GRAYED) != 0, (info.fType & MFT_SEPARATOR) != 0});
    }
    return items;
}

// A window with one binding box, and a host that records what the editor does.
class BindingEditor : public ::testing::Test {
protected:
    void SetUp() override {
        box =
            CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_NOTIFY, 40, 50, 120, 24,
                            owner.hwnd(), reinterpret_cast<HMENU>(5003), GetModuleHandleW(nullptr), nullptr);
        target.label = L"Jump";
        target.default_value = L"Space";
        // The target points at the fixture's string, so an edit shows up in value directly.
        target.value = &value;
        target.box = box;
        target.pad_index = 19;
        host.main_window = owner.hwnd();
        host.set_pad_highlight = [this](int index) {
            events.push_back(L"highlight " + std::to_wstring(index));
        };
        // Reads value when called, so the logged text also proves that the new value was stored
        // before this callback ran.
        host.value_changed = [this] { events.push_back(L"shown " + value); };
        host.set_status = [this](const std::wstring& text) { status.push_back(text); };
    }
    void TearDown() override { DrainThreadQueue(); }
    // Replaces the capture dialog with a stub that logs the label and returns the named key; a
    // null name acts as a cancelled capture.
    void CaptureGives(const wchar_t* key_name) {
        // The lambda keeps the bare pointer, so key_name must outlive the edit; the tests pass
        // string literals.
        host.capture = [this, key_name](const std::wstring& label) -> const KeyInfo* {
            events.push_back(L"capture " + label);
            return key_name ? FindKey(key_name) : nullptr;
        };
    }

    OwnerWindow owner;
    HWND box = nullptr;
    std::wstring value;
    BindingTarget target;
    BindingHost host;
    std::vector<std::wstring> events;
    std::vector<std::wstring> status;
};

// Add is grayed at four keys, Clear on an empty binding, and Default when the value already equals
// it; an empty value with an empty default grays both of the last two.
TEST_F(BindingEditor, MenuItemsAndTheirGraying) {
    struct Case {
        const wchar_t* value;
        const wchar_t* default_value;
        bool add_grayed, clear_grayed, default_grayed;
        const wchar_t* default_text;
    };
    const Case cases[] = {
        {L"Q", L"Space", false, false, false, L"Default (Space)"},
        {L"Space", L"Space", false, false, true, L"Default (Space)"},
        {L"", L"Space", false, true, false, L"Default (Space)"},
        {L"A, B, C, D", L"Space", true, false, false, L"Default (Space)"},
        {L"A, B, C", L"Space", false, false, false, L"Default (Space)"},
        {L"", L"", false, true, true, L"Default ((none))"},
    };
    for (const Case& c : cases) {
        OwnedMenu menu = BuildBindingMenu(c.value, c.default_value);
        const std::vector<MenuItem> items = Items(menu.get());
        // The indexed checks below would read past the end if the count were wrong, so this one
        // stops the test.
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0].id, 1u);
        EXPECT_EQ(items[0].text, L"Change key\u2026");
        EXPECT_FALSE(items[0].grayed);
        EXPECT_EQ(items[1].id, 2u);
        EXPECT_EQ(items[1].text, L"Add another key\u2026");
        EXPECT_EQ(items[1].grayed, c.add_grayed) << c.value;
        EXPECT_TRUE(items[2].separator);
        EXPECT_EQ(items[3].id, 3u);
        EXPECT_EQ(items[3].text, L"Clear");
        EXPECT_EQ(items[3].grayed, c.clear_grayed) << c.value;
        EXPECT_EQ(items[4].id, 4u);
        EXPECT_EQ(items[4].text, c.default_text);
        EXPECT_EQ(items[4].grayed, c.default_grayed) << c.value;
    }
}

TEST_F(BindingEditor, AClickReplacesTheBindingWithTheCapturedKey) {
    value = L"Space, Q";
    CaptureGives(L"W");
    // The last argument is the add flag: false replaces both Space and Q with the captured key.
    EditBinding(target, host, false);
    EXPECT_EQ(value, L"W");
    // The pad highlight comes before the capture, and the display refresh after the value is
    // written.
    EXPECT_EQ(events, (std::vector<std::wstring>{L"highlight 19", L"capture Jump", L"shown W"}));
    EXPECT_EQ(status, std::vector<std::wstring>{L"Jump: W (not saved yet)"});
    EXPECT_EQ(GetFocus(), box) << "the focus goes back to the box";
}

// Leaves host.capture unset, so the edit runs the real dialog, which takes the posted W.
TEST_F(BindingEditor, AClickWithTheRealDialogAndAPostedKey) {
    value = L"Space, Q";
    CaptureScript script(owner.hwnd());
    script.Key('W');
    // Has to come before EditBinding, which does not return until the dialog has ended.
    script.Start();
    EditBinding(target, host, false);
    EXPECT_EQ(value, L"W");
    ASSERT_FALSE(script.seen().empty());
    EXPECT_EQ(script.seen()[0].text, L"Press the key for Jump.\n\nEsc cancels.");
}

// The highlight and the capture still happen, but with no key there is no refresh and no status,
// and the focus still returns to the box.
TEST_F(BindingEditor, ACancelledCaptureChangesAndReportsNothing) {
    value = L"Space, Q";
    CaptureGives(nullptr);
    EditBinding(target, host, false);
    EXPECT_EQ(value, L"Space, Q");
    EXPECT_EQ(events, (std::vector<std::wstring>{L"highlight 19", L"capture Jump"}));
    EXPECT_TRUE(status.empty());
    EXPECT_EQ(GetFocus(), box);
}

TEST_F(BindingEditor, AddingAKeyAlreadyBoundKeepsTheValueButReports) {
    value = L"Space, Q, E";
    CaptureGives(L"Q");
    EditBinding(target, host, true);
    EXPECT_EQ(value, L"Space, Q, E");
    EXPECT_EQ(status, std::vector<std::wstring>{L"Jump: Space, Q, E (not saved yet)"});
    // Three keys leave room for one more, so a new key is appended as the fourth.
    CaptureGives(L"Return");
    EditBinding(target, host, true);
    EXPECT_EQ(value, L"Space, Q, E, Return");
}

// The limit is tested before anything else: with four keys bound, neither the highlight nor the
// capture stub is reached.
TEST_F(BindingEditor, AddingToFourKeysDoesNothing) {
    value = L"A, B, C, D";
    CaptureGives(L"E");
    EditBinding(target, host, true);
    EXPECT_EQ(value, L"A, B, C, D");
    EXPECT_TRUE(events.empty()) << "not even the highlight";
    EXPECT_TRUE(status.empty());
}

// Conflicts are looked up for the newly captured key: Fire and Use hold Q and are named in list
// order, while Crouch does not hold it.
TEST_F(BindingEditor, TheStatusLineNamesTheOtherSettingsTheKeyDrives) {
    value = L"Space";
    host.others = {{L"Fire", L"Q, Space"}, {L"Crouch", L"Control"}, {L"Use", L"Q"}};
    CaptureGives(L"Q");
    EditBinding(target, host, false);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], std::wstring(L"Jump") + L": " + L"Q" + L"   (" + L"Q" + L" also drives " + L"Fire" +
                             L", " + L"Use" + L")" + L" (not saved yet)");
}

// Runs each command id through the track stub, with 0 standing for a menu closed without a choice.
TEST_F(BindingEditor, MenuChoicesActOnTheBinding) {
    host.others = {{L"Fire", L"Q"}};
    struct Case {
        unsigned chosen;
        const wchar_t* before;
        const wchar_t* after;
        const wchar_t* status;  // null: nothing reported
    };
    const Case cases[] = {
        {0, L"Q", L"Q", nullptr},
        {1, L"Space, E", L"Q", L"Jump: Q   (Q also drives Fire) (not saved yet)"},
        {2, L"Space, E", L"Space, E, Q", L"Jump: Space, E, Q   (Q also drives Fire) (not saved yet)"},
        // Clear and Default never mention conflicts, even where there is one.
        {3, L"Q", L"", L"Jump: (none) (not saved yet)"},
        {4, L"Q", L"Space", L"Jump: Space (not saved yet)"},
    };
    // One stub serves all rows: choices 1 and 2 capture Q, the others never ask for a key.
    CaptureGives(L"Q");
    for (const Case& c : cases) {
        value = c.before;
        status.clear();
        events.clear();
        std::vector<unsigned> tracked;
        // The stub refers to this row's locals, so it is installed again on each pass.
        host.track = [&](HMENU menu, POINT) {
            tracked.push_back(static_cast<unsigned>(GetMenuItemCount(menu)));
            events.push_back(L"track");
            return c.chosen;
        };
        ShowBindingMenu(target, host, MAKELPARAM(300, 200));
        // One entry holding 5 means the menu was opened once, with five items including the
        // separator.
        EXPECT_EQ(tracked, std::vector<unsigned>{5u});
        // At least two, not exactly two: choices that edit the binding log further events after
        // these.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[0], L"highlight 19") << "the position is marked before the menu opens";
        EXPECT_EQ(events[1], L"track");
        EXPECT_EQ(value, c.after) << c.chosen;
        if (c.status)
            EXPECT_EQ(status, std::vector<std::wstring>{c.status}) << c.chosen;
        else
            EXPECT_TRUE(status.empty());
    }
}

TEST_F(BindingEditor, TheMenuOpensAtTheMouseOrUnderTheBoxFromTheKeyboard) {
    RECT r{};
    GetWindowRect(box, &r);
    struct Case {
        LPARAM position;
        POINT expected;
    };
    // Coordinates are packed as signed 16-bit halves, so -20 must not come out as 65516. The last
    // two rows are the keyboard's -1, which in a 64-bit LPARAM may arrive sign-extended or as
    // 0xFFFFFFFF; both must give the box's bottom left corner.
    const Case cases[] = {
        {MAKELPARAM(300, 200), {300, 200}},
        {MAKELPARAM(-20, -5), {-20, -5}},  // a monitor left of and above the main one
        {static_cast<LPARAM>(-1), {r.left, r.bottom}},
        {static_cast<LPARAM>(0xFFFFFFFFu), {r.left, r.bottom}},
    };
    for (const Case& c : cases) {
        POINT at{};
        // Records the point and returns 0, so no choice is acted on and the next row starts from
        // the same state.
        host.track = [&at](HMENU, POINT p) {
            at = p;
            return 0u;
        };
        ShowBindingMenu(target, host, c.position);
        EXPECT_EQ(at.x, c.expected.x) << c.position;
        EXPECT_EQ(at.y, c.expected.y) << c.position;
    }
}

// The menu a real Shift+F10 opens: the box's default handling sends WM_CONTEXTMENU to its
// parent, which opens the menu with TrackPopupMenu.
LRESULT CALLBACK MenuParentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Global because neither the window procedure nor the timer callback is handed a context pointer.
// The first two fields are inputs, the rest is what the callbacks observed.
struct RealMenu {
    BindingTarget* target = nullptr;
    BindingHost* host = nullptr;
    LPARAM position = 0;
    bool asked = false;
    RECT menu_rect{};
    bool menu_seen = false;
    int ticks = 0;
} real_menu;

// Runs from the menu's own message loop, which keeps dispatching timer messages while the test's
// call is blocked inside it.
void CALLBACK LookAtMenu(HWND, UINT, UINT_PTR, DWORD) {
    // At 20 ms a tick, 200 ticks give the menu about four seconds to appear.
    if (++real_menu.ticks > 200) {
        EndMenu();  // bounded: the test fails below instead of waiting for ever
        return;
    }
    // The name #32768 is the system's window class for popup menus.
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu || !IsWindowVisible(menu))
        return;
    real_menu.menu_seen = true;
    // Measured before EndMenu, which takes the menu window away.
    GetWindowRect(menu, &real_menu.menu_rect);
    EndMenu();
}

// Acts on WM_CONTEXTMENU just while a target is set; every other message gets the default
// handling.
LRESULT CALLBACK MenuParentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CONTEXTMENU && real_menu.target) {
        real_menu.asked = true;
        real_menu.position = lparam;
        ShowBindingMenu(*real_menu.target, *real_menu.host, lparam);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Opens the real menu the way `ask` does, through the owner's WM_CONTEXTMENU, and looks at it.
void AskForTheRealMenu(HWND owner, BindingTarget& target, BindingHost& host,
                       const std::function<void()>& ask) {
    SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MenuParentProc));
    // Clears what an earlier test observed, so a menu seen then cannot pass for this one.
    real_menu = RealMenu{};
    real_menu.target = &target;
    real_menu.host = &host;
    // Without a window SetTimer picks its own id, and KillTimer needs that returned id.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, LookAtMenu);
    // Blocks until the menu has closed, so the timer has to be running already.
    ask();
    KillTimer(nullptr, timer);
    // The owner keeps this window procedure, and the null target turns its menu handling off.
    real_menu.target = nullptr;
}

void ExpectTheMenuUnderTheBox(HWND box) {
    // Ends this helper alone, not the calling test; the rectangle would be all zeros without a
    // menu.
    ASSERT_TRUE(real_menu.menu_seen) << "no menu window appeared";
    RECT r{};
    GetWindowRect(box, &r);
    EXPECT_EQ(real_menu.menu_rect.left, r.left);
    EXPECT_EQ(real_menu.menu_rect.top, r.bottom);
}

TEST_F(BindingEditor, ShiftF10PlacesTheRealMenuAtTheBoxsBottomLeft) {
    value = L"Q";
    AskForTheRealMenu(owner.hwnd(), target, host, [this] {
        // What the box's default window procedure does with Shift+F10.
        SendMessageW(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), static_cast<LPARAM>(-1));
    });
    ASSERT_TRUE(real_menu.asked);
    ExpectTheMenuUnderTheBox(box);
    EXPECT_EQ(value, L"Q") << "a dismissed menu changes nothing";
    EXPECT_TRUE(status.empty());
}

// Shift+F10 itself: the box's default handling of the key turns it into WM_CONTEXTMENU with -1,
// which its parent turns into the menu under the box.
TEST_F(BindingEditor, ShiftF10PressedOnTheBoxOpensTheMenuAtItsBottomLeft) {
    value = L"Q";
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE shifted[256];
    std::copy(std::begin(keys), std::end(keys), std::begin(shifted));
    // The high bit marks a key as held down.
    shifted[VK_SHIFT] = 0x80;
    SetKeyboardState(shifted);
    SetFocus(box);
    // F10 comes as a system key; Shift is read from the thread's key state, as GetKeyState does.
    AskForTheRealMenu(owner.hwnd(), target, host, [this] { SendMessageW(box, WM_SYSKEYDOWN, VK_F10, 0); });
    // Put back before the assertions, because a failing ASSERT returns at once and would leave
    // Shift held for later tests on this thread.
    SetKeyboardState(keys);
    ASSERT_TRUE(real_menu.asked) << "Shift+F10 asked for no menu";
    // Cut to 32 bits so that both forms of -1 compare equal.
    EXPECT_EQ(static_cast<DWORD>(real_menu.position), 0xFFFFFFFFu) << "asked from the keyboard";
    ExpectTheMenuUnderTheBox(box);
}

}  // namespace
