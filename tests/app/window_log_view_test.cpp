// The Setup page's log view (control 115) in the real window: its text as an Edit gave it,
// following the end, selecting and copying, and its bound.

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/log_view.h"
#include "app/window_state.h"
#include "window_fixture.h"

namespace {

// The head is 13 characters long and dots fill it up to `width`; CR LF comes on top, so the
// default line has 42 characters. The number always starts at offset 5 with seven digits, which
// the bound test relies on to read it back.
std::wstring NumberedLine(int i, std::size_t width = 40) {
    wchar_t head[32];
    std::swprintf(head, 32, L"line %07d ", i);
    std::wstring line = head;
    // A width below the head's length is raised to it, so that resize never cuts off the number.
    line.resize(std::max(line.size(), width), L'.');
    return line + L"\r\n";
}

// Both ends are included: Lines(2, 4) is three lines. The result ends in CR LF, which the view
// counts as one more, empty line.
std::wstring Lines(int from, int to, std::size_t width = 40) {
    std::wstring text;
    for (int i = from; i <= to; ++i)
        text += NumberedLine(i, width);
    return text;
}

// The two marker texts keep a clipboard without text apart from one that could not be opened, so a
// failed comparison shows which it was.
std::wstring Clipboard(HWND owner) {
    std::wstring text = L"<nothing>";
    if (!OpenClipboard(owner))
        return L"<not opened>";
    // The handle stays the clipboard's property: it is locked, copied and unlocked, but not freed,
    // and all of that happens before the clipboard is closed.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Called before a copy is tested, so that text left by an earlier test cannot satisfy the
// comparison.
void EmptyTheClipboard(HWND owner) {
    if (OpenClipboard(owner)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// Holds a key down in this thread's keyboard state, as GetKeyState sees it.
class HeldKey {
public:
    // The high bit of a key's byte means that it is down. The destructor clears the byte, so the
    // key counts as held exactly as long as the object lives.
    explicit HeldKey(BYTE key) : key_(key) { Set(0x80); }
    ~HeldKey() { Set(0); }
    // A copy would release the key in its own destructor while the original still stands for a
    // held key.
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    void Set(BYTE state) {
        // SetKeyboardState replaces all 256 entries, so the present table is read first and only
        // one byte is changed.
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[key_] = state;
        SetKeyboardState(keys);
    }
    BYTE key_;
};

// Opens a real launcher window for each test and works on its log view. Tests read the view's
// condition through Place(), which takes a new snapshot on each call, so a stored LogViewPlace
// goes stale after the next message.
class WindowLogView : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            window_.Open(folder_.Write(L"launcher.ini", "[game]\ntitle=Log\nexe=game.exe\n[setup]\n")))
            << window_.error();
        view_ = window_.Child(115);
        ASSERT_NE(view_, nullptr);
        // Empties the view, so that every test counts its lines from a known start. A fatal
        // failure earlier in SetUp keeps the test body from running.
        SetWindowTextW(view_, L"");
    }
    LogViewPlace Place() const { return LogViewPlaceOf(view_); }
    // Appends and waits for the view's own timer to catch up.
    void Append(const std::wstring& text) {
        // The text grows at once, but the lines shown follow on a timer. The wait lets tests check
        // scrolling afterwards; a test that wants the state in between calls AppendToLogView
        // itself.
        AppendToLogView(view_, text);
        const std::size_t lines = Place().lines;
        ASSERT_TRUE(window_.PumpUntil([&] { return Place().shown_lines == lines; }));
    }
    std::wstring LineShown(std::size_t line) const {
        const std::wstring text = TextOf(view_);
        std::size_t at = 0;
        for (std::size_t i = 0; i < line && at != std::wstring::npos; ++i)
            at = text.find(L'\n', at) + 1;
        // For a last line without CR the search returns npos, and the huge length then makes
        // substr take the rest of the text.
        return text.substr(at, text.find(L'\r', at) - at);
    }
    void Click(UINT message, int line_on_screen, WPARAM keys = 0) {
        // Aims at the middle of the row. Rows count from the top of the view, so they equal line
        // indices only while first_visible is 0.
        const int y = line_on_screen * Place().line_height + Place().line_height / 2;
        SendMessageW(view_, message, keys, MAKELPARAM(10, y));
    }

    // Declared before window_, so the folder is destroyed after the window.
    IniTempFolder folder_;
    TestWindow window_;
    HWND view_ = nullptr;
};

}  // namespace

TEST_F(WindowLogView, IsItsOwnClassWithTheEditsPlaceAndNoWrapping) {
    wchar_t name[64] = {};
    GetClassNameW(view_, name, 64);
    EXPECT_STREQ(name, kLogViewClass);
    EXPECT_EQ(GetParent(view_), window_.hwnd()) << "a direct child of the main window";
    EXPECT_EQ(GetDlgCtrlID(view_), 115);
    const std::wstring wide = std::wstring(2000, L'w') + L"\r\n";
    Append(wide);
    EXPECT_EQ(Place().lines, 2u) << "one long line and the empty one after it: nothing wrapped";
    EXPECT_GT(Place().horizontal_extent, window_.Rect(view_).right - window_.Rect(view_).left);
    SCROLLINFO horizontal{};
    horizontal.cbSize = sizeof(horizontal);
    horizontal.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(view_, SB_HORZ, &horizontal));
    // The range is larger than one page, which is the condition for a scroll bar to have something
    // to scroll.
    EXPECT_GT(horizontal.nMax, static_cast<int>(horizontal.nPage)) << "a line wider than the view scrolls";
}

TEST_F(WindowLogView, TextIsTheWholeKeptTextAsAppendedAndAnEmptyTextClears) {
    const std::wstring pieces[] = {L"first\r\n", L"\tsecond with a tab\r\nthird\r\n", L"\r\n",
                                   L"caf\u00E9 \u2014 end\r\n"};
    std::wstring expected;
    for (const std::wstring& piece : pieces) {
        // Uses AppendToLogView and not Append, because Append would wait until the screen has
        // caught up.
        AppendToLogView(view_, piece);
        expected += piece;
    }
    // Read before the screen caught up: the text is the store's.
    EXPECT_EQ(SendMessageW(view_, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(expected.size()));
    EXPECT_EQ(TextOf(view_), expected);
    wchar_t small[8];
    // A buffer of 8 holds 7 characters and the terminator, which is exactly "first" with its CR
    // LF. The return value leaves the terminator out.
    EXPECT_EQ(SendMessageW(view_, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(small)), 7);
    EXPECT_STREQ(small, L"first\r\n");
    std::wstring from_another_thread;
    // A message from another thread is answered only while the window's thread handles messages.
    // The main thread therefore pumps first and joins afterwards; joining at once would leave both
    // waiting until the timeout.
    std::thread reader([this, &from_another_thread] {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(view_, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 20000, &length))
            return;
        // The length leaves out the terminator, but WM_GETTEXT needs room for it.
        std::wstring text(length + 1, L'\0');
        DWORD_PTR got = 0;
        if (SendMessageTimeoutW(view_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                                SMTO_NORMAL, 20000, &got))
            from_another_thread = text.substr(0, got);
    });
    ASSERT_TRUE(window_.PumpUntil([&] { return !from_another_thread.empty(); }));
    reader.join();
    EXPECT_EQ(from_another_thread, expected);

    SetWindowTextW(view_, L"");
    EXPECT_EQ(GetWindowTextLengthW(view_), 0);
    // An empty text still counts as one line, just as the empty piece after a final CR LF does.
    EXPECT_EQ(Place().lines, 1u);
    SetWindowTextW(view_, L"set\r\nagain");
    EXPECT_EQ(TextOf(view_), L"set\r\nagain");
    EXPECT_EQ(Place().lines, 2u);
}

namespace {

// One way for a user to leave the end of the log. The test runs the same steps for each entry, and
// `how` names the failing one.
struct ScrollUp {
    const char* how;
    std::function<void(HWND)> act;
};

const ScrollUp kScrollsUp[] = {
    {"the wheel", [](HWND view) { SendMessageW(view, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA * 4), 0); }},
    {"the scroll bar", [](HWND view) { SendMessageW(view, WM_VSCROLL, SB_PAGEUP, 0); }},
    {"Page Up", [](HWND view) { SendMessageW(view, WM_KEYDOWN, VK_PRIOR, 0); }},
    {"Up",
     [](HWND view) {
         for (int i = 0; i < 30; ++i)
             SendMessageW(view, WM_KEYDOWN, VK_UP, 0);
     }},
    {"Ctrl+Home",
     [](HWND view) {
         // WM_KEYDOWN does not carry the Ctrl key, so it has to be held in the keyboard state. The
         // message is handled before SendMessageW returns, while the object is still alive.
         HeldKey control(VK_CONTROL);
         SendMessageW(view, WM_KEYDOWN, VK_HOME, 0);
     }},
};

}  // namespace

TEST_F(WindowLogView, FollowsTheEndOnlyWhileScrolledToTheEndAndCtrlEndFollowsAgain) {
    for (const ScrollUp& scroll : kScrollsUp) {
        SCOPED_TRACE(scroll.how);
        // Starts each round with an empty view, so that the counts do not depend on the round
        // before.
        SetWindowTextW(view_, L"");
        Append(Lines(1, 300));
        LogViewPlace place = Place();
        ASSERT_GT(place.page, 2u);
        EXPECT_TRUE(place.following);
        // With 300 lines appended, `lines` is 301 because of the empty one at the end. First
        // visible plus page equals that count exactly when the last line is in view.
        EXPECT_EQ(place.first_visible + place.page, place.lines) << "the last line shows";
        Append(Lines(301, 600));
        place = Place();
        EXPECT_TRUE(place.following);
        EXPECT_EQ(place.first_visible + place.page, place.lines) << "new lines keep the last line in view";

        scroll.act(view_);
        place = Place();
        EXPECT_FALSE(place.following);
        ASSERT_LT(place.first_visible + place.page, place.lines);
        // Index and text are both kept: the index shows that the view did not scroll, the text
        // that the same content is still at that place.
        const std::size_t first = place.first_visible;
        const std::wstring first_text = LineShown(first);
        Append(Lines(601, 900));
        EXPECT_EQ(Place().first_visible, first) << "the first line on screen stays where it is";
        EXPECT_EQ(LineShown(Place().first_visible), first_text);
        EXPECT_FALSE(Place().following);

        {
            HeldKey control(VK_CONTROL);
            SendMessageW(view_, WM_KEYDOWN, VK_END, 0);
        }
        place = Place();
        EXPECT_TRUE(place.following);
        EXPECT_EQ(place.first_visible + place.page, place.lines);
        Append(Lines(901, 1000));
        place = Place();
        EXPECT_EQ(place.first_visible + place.page, place.lines) << "following again";
        // The last index, lines - 1, is the empty line after the final CR LF, so the newest text
        // is at lines - 2: index 999 of 1001. The substr removes CR LF, which LineShown does not
        // return.
        EXPECT_EQ(LineShown(place.lines - 2), NumberedLine(1000).substr(0, NumberedLine(1000).size() - 2));
    }
}

TEST_F(WindowLogView, CtrlAThenCtrlCPutsTheWholeTextOnTheClipboard) {
    // The last line has no CR LF, so the comparison also fails if copying adds one.
    const std::wstring text = Lines(1, 2000) + L"last without an end";
    Append(text);
    EmptyTheClipboard(window_.hwnd());
    // A Ctrl+letter arrives as a WM_CHAR with a control code, 1 for A and 3 for C, so Ctrl need
    // not be held here.
    SendMessageW(view_, WM_CHAR, 1, 0);  // Ctrl+A
    SendMessageW(view_, WM_CHAR, 3, 0);  // Ctrl+C
    EXPECT_EQ(Clipboard(window_.hwnd()), text);
    EXPECT_EQ(Clipboard(window_.hwnd()), TextOf(view_));
}

TEST_F(WindowLogView, AMouseDragOverTwoLinesCopiesThoseLines) {
    Append(Lines(1, 200));
    // Appending leaves the view at its end. At the top, screen row 2 is line index 2, which holds
    // number 3 because numbering starts at 1.
    SendMessageW(view_, WM_VSCROLL, SB_TOP, 0);
    ASSERT_EQ(Place().first_visible, 0u);
    EmptyTheClipboard(window_.hwnd());
    Click(WM_LBUTTONDOWN, 2, MK_LBUTTON);
    Click(WM_MOUSEMOVE, 3, MK_LBUTTON);
    Click(WM_LBUTTONUP, 3);
    EXPECT_EQ(Place().selection_first, 2u);
    EXPECT_EQ(Place().selection_last, 3u);
    SendMessageW(view_, WM_COPY, 0, 0);
    // Whole lines are copied with their CR LF, although the drag starts and ends at the same x
    // inside the text.
    EXPECT_EQ(Clipboard(window_.hwnd()), NumberedLine(3) + NumberedLine(4));

    // Dragging upwards, and Shift with a click, select the same way.
    Click(WM_LBUTTONDOWN, 5, MK_LBUTTON);
    Click(WM_MOUSEMOVE, 4, MK_LBUTTON);
    Click(WM_LBUTTONUP, 4);
    SendMessageW(view_, WM_CHAR, 3, 0);
    EXPECT_EQ(Clipboard(window_.hwnd()), NumberedLine(5) + NumberedLine(6));
    // The plain click sets the fixed end at row 1 and the Shift click moves the other end to row
    // 3, which gives numbers 2 to 4.
    Click(WM_LBUTTONDOWN, 1, MK_LBUTTON);
    Click(WM_LBUTTONUP, 1);
    Click(WM_LBUTTONDOWN, 3, MK_LBUTTON | MK_SHIFT);
    Click(WM_LBUTTONUP, 3);
    SendMessageW(view_, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(window_.hwnd()), Lines(2, 4));
    {
        // Mouse messages carry Shift in their key flags, but a key message does not, hence the
        // held key.
        HeldKey shift(VK_SHIFT);
        SendMessageW(view_, WM_KEYDOWN, VK_DOWN, 0);
    }
    SendMessageW(view_, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(window_.hwnd()), Lines(2, 5)) << "Shift+Down takes one more line";
}

namespace {

// A line width and piece size that decide where the middle of the text falls. In the first case a
// piece is 1000 * 80 = 80000 characters, so half of any number of pieces is a multiple of 80 and
// thus a line start.
struct BoundCase {
    const char* name;
    std::size_t width;  // characters of each line before its CR LF
    int per_piece;
};

// 1000 lines of 78 + CR LF a piece put a line start exactly at the middle; 999 of 75 do not.
const BoundCase kBoundCases[] = {{"a line starts at the middle", 78, 1000},
                                 {"no line starts at the middle", 75, 999}};

}  // namespace

TEST_F(WindowLogView, PastTheBoundTheOlderHalfGoesFromALineStart) {
    for (const BoundCase& c : kBoundCases) {
        SCOPED_TRACE(c.name);
        SetWindowTextW(view_, L"");
        const int per_piece = c.per_piece;
        int written = 0;
        std::size_t total = 0;
        // Stops with the first piece that takes the text past the bound. The full length is still
        // expected then: the cut comes with the next append, the single line below.
        while (total <= kLogViewBound) {
            const std::wstring piece = Lines(written + 1, written + per_piece, c.width);
            AppendToLogView(view_, piece);
            total += piece.size();
            written += per_piece;
        }
        ASSERT_EQ(static_cast<std::size_t>(GetWindowTextLengthW(view_)), total) << "nothing dropped yet";
        AppendToLogView(view_, NumberedLine(written + 1, c.width));
        ++written;
        const std::wstring text = TextOf(view_);
        // The cut may move by at most one line to find a line start, so what is left lies within
        // one line of half the text.
        EXPECT_LE(text.size(), total / 2 + NumberedLine(written, c.width).size());
        EXPECT_GE(text.size(), total / 2 - NumberedLine(written, c.width).size());
        // The text starts with a whole line and runs, line by line, to the newest one.
        const int first = _wtoi(text.substr(5, 7).c_str());
        // The seven digits at offset 5 give the number of the oldest kept line; anything above 1
        // shows that lines were dropped.
        ASSERT_GT(first, 1);
        EXPECT_EQ(text, Lines(first, written, c.width));
        EXPECT_EQ(text.substr(0, 5), L"line ");
        window_.PumpUntil([&] { return Place().shown_lines == Place().lines; });
        // Lines first to written are written - first + 1, and the empty one after the last CR LF
        // makes it + 2.
        EXPECT_EQ(Place().lines, static_cast<std::size_t>(written - first + 2));
    }
}

TEST_F(WindowLogView, ScreenReadersGetANamedReadOnlyTextWithTheLinesOnScreen) {
    Append(Lines(1, 500));
    // At the top the visible lines are numbers 1 to page, which makes the expected value easy to
    // build.
    SendMessageW(view_, WM_VSCROLL, SB_TOP, 0);
    IAccessible* object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(view_, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&object)),
              S_OK);
    ASSERT_NE(object, nullptr);
    // CHILDID_SELF asks about the object itself and not about one of its children.
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    ASSERT_EQ(object->get_accName(self, &name), S_OK);
    EXPECT_STREQ(name, L"Setup log");
    // The strings that IAccessible returns belong to the caller, so each is freed after its check,
    // and the object is released at the end.
    SysFreeString(name);
    VARIANT role{};
    ASSERT_EQ(object->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
    VARIANT state{};
    ASSERT_EQ(object->get_accState(self, &state), S_OK);
    EXPECT_NE(state.lVal & STATE_SYSTEM_READONLY, 0);
    BSTR value = nullptr;
    ASSERT_EQ(object->get_accValue(self, &value), S_OK);
    // The value holds only the lines on screen, each with its CR LF, not the whole text of 500
    // lines.
    EXPECT_EQ(std::wstring(value), Lines(1, static_cast<int>(Place().page)));
    SysFreeString(value);
    object->Release();
}

TEST_F(WindowLogView, ADpiChangeKeepsTheLinesAndTheEndInViewWithTheNewFont) {
    Append(Lines(1, 3000));
    const std::wstring text = TextOf(view_);
    const LogViewPlace before = Place();
    ASSERT_TRUE(before.following);
    RECT r{};
    GetWindowRect(window_.hwnd(), &r);
    // Half as large again in both directions, matching the step from 96 to 144 DPI.
    RECT suggested{r.left, r.top, r.left + (r.right - r.left) * 3 / 2, r.top + (r.bottom - r.top) * 3 / 2};
    SendMessageW(window_.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    // Read without pumping, as the change is complete when SendMessageW returns.
    const LogViewPlace after = Place();
    EXPECT_GT(after.line_height, before.line_height) << "the window's new font";
    EXPECT_EQ(TextOf(view_), text);
    EXPECT_TRUE(after.following);
    EXPECT_EQ(after.first_visible + after.page, after.lines) << "the last line still shows";
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(view_, WM_GETFONT, 0, 0)),
              window_.state().normal_font.Get());
}

namespace {

// Picks an item of the context menu the view opens, by its mnemonic, from inside the menu's
// own loop (a thread timer: the menu's loop dispatches it).
struct MenuPick {
    wchar_t key = 0;
    int ticks = 0;
    bool seen = false;
} g_pick;

// Runs every 20 ms, so the limit of 200 ticks ends the menu after about four seconds. A timer
// callback gets no pointer of its own, which is why the key and the results are in g_pick.
void CALLBACK PickFromMenu(HWND, UINT, UINT_PTR, DWORD) {
    if (++g_pick.ticks > 200) {
        EndMenu();  // bounded: the test fails below instead of waiting for ever
        return;
    }
    // "#32768" is the window class of system menus. `seen` makes sure that the key is sent only
    // once per menu.
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu || !IsWindowVisible(menu) || g_pick.seen)
        return;
    g_pick.seen = true;
    // Posted and not sent, so the menu's loop handles the key after this callback has returned.
    PostMessageW(menu, WM_CHAR, g_pick.key, 0);
}

void PickFromContextMenu(HWND view, wchar_t key) {
    // Resets the tick count and `seen` as well, so that a second call does not take over the first
    // one's result.
    g_pick = MenuPick{key};
    // A timer without a window gets its id from the system, and KillTimer needs that returned id.
    // It must be running before the menu opens, because nothing else here would choose an item.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, PickFromMenu);
    // Coordinates of -1, -1 mean that the menu was asked for with the keyboard and not at a mouse
    // position.
    SendMessageW(view, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view), MAKELPARAM(-1, -1));
    KillTimer(nullptr, timer);
}

}  // namespace

TEST_F(WindowLogView, TheContextMenuSelectsAllAndCopies) {
    const std::wstring text = Lines(1, 50);
    Append(text);
    EmptyTheClipboard(window_.hwnd());
    PickFromContextMenu(view_, L'a');  // Select all
    ASSERT_TRUE(g_pick.seen) << "the menu showed";
    EXPECT_TRUE(Place().selected);
    EXPECT_EQ(Place().selection_first, 0u);
    // Fifty lines give a count of 51, so selecting all reaches index 50, the empty last line.
    EXPECT_EQ(Place().selection_last, Place().lines - 1);
    PickFromContextMenu(view_, L'c');  // Copy
    ASSERT_TRUE(g_pick.seen);
    EXPECT_EQ(Clipboard(window_.hwnd()), text);
}
