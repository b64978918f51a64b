/*
 * Tests what the launcher sets up before and while its window is open, all inside the test's own
 * process: icons, centring, the window's class and styles, and the message loop. The icon tests
 * reach each step of the fallback from game to launcher to system icon by passing a module or path
 * that lacks the earlier ones. The loop tests queue key messages followed by a quit, so
 * RunMessageLoop handles them and returns without anyone at the keyboard.
 */
#include <windows.h>

#include <commctrl.h>

#include <string>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/window_state.h"
#include "startup_process.h"
#include "support/ini_fixture.h"
#include "support/test_paths.h"
#include "window_fixture.h"

namespace {

SIZE IconSize(HICON icon) {
    ICONINFO info = {};
    SIZE size = {0, 0};
    // A null or invalid icon gives 0 by 0, which then fails the comparison with the system
    // metrics.
    if (!GetIconInfo(icon, &info)) {
        return size;
    }
    BITMAP bitmap = {};
    // An icon without a colour bitmap has only its mask to measure: a mask of 32 by 64 means an
    // icon of 32 by 32.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    size.cx = bitmap.bmWidth;
    // A monochrome icon's mask holds the AND and XOR halves on top of each other.
    size.cy = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
    // GetIconInfo creates these bitmaps for the caller, who has to delete them; the icon itself is
    // untouched.
    if (info.hbmColor) {
        DeleteObject(info.hbmColor);
    }
    DeleteObject(info.hbmMask);
    return size;
}

// Compares with the system's current metrics and not with fixed numbers, as the sizes change with
// the display scaling.
void ExpectMetricSizes(const WindowIcons& icons) {
    const SIZE large = IconSize(icons.large);
    const SIZE small = IconSize(icons.small);
    EXPECT_EQ(large.cx, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(large.cy, GetSystemMetrics(SM_CYICON));
    EXPECT_EQ(small.cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(small.cy, GetSystemMetrics(SM_CYSMICON));
}

// A module without icon resource 1, so the launcher's own icon cannot stand in.
HINSTANCE ModuleWithoutIcon() {
    // kernel32.dll is loaded in every Windows process, and GetModuleHandleW takes no reference, so
    // nothing has to be released.
    return GetModuleHandleW(L"kernel32.dll");
}

TEST(WindowIcons, TakenFromTheGameExecutable) {
    // corvane.exe carries an icon: as the "game" it must be extracted, not replaced.
    const WindowIcons icons = LoadWindowIcons(ModuleWithoutIcon(), BuiltProgram(L"corvane.exe"));
    ASSERT_NE(icons.large, nullptr);
    // System icons are shared: within one process LoadIconW returns the same handle each time, so
    // comparing handles is enough to detect the fallback.
    EXPECT_NE(icons.large, LoadIconW(nullptr, IDI_APPLICATION));
    EXPECT_NE(icons.small, icons.large);
    ExpectMetricSizes(icons);
}

TEST(WindowIcons, LauncherIconWhenTheGameHasNone) {
    StartupScratch scratch;
    // The file exists but holds no icon, so the search has to go on to the module's icon 1.
    scratch.Write(L"bin\\game.exe", L"not a program");
    // This test program carries the launcher's resources, icon 1 among them.
    const WindowIcons icons = LoadWindowIcons(GetModuleHandleW(nullptr), scratch.Path(L"bin\\game.exe"));
    ASSERT_NE(icons.large, nullptr);
    EXPECT_NE(icons.large, LoadIconW(nullptr, IDI_APPLICATION));
    EXPECT_NE(icons.small, icons.large);
    ExpectMetricSizes(icons);
}

TEST(WindowIcons, SystemIconAsTheLastResort) {
    // An empty path and a path to a missing file must both end at the system icon, since the
    // module has no icon to offer either.
    for (const std::wstring& exe : {std::wstring(), BuildDir() + L"\\no-such-game.exe"}) {
        SCOPED_TRACE(testing::PrintToString(exe));
        const WindowIcons icons = LoadWindowIcons(ModuleWithoutIcon(), exe);
        EXPECT_EQ(icons.large, LoadIconW(nullptr, IDI_APPLICATION));
        // In this last step a single shared handle serves for both sizes.
        EXPECT_EQ(icons.small, icons.large);
    }
}

TEST(WindowPlacement, CentredOnTheWorkArea) {
    struct Case {
        RECT window;
        RECT work;
        POINT expected;
    };
    // The first row works out as (1920 - 720) / 2 = 600 and (1040 - 520) / 2 = 260. The work
    // area's own corner is added: on the left monitor that is -1920 + 600 = -1320 and 40 + 260 =
    // 300.
    const Case cases[] = {
        {{0, 0, 720, 520}, {0, 0, 1920, 1040}, {600, 260}},
        {{100, 100, 820, 620}, {0, 0, 1920, 1040}, {600, 260}},         // only the size counts
        {{0, 0, 721, 521}, {0, 0, 1920, 1040}, {599, 259}},             // halves round toward zero
        {{0, 0, 720, 520}, {-1920, 40, 0, 1080}, {-1320, 300}},         // monitor left of the primary
        {{0, 0, 1001, 1001}, {0, 0, 800, 600}, {-100, -200}},           // larger than the work area:
        {{0, 0, 1000, 1000}, {10, 20, 811, 621}, {10 - 99, 20 - 199}},  // -99.5 -> -99, -199.5 -> -199
    };
    for (const Case& c : cases) {
        const POINT corner = CentredPosition(c.window, c.work);
        EXPECT_EQ(corner.x, c.expected.x);
        EXPECT_EQ(corner.y, c.expected.y);
    }
}

TEST(MainWindowCreation, ClassStylesCaptionAndCentring) {
    IniTempFolder folder;
    const std::wstring manifest =
        folder.Write(L"launcher.ini", "[game]\ntitle=Startup creation\\probe\nexe=bin\\game.exe\n");
    TestWindow window;
    ASSERT_TRUE(window.Open(manifest)) << testing::PrintToString(window.error());

    WNDCLASSEXW window_class = {};
    // GetClassInfoExW expects the structure's size to be filled in before the call.
    window_class.cbSize = sizeof(window_class);
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"Corvane", &window_class));
    EXPECT_EQ(window_class.style, 0u);
    EXPECT_EQ(window_class.lpfnWndProc, MainWindowProc);
    EXPECT_EQ(window_class.cbClsExtra, 0);
    EXPECT_EQ(window_class.cbWndExtra, 0);
    // The arrow cursor and the system colour brush are shared objects with one handle each, so
    // equal handles mean the same object.
    EXPECT_EQ(window_class.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(window_class.hbrBackground, GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(window_class.lpszMenuName, nullptr);
    // No bin\game.exe is written for this test, so the class must get its icons even without a
    // game program.
    EXPECT_NE(window_class.hIcon, nullptr);
    EXPECT_NE(window_class.hIconSm, nullptr);

    wchar_t caption[256] = {};
    GetWindowTextW(window.hwnd(), caption, 256);
    EXPECT_STREQ(caption, L"Startup creation\\probe \u2013 Corvane");
    EXPECT_EQ(FindWindowW(L"Corvane", caption), window.hwnd());

    const LONG_PTR style = GetWindowLongPtrW(window.hwnd(), GWL_STYLE);
    // These bits must all be set, and those in the next check all be clear: the window can be
    // moved and minimised, but not resized or maximised.
    const LONG_PTR wanted = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    EXPECT_EQ(style & wanted, wanted);
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    EXPECT_EQ(GetWindowLongPtrW(window.hwnd(), GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), 0);
    EXPECT_EQ(GetParent(window.hwnd()), nullptr);

    RECT bounds = {};
    ASSERT_TRUE(GetWindowRect(window.hwnd(), &bounds));
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window.hwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
    // The corner is worked out from the window's real size and its monitor's work area, so the
    // check does not depend on the screen the test runs on.
    const POINT corner = CentredPosition(bounds, monitor.rcWork);
    EXPECT_EQ(bounds.left, corner.x);
    EXPECT_EQ(bounds.top, corner.y);
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

// A plain top-level window with two tab stops, standing in for the main window.
class TabProbe {
public:
    TabProbe() {
        WNDCLASSEXW window_class = {};
        window_class.cbSize = sizeof(window_class);
        window_class.lpfnWndProc = PlainWindowProc;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"CorvaneStartupTabProbe";
        RegisterClassExW(&window_class);
        window_ = CreateWindowExW(0, window_class.lpszClassName, L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 300,
                                  200, nullptr, nullptr, window_class.hInstance, nullptr);
        // Dialog navigation follows the z-order of the children, which here is the order of
        // creation, so Tab goes from First to Second.
        first_ = CreateWindowExW(0, L"BUTTON", L"First", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 24,
                                 window_, nullptr, nullptr, nullptr);
        second_ = CreateWindowExW(0, L"BUTTON", L"Second", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 40, 80, 24,
                                  window_, nullptr, nullptr, nullptr);
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
    }
    // Destroying the parent destroys both buttons with it.
    ~TabProbe() { DestroyWindow(window_); }
    TabProbe(const TabProbe&) = delete;
    TabProbe& operator=(const TabProbe&) = delete;

    HWND window_ = nullptr;
    HWND first_ = nullptr;
    HWND second_ = nullptr;
};

TEST(MessageLoop, TabMovesTheFocusAndTheQuitCodeIsDropped) {
    TabProbe probe;
    ASSERT_NE(probe.second_, nullptr);
    SetFocus(probe.first_);
    ASSERT_EQ(GetFocus(), probe.first_);

    // Queued before the quit: the loop handles them, then ends.
    PostMessageW(probe.first_, WM_KEYDOWN, VK_TAB, 0x000F0001);
    // In a key message's lparam the low word is the repeat count and the next byte the scan code;
    // the two top bits mark the release of a key that was down.
    PostMessageW(probe.first_, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001u));
    // The quit is reported only when no posted message is left, so both key messages come first.
    // The code is 7 because a 0 could not show that RunMessageLoop drops it.
    PostQuitMessage(7);
    EXPECT_EQ(RunMessageLoop(probe.window_), 0);
    EXPECT_EQ(GetFocus(), probe.second_);
}

// Keys that IsDialogMessageW looked at: it asks the focused control with WM_GETDLGCODE and
// the message itself.
int dialog_key_queries = 0;

LRESULT CALLBACK CountDialogQueries(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR) {
    // WM_GETDLGCODE comes with a null lparam when it asks in general and not about a message, so
    // that is checked before the pointer is read. Only key presses count, not releases.
    if (message == WM_GETDLGCODE && lparam && reinterpret_cast<const MSG*>(lparam)->message == WM_KEYDOWN) {
        ++dialog_key_queries;
    }
    // Counting changes nothing: each message still reaches the edit's own procedure.
    return DefSubclassProc(window, message, wparam, lparam);
}

// Keys for the saves list's in-place rename go straight to its edit: through IsDialogMessageW,
// Esc and Enter could press the window's buttons (on Windows, Esc would close the launcher).
TEST(MessageLoop, RenameEditGetsItsKeysWithoutTheDialogRules) {
    IniTempFolder folder;
    folder.MakeFolder(L"saves");
    const std::wstring manifest = folder.Write(L"launcher.ini",
                                               "[game]\ntitle=Startup rename loop\nexe=game.exe\n"
                                               "[saves]\nformat=xbox\ndir={root}\\saves\n");
    TestWindow window;
    ASSERT_TRUE(window.Open(manifest)) << testing::PrintToString(window.error());
    HWND list = window.state().saves_list;
    ASSERT_NE(list, nullptr);

    wchar_t name[] = L"Lighthouse";
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.pszText = name;
    // The item goes straight into the control, so no save file is needed; the result is the index
    // of the new item.
    ASSERT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    // The list view must have the focus before LVM_EDITLABELW, or no edit is opened.
    SetFocus(list);
    HWND edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_EDITLABELW, 0, 0));
    ASSERT_NE(edit, nullptr) << "the saves list does not edit labels in place";
    // Reset once the edit is open, just before the counter is attached, so that only the Esc
    // posted below can raise it.
    dialog_key_queries = 0;
    ASSERT_TRUE(SetWindowSubclass(edit, CountDialogQueries, 1, 0));

    PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageW(edit, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
    PostQuitMessage(0);
    EXPECT_EQ(RunMessageLoop(window.hwnd()), 0);

    // The three checks belong together: the key was not offered to the dialog rules, the main
    // window survived it, and the edit is gone because it took Esc itself and cancelled the
    // rename.
    EXPECT_EQ(dialog_key_queries, 0) << "the key went through IsDialogMessageW";
    EXPECT_TRUE(window.alive()) << "Esc reached the dialog rules and closed the window";
    EXPECT_FALSE(IsWindow(edit)) << "the rename edit did not get Esc";
}

}  // namespace
