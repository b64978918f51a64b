// The launcher with a gamepad alone: the first controller (read through the XInput reader seam)
// moves the focus, changes values and pages, presses Play and Save, answers message boxes,
// opens and closes the binding menu and a choice's list; it repeats a held direction on the
// window's test clock; it does nothing while the game runs, while another program is in front,
// while the key capture dialog waits or while the window is disabled by something else.

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/log_view.h"
#include "app/pad_control.h"
#include "base/files.h"
#include "input/pad_layout.h"
#include "input/pad_navigation.h"
#include "input/pad_widget.h"
#include "input/xinput_win.h"
#include "support/demo_disc.h"
#include "support/save_fixture.h"
#include "support/test_paths.h"
#include "window_fixture.h"

namespace {

// The first controller, scripted: slot 0 answers with the queued button states, one a read,
// then at rest. Queued from any thread (a message box's or a menu's loop reads them on the
// window's timer while the test thread waits in it).
class ScriptedPad {
public:
    ScriptedPad() {
        SetGamepadReader([this](unsigned slot, GamepadReading& r) { return Read(slot, r); });
    }
    ~ScriptedPad() { SetGamepadReader(nullptr); }
    ScriptedPad(const ScriptedPad&) = delete;
    ScriptedPad& operator=(const ScriptedPad&) = delete;

    // Pressed for one read, then let go.
    void Tap(std::uint16_t buttons) {
        Queue(buttons);
        Queue(0);
    }
    void Queue(std::uint16_t buttons) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(buttons);
    }
    bool Taken() {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.empty();
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
    }
    int reads() const { return reads_; }
    // Reads of each slot, connected or not.
    int slot_reads(unsigned slot) const { return slot_reads_[slot]; }
    std::atomic<bool> connected{true};

private:
    bool Read(unsigned slot, GamepadReading& r) {
        if (slot < 4)
            ++slot_reads_[slot];
        if (slot != 0 || !connected)
            return false;
        ++reads_;
        std::lock_guard<std::mutex> lock(mutex_);
        r = GamepadReading{};
        if (!queue_.empty()) {
            r.buttons = queue_.front();
            queue_.pop_front();
        }
        return true;
    }
    std::mutex mutex_;
    std::deque<std::uint16_t> queue_;
    std::atomic<int> reads_{0};
    std::atomic<int> slot_reads_[4] = {};
};

// A visible window of this thread that the main window owns (a message box, the capture
// dialog), as the system would put it in front; else the main window.
struct OwnedSearch {
    HWND main;
    HWND found;
};

BOOL CALLBACK FindOwned(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<OwnedSearch*>(param);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search->main && lstrcmpW(name, L"#32768")) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FrontOf(HWND main) {
    OwnedSearch search{main, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindOwned, reinterpret_cast<LPARAM>(&search));
    return search.found ? search.found : main;
}

// Waits, on a helper thread, for a top-level window of this process of `window_class` (and
// caption) to show; false after ten seconds.
bool WaitForWindow(const wchar_t* window_class, const wchar_t* caption = nullptr) {
    for (int i = 0; i < 500; ++i) {
        HWND found = FindWindowW(window_class, caption);
        DWORD process = 0;
        if (found)
            GetWindowThreadProcessId(found, &process);
        if (found && process == GetCurrentProcessId() && IsWindowVisible(found))
            return true;
        Sleep(20);  // another thread's window: nothing to wait on
    }
    return false;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 128 ? static_cast<char>(c) : '?';
    return narrow;
}

// Counts the window's requests to show focus rectangles (WM_CHANGEUISTATE clearing
// UISF_HIDEFOCUS) while it lives. Wine keeps no UI state (WM_QUERYUISTATE answers 0 whatever
// was asked), so the request is what can be seen here.
class UiStateAsks {
public:
    explicit UiStateAsks(HWND window) : window_(window) {
        count_ = 0;
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    ~UiStateAsks() { SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_)); }
    int show_focus() const { return count_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_CHANGEUISTATE && LOWORD(wparam) == UIS_CLEAR && (HIWORD(wparam) & UISF_HIDEFOCUS))
            ++count_;
        return CallWindowProcW(previous_, window, message, wparam, lparam);
    }
    HWND window_;
    static inline WNDPROC previous_ = nullptr;
    static inline int count_ = 0;
};

// Binding ids are 5000 + index, setting ids 1000 + index.
const std::string kSettings =
    "[game]\ntitle=Pad Nav\nexe=game.exe\nbackground=none\n"
    "[setting.fullscreen]\ngroup=Display\nlabel=Full screen\ntype=bool\ndefault=1\narg=--fullscreen\n"  // 1000
    "[setting.size]\ngroup=Display\nlabel=Size\ntype=choice\n"
    "choices=s:Small|m:Medium|l:Large\ndefault=m\nenv=SIZE\n"                                      // 1001
    "[setting.scale]\ngroup=Display\nlabel=Scale\ntype=int\nmin=1\nmax=4\ndefault=2\nenv=SCALE\n"  // 1002
    "[setting.name]\ngroup=Display\nlabel=Name\ntype=text\ndefault=abc\nenv=NAME\n"                // 1003
    "[setting.jump]\ngroup=Controls\nlabel=Jump\ntype=key\ndefault=Space\nenv=JUMP\n";             // 5004

class WindowGamepad : public testing::Test {
protected:
    void Open(const std::string& manifest, const std::wstring& folder_file = L"launcher.ini") {
        ASSERT_TRUE(window_.Open(folder_.Write(folder_file, manifest))) << window_.error();
        MainWindow& w = window_.state();
        const HWND main = window_.hwnd();
        w.pad_foreground = [this, main] {
            ++ticks_;
            return other_front_ ? other_front_ : FrontOf(main);
        };
        w.pad_clock = [this] { return clock_; };
        Tick();  // the controller seen at rest: its presses act from here on
    }
    void TearDown() override { window_.Close(); }
    MainWindow& w() { return window_.state(); }
    void Tick() {
        OnPadTimer(w());
        clock_ += 33;
    }
    // A press and its release, each read on its own tick.
    void Tap(std::uint16_t buttons) {
        pad_.Tap(buttons);
        Tick();
        Tick();
    }
    int FocusId() const { return GetDlgCtrlID(GetFocus()); }
    // The values shown become the settings' values, as before Play or Save.
    void ReadBack() {
        SendMessageW(window_.hwnd(), WM_APP_PAGE_EVENT, static_cast<WPARAM>(PageEvent::ShownValuesWanted), 0);
    }
    LRESULT Selection(int id) { return SendMessageW(window_.Child(id), CB_GETCURSEL, 0, 0); }

    ScriptedPad pad_;
    IniTempFolder folder_;
    TestWindow window_;
    std::uint64_t clock_ = 100000;
    HWND other_front_ = nullptr;
    std::atomic<int> ticks_{0};
};

TEST_F(WindowGamepad, UpAndDownGoRoundTheControlsAsTabAndShiftTab) {
    Open(kSettings);
    SetFocus(window_.Child(1000));
    struct Step {
        std::uint16_t press;
        int focus;
    };
    const Step steps[] = {
        {kPadDown, 1001}, {kPadDown, 1002}, {kPadDown, 1003}, {kPadUp, 1002}, {kPadUp, 1001}, {kPadUp, 1000},
    };
    for (const Step& step : steps) {
        Tap(step.press);
        EXPECT_EQ(FocusId(), step.focus) << "after " << step.press;
    }
    // The same as the keyboard's Tab: the next tab stop after the last one of the page.
    SetFocus(window_.Child(1003));
    const HWND after = GetNextDlgTabItem(window_.hwnd(), window_.Child(1003), FALSE);
    Tap(kPadDown);
    EXPECT_EQ(GetFocus(), after);
    // A number's box gets all of its text selected, as Tab leaves it.
    SetFocus(window_.Child(1001));
    Tap(kPadDown);
    DWORD start = 1, end = 0;
    SendMessageW(window_.Child(1002), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 1u);
}

TEST_F(WindowGamepad, LeftAndRightChangeTheFocusedControlsValue) {
    Open(kSettings);
    struct Case {
        const char* what;
        int control;
        std::vector<std::uint16_t> presses;
        std::wstring text;   // of a box (empty: not checked)
        LRESULT selection;   // of a choice (-2: not checked)
        std::wstring value;  // the setting's value afterwards
        int setting;
    };
    const Case cases[] = {
        {"choice: next", 1001, {kPadRight}, L"", 2, L"l", 1},
        {"choice: next at the end stays", 1001, {kPadRight, kPadRight}, L"", 2, L"l", 1},
        {"choice: previous", 1001, {kPadLeft}, L"", 0, L"s", 1},
        {"number: up", 1002, {kPadRight}, L"3", -2, L"", 2},
        {"number: up to its maximum only",
         1002,
         {kPadRight, kPadRight, kPadRight, kPadRight},
         L"4",
         -2,
         L"",
         2},
        {"number: down to its minimum only", 1002, {kPadLeft, kPadLeft, kPadLeft}, L"1", -2, L"", 2},
        {"text: the caret moves, the text stays", 1003, {kPadLeft, kPadRight}, L"abc", -2, L"abc", 3},
        {"check box: nothing", 1000, {kPadLeft, kPadRight}, L"", -2, L"true", 0},
    };
    for (const Case& c : cases) {
        window_.Command(102);  // Reset to defaults
        HWND control = window_.Child(c.control);
        SetFocus(control);
        for (std::uint16_t press : c.presses)
            Tap(press);
        EXPECT_EQ(GetFocus(), control) << c.what;
        if (!c.text.empty()) {
            EXPECT_EQ(TextOf(control), c.text) << c.what;
        }
        if (c.selection != -2) {
            EXPECT_EQ(Selection(c.control), c.selection) << c.what;
        }
        ReadBack();
        if (!c.value.empty()) {
            EXPECT_EQ(window_.manifest().settings[static_cast<std::size_t>(c.setting)].value, c.value)
                << c.what;
        }
    }
    // The caret of the text box: one left from the end, then back.
    HWND text = window_.Child(1003);
    SetFocus(text);
    SendMessageW(text, EM_SETSEL, 3, 3);
    Tap(kPadLeft);
    DWORD start = 0, end = 0;
    SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 2u);
    // The launch preview follows a number changed with the pad.
    SetFocus(window_.Child(1002));
    Tap(kPadRight);
    Tap(kPadRightShoulder);
    Tap(kPadRightShoulder);  // the Launcher page, where the preview is written
    ASSERT_EQ(w().current_page, w().launcher_page);
    EXPECT_NE(TextOf(window_.Child(109)).find(L"SCALE=3"), std::wstring::npos) << TextOf(window_.Child(109));
}

TEST_F(WindowGamepad, LeftAndRightMoveThroughTheSetupLogsLines) {
    Open("[game]\ntitle=Pad Log\nexe=game.exe\nbackground=none\n[setup]\n");
    HWND log = window_.Child(115);
    SetWindowTextW(log, L"one\r\ntwo\r\nthree\r\n");
    SetFocus(log);
    Tap(kPadRight);
    Tap(kPadRight);
    EXPECT_EQ(GetFocus(), log);
    EXPECT_EQ(LogViewPlaceOf(log).caret, 2u) << "two lines on from the first";
    Tap(kPadLeft);
    EXPECT_EQ(LogViewPlaceOf(log).caret, 1u);
    EXPECT_EQ(TextOf(log), L"one\r\ntwo\r\nthree\r\n") << "the log is only read";
}

TEST_F(WindowGamepad, ShouldersTurnThePagesAndTheListFollows) {
    Open(kSettings);
    ASSERT_EQ(w().page_count, 3);  // Display, Controls, Launcher
    SetFocus(window_.Child(1001));
    struct Step {
        std::uint16_t press;
        int page;
        int focus;  // the list's id once a page has turned
    };
    const Step steps[] = {{kPadLeftShoulder, 0, 1001},           {kPadRightShoulder, 1, kIdNavigation},
                          {kPadRightShoulder, 2, kIdNavigation}, {kPadRightShoulder, 2, kIdNavigation},
                          {kPadLeftShoulder, 1, kIdNavigation},  {kPadLeftShoulder, 0, kIdNavigation},
                          {kPadLeftShoulder, 0, kIdNavigation}};
    for (const Step& step : steps) {
        Tap(step.press);
        EXPECT_EQ(w().current_page, step.page) << "after " << step.press;
        EXPECT_EQ(SendMessageW(w().navigation, LB_GETCURSEL, 0, 0), step.page);
        EXPECT_EQ(FocusId(), step.focus) << "the list shows where the player is";
        EXPECT_TRUE(IsWindowVisible(window_.Child(step.page == 0 ? 1000 : step.page == 1 ? 5004 : 105)));
    }
    // In the list, left and right are its arrow keys: the page before or after; A goes into it.
    Tap(kPadRight);
    EXPECT_EQ(w().current_page, 1);
    Tap(kPadLeft);
    EXPECT_EQ(w().current_page, 0);
    Tap(kPadA);
    EXPECT_EQ(FocusId(), 1000);
}

TEST_F(WindowGamepad, APressesTogglesAndBGoesBackToTheList) {
    Open(kSettings);
    HWND check = window_.Child(1000);
    SetFocus(check);
    ASSERT_TRUE(IsChecked(check));
    Tap(kPadA);
    EXPECT_FALSE(IsChecked(check));
    ReadBack();
    EXPECT_EQ(window_.manifest().settings[0].value, L"false");
    Tap(kPadA);
    EXPECT_TRUE(IsChecked(check));
    // A on a bar button presses it: Reset to defaults.
    SetFocus(window_.Child(1002));
    Tap(kPadRight);
    EXPECT_EQ(TextOf(window_.Child(1002)), L"3");
    SetFocus(window_.Child(102));
    Tap(kPadA);
    EXPECT_EQ(TextOf(window_.Child(1002)), L"2");
    EXPECT_EQ(window_.Status(), L"Defaults restored (not saved yet)");
    // B: back to the page list, never Quit (which Esc is in this window).
    SetFocus(check);
    Tap(kPadB);
    EXPECT_EQ(GetFocus(), w().navigation);
    Tap(kPadB);
    EXPECT_EQ(GetFocus(), w().navigation);
    EXPECT_TRUE(window_.alive());
}

TEST_F(WindowGamepad, BackSavesAndStartPlays) {
    ASSERT_TRUE(CopyFileW(BuiltProgram(L"demo-game.exe").c_str(), folder_.PathOf(L"game.exe").c_str(), FALSE))
        << "demo-game.exe is built with the project (target demo-game)";
    Open(kSettings);
    SetFocus(window_.Child(1000));
    Tap(kPadA);  // Full screen off
    Tap(kPadBack);
    EXPECT_EQ(window_.Status(), L"Saved to " + folder_.PathOf(L"launcher.user.ini"));
    EXPECT_EQ(StoredValue(folder_.PathOf(L"launcher.user.ini"), L"settings", L"fullscreen"), L"false");
    Tap(kPadStart);
    EXPECT_EQ(window_.Status().rfind(L"Running (pid ", 0), 0u) << Narrow(window_.Status());
    ASSERT_TRUE(window_.PumpUntil([&] { return window_.Status().rfind(L"Game exited", 0) == 0; }));
}

TEST_F(WindowGamepad, StartDoesNothingWhilePlayIsDisabled) {
    Open(kSettings);
    EnableWindow(w().play, FALSE);
    MessageBoxAnswerer answer(L"Pad Nav", IDOK);  // the missing game's box, had Play been pressed
    Tap(kPadStart);
    EXPECT_EQ(answer.text(), L"<no message box>");
    EXPECT_EQ(window_.Status().find(L"Running"), std::wstring::npos);
}

TEST_F(WindowGamepad, AChoicesListOpensMovesAndPicks) {
    Open(kSettings);
    HWND choice = window_.Child(1001);
    struct Case {
        const char* what;
        std::vector<std::uint16_t> presses;
        bool open;
        LRESULT selection;
        std::wstring value;  // once closed
    };
    const Case cases[] = {
        {"A opens it", {kPadA}, true, 1, L"m"},
        {"B closes it", {kPadA, kPadB}, false, 1, L"m"},
        {"down moves in it, A picks", {kPadA, kPadDown, kPadA}, false, 2, L"l"},
        {"right moves too, up comes back", {kPadA, kPadRight, kPadUp, kPadUp, kPadA}, false, 0, L"s"},
        {"while it is open the shoulders wait", {kPadA, kPadRightShoulder}, true, 1, L"m"},
    };
    for (const Case& c : cases) {
        window_.Command(102);  // Reset to defaults: Medium
        SetFocus(choice);
        for (std::uint16_t press : c.presses)
            Tap(press);
        EXPECT_EQ(SendMessageW(choice, CB_GETDROPPEDSTATE, 0, 0) != 0, c.open) << c.what;
        EXPECT_EQ(Selection(1001), c.selection) << c.what;
        EXPECT_EQ(GetFocus(), choice) << c.what;
        EXPECT_EQ(w().current_page, 0) << c.what;
        SendMessageW(choice, CB_SHOWDROPDOWN, FALSE, 0);
        ReadBack();
        EXPECT_EQ(window_.manifest().settings[1].value, c.value) << c.what;
    }
}

// A message box of the window, answered with the pad: the box's own loop runs the window's
// timer, and the helper only presses the buttons once the box shows.
TEST_F(WindowGamepad, AMessageBoxIsAnsweredWithThePad) {
    Open(kSettings);
    struct Case {
        const char* what;
        UINT type;
        std::vector<std::uint16_t> presses;
        int answer;
    };
    const Case cases[] = {
        {"A: the focused default, Yes", MB_YESNO, {kPadA}, IDYES},
        {"B: No", MB_YESNO, {kPadB}, IDNO},
        {"down, then A: No", MB_YESNO, {kPadDown, kPadA}, IDNO},
        {"right, left, A: Yes", MB_YESNO, {kPadRight, kPadLeft, kPadA}, IDYES},
        {"B: Cancel where there is one", MB_YESNOCANCEL, {kPadB}, IDCANCEL},
        {"A on a second default", MB_OKCANCEL | MB_DEFBUTTON2, {kPadA}, IDCANCEL},
        {"B on an OK box", MB_OK, {kPadB}, IDOK},
        {"Start and the shoulders do nothing there",
         MB_YESNO,
         {kPadStart, kPadRightShoulder, kPadBack, kPadB},
         IDNO},
    };
    for (const Case& c : cases) {
        std::thread presser([&] {
            if (!WaitForWindow(L"#32770", L"Pad question"))
                return;
            for (std::uint16_t press : c.presses)
                pad_.Tap(press);
        });
        const int answer = MessageBoxW(window_.hwnd(), L"Well?", L"Pad question", c.type);
        presser.join();
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(w().current_page, 0) << c.what;
        EXPECT_TRUE(window_.alive()) << c.what;
        EXPECT_EQ(window_.Status().find(L"Running"), std::wstring::npos) << c.what;
        pad_.Clear();
    }
}

// The binding menu opens with A on a binding box and is driven as with the arrow keys; B closes it.
TEST_F(WindowGamepad, TheBindingMenuOpensMovesPicksAndCloses) {
    Open(kSettings);
    Tap(kPadRightShoulder);  // Controls
    HWND box = window_.Child(5004);
    SetFocus(box);
    struct Case {
        const char* what;
        std::vector<std::uint16_t> in_menu;
        std::wstring text;  // of the box afterwards
    };
    // Change key..., Add another key..., Clear, Restore default: Clear is the third item.
    const Case cases[] = {
        {"B closes it", {kPadB}, L"Space"},
        {"down to Clear, A picks it", {kPadDown, kPadDown, kPadDown, kPadA}, L"(none)"},
        {"down to Restore default, A", {kPadDown, kPadDown, kPadDown, kPadDown, kPadA}, L"Space"},
    };
    for (const Case& c : cases) {
        std::atomic<bool> seen{false};
        std::thread presser([&] {
            if (!WaitForWindow(L"#32768"))
                return;
            seen = true;
            for (std::uint16_t press : c.in_menu)
                pad_.Tap(press);
            // Unanswered after ten seconds: Esc, so the test ends (and fails below).
            for (int i = 0; i < 500 && FindWindowW(L"#32768", nullptr) &&
                            IsWindowVisible(FindWindowW(L"#32768", nullptr));
                 ++i)
                Sleep(20);
            if (FindWindowW(L"#32768", nullptr) && IsWindowVisible(FindWindowW(L"#32768", nullptr)))
                PostMessageW(window_.hwnd(), WM_CANCELMODE, 0, 0);
        });
        Tap(kPadA);
        presser.join();
        EXPECT_TRUE(seen) << c.what << ": the menu opened";
        EXPECT_FALSE(w().menu_open) << c.what;
        EXPECT_EQ(TextOf(box), c.text) << c.what;
        EXPECT_EQ(GetFocus(), box) << c.what;
        pad_.Clear();
    }
}

TEST_F(WindowGamepad, AHeldDirectionRepeatsOnTheClockAndStopsWhenLetGo) {
    Open(kSettings);
    SetFocus(window_.Child(1000));
    struct Step {
        std::uint64_t after;  // ms since the press
        std::uint16_t held;
        int focus;
    };
    const Step steps[] = {
        {0, kPadDown, 1001},
        {200, kPadDown, 1001},
        {kPadRepeatDelayMs - 1, kPadDown, 1001},
        {kPadRepeatDelayMs, kPadDown, 1002},  // the first repeat
        {kPadRepeatDelayMs + kPadRepeatIntervalMs - 1, kPadDown, 1002},
        {kPadRepeatDelayMs + kPadRepeatIntervalMs, kPadDown, 1003},  // then at the rate
        {kPadRepeatDelayMs + kPadRepeatIntervalMs + 10, 0, 1003},    // let go
        {kPadRepeatDelayMs + 5 * kPadRepeatIntervalMs, 0, 1003},
    };
    const std::uint64_t t0 = clock_;
    for (const Step& step : steps) {
        clock_ = t0 + step.after;
        pad_.Queue(step.held);
        OnPadTimer(w());
        EXPECT_EQ(FocusId(), step.focus) << step.after << " ms";
    }
}

// The cases where the pad must do nothing, and read nothing: each with the same presses.
TEST_F(WindowGamepad, NothingHappensWhenThePadIsNotTheLaunchersToUse) {
    Open(kSettings);
    DWORD desktop_process = 0;
    GetWindowThreadProcessId(GetDesktopWindow(), &desktop_process);
    ASSERT_NE(desktop_process, GetCurrentProcessId()) << "a window of another process";
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the game runs", [&] { w().game_process.Reset(OwnHandleOf(GetCurrentProcess())); },
         [&] { w().game_process.Reset(); }},
        {"another program's window is in front", [&] { other_front_ = GetDesktopWindow(); },
         [&] { other_front_ = nullptr; }},
        {"the window is disabled by something not its own", [&] { EnableWindow(window_.hwnd(), FALSE); },
         [&] { EnableWindow(window_.hwnd(), TRUE); }},
    };
    for (const Case& c : cases) {
        SetFocus(window_.Child(1000));
        const int reads = pad_.reads();
        c.set();
        for (std::uint16_t press :
             {kPadDown, kPadA, kPadRightShoulder, kPadStart, kPadBack, kPadRight, kPadB})
            Tap(press);
        // Held through the change back: nothing acts until pressed again.
        pad_.Queue(kPadA);
        Tick();
        EXPECT_EQ(pad_.reads(), reads) << c.what << ": no controller is read";
        c.undo();
        pad_.Queue(kPadA);
        Tick();
        EXPECT_EQ(FocusId(), 1000) << c.what;
        EXPECT_TRUE(IsChecked(window_.Child(1000))) << c.what;
        EXPECT_EQ(w().current_page, 0) << c.what;
        EXPECT_FALSE(IsWindowVisible(window_.Child(kIdPadHint))) << c.what;
        EXPECT_EQ(window_.Status().find(L"Saved"), std::wstring::npos) << c.what;
        EXPECT_EQ(window_.Status().find(L"Running"), std::wstring::npos) << c.what;
        pad_.Queue(0);
        Tick();
        pad_.Clear();
    }
    // Back to normal: the same press acts.
    Tap(kPadDown);
    EXPECT_EQ(FocusId(), 1001);
}

TEST_F(WindowGamepad, NothingHappensWhileTheKeyCaptureDialogWaits) {
    Open(kSettings);
    Tap(kPadRightShoulder);  // Controls
    HWND box = window_.Child(5004);
    SetFocus(box);
    const int reads = pad_.reads();
    std::atomic<bool> seen{false};
    std::thread presser([&] {
        if (!WaitForWindow(L"CorvaneKeyCapture"))
            return;
        seen = true;
        for (std::uint16_t press : {kPadA, kPadB, kPadDown, kPadLeftShoulder, kPadStart}) {
            pad_.Tap(press);
            // Several of the window's ticks pass with each press.
            const int ticks = ticks_;
            for (int i = 0; i < 500 && ticks_ < ticks + 4; ++i)
                Sleep(20);
        }
        PostMessageW(FindWindowW(L"CorvaneKeyCapture", nullptr), WM_CLOSE, 0, 0);
    });
    window_.Command(5004);  // a click: the capture dialog
    presser.join();
    EXPECT_TRUE(seen);
    EXPECT_EQ(pad_.reads(), reads) << "no controller is read while it waits";
    EXPECT_FALSE(pad_.Taken()) << "the presses were never taken";
    EXPECT_EQ(TextOf(box), L"Space");
    EXPECT_EQ(w().current_page, 1);
    pad_.Clear();
}

TEST_F(WindowGamepad, WithNoControllerNothingButTheProbesIsRead) {
    pad_.connected = false;
    Open(kSettings);
    SetFocus(window_.Child(1000));
    for (int i = 0; i < 62; ++i)
        Tap(kPadDown);
    EXPECT_EQ(FocusId(), 1000);
    EXPECT_FALSE(IsWindowVisible(window_.Child(kIdPadHint)));
}

TEST_F(WindowGamepad, PadUseShowsFocusRectanglesAndTheHintLineUntilTheMouseOrKeyboard) {
    Open(kSettings);
    HWND hint = window_.Child(kIdPadHint);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(TextOf(hint), L"A Select   B Back   LB/RB Pages   Start Play");
    EXPECT_EQ(GetParent(hint), window_.hwnd());
    EXPECT_FALSE(IsWindowVisible(hint));
    // Under the bottom bar's buttons, inside the window.
    const RECT play = window_.Rect(kIdPlay);
    const RECT place = window_.Rect(hint);
    EXPECT_GE(place.top, play.bottom);
    EXPECT_LE(place.bottom, window_.ClientSize().cy);
    EXPECT_GT(place.right - place.left, 300);

    struct Case {
        const char* what;
        std::function<void()> use;
    };
    const Case cases[] = {
        {"a key", [&] { PostMessageW(GetFocus(), WM_KEYDOWN, VK_SHIFT, 0x002A0001); }},
        {"a click", [&] { PostMessageW(w().title, WM_LBUTTONDOWN, 0, 0); }},
        {"the wheel", [&] { PostMessageW(w().title, WM_MOUSEWHEEL, 0, 0); }},
    };
    for (const Case& c : cases) {
        SetFocus(window_.Child(1000));
        UiStateAsks asks(window_.hwnd());
        Tap(kPadDown);
        EXPECT_EQ(asks.show_focus(), 1) << c.what << ": focus rectangles, as after a key press";
        EXPECT_TRUE(IsWindowVisible(hint)) << c.what;
        window_.Pump();
        EXPECT_TRUE(IsWindowVisible(hint)) << c.what << ": the window's own messages leave it";
        Tap(kPadDown);
        EXPECT_EQ(asks.show_focus(), 2) << c.what;
        c.use();
        window_.Pump();
        EXPECT_FALSE(IsWindowVisible(hint)) << c.what;
    }
}

// The Saves page: left and right go through the saves as the arrow keys do, A on Rename opens
// the name, and in it A keeps what was typed and B drops it.
TEST_F(WindowGamepad, SavesAreChosenAndRenamedWithThePad) {
    const SaveFolderFixture saves(folder_.PathOf(L"saves"));
    saves.AddFile(saves.AddXboxSave(L"a") + L"\\SaveMeta.xbx", SaveMetaUtf8("Name=Alpha\n"));
    saves.AddFile(saves.AddXboxSave(L"b") + L"\\SaveMeta.xbx", SaveMetaUtf8("Name=Beta\n"));
    Open("[game]\ntitle=Pad Saves\nexe=game.exe\nbackground=none\n[saves]\ndir=saves\nformat=xbox\n");
    ASSERT_EQ(w().current_page, w().saves_page);
    HWND list = window_.Child(kIdSavesList);
    const auto selected = [list] {
        return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    };
    const auto name = [list](int item) {
        wchar_t text[64] = {};
        LVITEMW cell{};
        cell.pszText = text;
        cell.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
        return std::wstring(text);
    };
    const auto edit = [list] { return reinterpret_cast<HWND>(SendMessageW(list, LVM_GETEDITCONTROL, 0, 0)); };
    SetFocus(w().navigation);
    for (int i = 0; i < 10 && GetFocus() != list; ++i)
        Tap(kPadDown);
    ASSERT_EQ(GetFocus(), list);
    struct Step {
        std::uint16_t press;
        int selected;
    };
    for (const Step& step : {Step{kPadRight, 0}, Step{kPadRight, 1}, Step{kPadLeft, 0}}) {
        Tap(step.press);
        EXPECT_EQ(selected(), step.selected) << step.press;
    }
    const std::wstring first = name(0);
    for (int i = 0; i < 10 && FocusId() != kIdRename; ++i)
        Tap(kPadDown);
    ASSERT_EQ(FocusId(), kIdRename);
    Tap(kPadA);
    ASSERT_NE(edit(), nullptr) << "A on Rename opens the name";
    SetWindowTextW(edit(), L"Dropped");
    Tap(kPadB);
    EXPECT_EQ(edit(), nullptr);
    EXPECT_EQ(name(0), first) << "B drops what was typed";
    EXPECT_TRUE(window_.alive());

    SetFocus(window_.Child(kIdRename));
    Tap(kPadA);
    ASSERT_NE(edit(), nullptr);
    SetWindowTextW(edit(), L"Kept");
    Tap(kPadA);
    EXPECT_EQ(edit(), nullptr);
    EXPECT_EQ(name(0), L"Kept") << "A keeps it";
    EXPECT_EQ(window_.Status(), L"Renamed \"" + first + L"\" to \"Kept\"");
}

// The drawn pad's page: every press lights its position and does what it does elsewhere, and
// a tick reads the controllers once for both.
TEST_F(WindowGamepad, OnTheDrawnPadsPageButtonsLightAndNavigate) {
    Open(kSettings +
         "[setting.fire]\ngroup=Controls\nlabel=Fire\ntype=key\ndefault=Q\npad=a\nenv=FIRE\n"          // 5005
         "[setting.duck]\ngroup=Controls\nlabel=Duck\ntype=key\ndefault=Control\npad=b\nenv=DUCK\n");  // 5006
    ASSERT_NE(w().pad, nullptr);
    Tap(kPadRightShoulder);  // Controls
    ASSERT_TRUE(IsWindowVisible(w().pad));
    SetFocus(window_.Child(5004));
    pad_.Queue(kPadDown);
    Tick();
    EXPECT_EQ(PadPressedMask(w().pad), PadBit(L"dpad_down"));
    EXPECT_EQ(FocusId(), 5005) << "the first box on the drawn pad";
    pad_.Queue(kPadB);
    Tick();
    EXPECT_EQ(PadPressedMask(w().pad), PadBit(L"b"));
    EXPECT_EQ(GetFocus(), w().navigation);
    pad_.Queue(0);
    Tick();
    EXPECT_EQ(PadPressedMask(w().pad), 0u);

    // One read of the connected slot a tick; the empty ones only on every 31st.
    const int before[4] = {pad_.slot_reads(0), pad_.slot_reads(1), pad_.slot_reads(2), pad_.slot_reads(3)};
    for (int i = 0; i < 62; ++i)
        Tick();
    EXPECT_EQ(pad_.slot_reads(0) - before[0], 62);
    for (unsigned slot = 1; slot < 4; ++slot)
        EXPECT_EQ(pad_.slot_reads(slot) - before[slot], 2) << slot;
}

// A fresh start of the demo with a pad alone (the disc image chosen before): to the Setup page
// with the shoulders, down to Run setup, A; the copy is not the expected version, and A answers
// the question (Yes, go on); then Start plays the stand-in game.
TEST(WindowGamepadDemo, SetsUpAndPlaysWithAPadAlone) {
    IniTempFolder folder;
    std::wstring error;
    const std::wstring manifest = StageDemoProject(folder.path(), error);
    ASSERT_FALSE(manifest.empty()) << std::string(error.begin(), error.end());
    {
        // Another SHA-1 than the copy's, so that the setup asks whether to go on.
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(manifest, 1u << 20, bytes, error));
        std::string text(bytes.begin(), bytes.end());
        const std::string sha = "9ffabee168ea150e9507182a626d52e5a604dac0";
        const std::size_t at = text.find(sha);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, sha.size(), std::string(40, '0'));
        folder.Write(L"launcher.ini", text);
        folder.Write(
            L"launcher.user.ini", "[setup]\nsource=" + [&] {
                const std::wstring iso = folder.PathOf(L"lanternfall.iso");
                return std::string(iso.begin(), iso.end());
            }() + "\n");
    }
    ScriptedPad pad;
    TestWindow window;
    ASSERT_TRUE(window.Open(manifest)) << window.error();
    MainWindow& w = window.state();
    const HWND main = window.hwnd();
    w.pad_foreground = [main] { return FrontOf(main); };
    const auto press = [&](std::uint16_t buttons) {
        pad.Tap(buttons);
        ASSERT_TRUE(window.PumpUntil([&] { return pad.Taken(); })) << "the window's timer reads the pad";
        window.Pump();
    };
    window.Pump();
    press(0);
    // To the Setup page with the shoulders, whichever page it opened on.
    for (int i = 0; i < w.page_count && w.current_page != 0; ++i)
        press(kPadLeftShoulder);
    press(kPadRightShoulder);
    ASSERT_EQ(w.current_page, 1);
    press(kPadLeftShoulder);
    ASSERT_EQ(w.current_page, 0);
    // Down through the page to Run setup.
    for (int i = 0; i < 20 && GetFocus() != window.Child(113); ++i)
        press(kPadDown);
    ASSERT_EQ(GetFocus(), window.Child(113));
    std::atomic<bool> asked{false};
    std::thread answerer([&] {
        if (!WaitForWindow(L"#32770", L"Lanternfall"))
            return;
        asked = true;
        pad.Tap(kPadA);
    });
    press(kPadA);  // Run setup
    ASSERT_TRUE(window.PumpUntil([&] { return window.Status() == L"Setup finished. Press Play."; }, 120000))
        << Narrow(window.Status());
    answerer.join();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(IsFile(folder.PathOf(L"logs\\lanternfall.log")));
    press(kPadStart);
    // The stand-in game may be done before the pad's press returns.
    ASSERT_TRUE(window.PumpUntil([&] { return window.Status().rfind(L"Game exited", 0) == 0; }))
        << Narrow(window.Status());
    EXPECT_EQ(window.Status(), L"Game exited with code 0 (0x00000000)");
    EXPECT_TRUE(IsFile(folder.PathOf(L"logs\\lanternfall.log"))) << "the game wrote its log";
}

}  // namespace
