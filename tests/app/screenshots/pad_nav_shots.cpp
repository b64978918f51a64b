// Helper of scripts/screenshots: the launcher's window, in this process, as a player with a
// gamepad sees it. A made-up controller (through the XInput reader seam) turns to a page with
// RB and moves down to its first control, so the focus rectangle and the hint line show; then
// "left top width height" of the window (screen pixels, frame included) goes to a file, and the
// program ends once that file is removed.
//   pad-nav-shots.exe <launcher.ini> <page index> <output file>

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "app/main_window.h"
#include "app/pad_control.h"
#include "app/window_state.h"
#include "input/xinput_win.h"
#include "manifest/manifest.h"
#include "manifest/settings.h"
#include "manifest/user_settings.h"
#include "support/shot_reply.h"

namespace {

std::deque<std::uint16_t> presses;

bool ReadPad(unsigned slot, GamepadReading& r) {
    if (slot != 0)
        return false;
    r = GamepadReading{};
    if (!presses.empty()) {
        r.buttons = presses.front();
        presses.pop_front();
    }
    return true;
}

// One press and its release, each read on a tick of its own.
void Press(MainWindow& w, std::uint16_t buttons) {
    for (std::uint16_t state : {buttons, std::uint16_t{0}}) {
        presses.push_back(state);
        OnPadTimer(w);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv || count < 4)
        return 2;
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    Gdiplus::GdiplusStartupInput gdiplus_input;
    ULONG_PTR gdiplus_token = 0;
    Gdiplus::GdiplusStartup(&gdiplus_token, &gdiplus_input, nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof(controls),
                                     ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);

    Manifest manifest;
    std::wstring error;
    if (!LoadManifest(argv[1], manifest, error))
        return 1;
    LoadUserSettings(manifest);
    ResolveAllFilters(manifest);
    WindowStart start;
    start.manifest = &manifest;
    start.instance = instance;
    RegisterMainWindowClass(instance, manifest);
    HWND window = CreateMainWindow(start);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MainWindow& w = *MainWindowOf(window);
    // The shots' desktop may hand the front to the helper that takes them.
    w.pad_foreground = [window] { return window; };
    SetGamepadReader(ReadPad);
    Press(w, 0);  // the controller seen at rest
    const int page = _wtoi(argv[2]);
    for (int i = 0; i < w.page_count && w.current_page != page; ++i)
        Press(w, w.current_page < page ? 0x0200 : 0x0100);  // RB, LB
    Press(w, 0x0002);                                       // down: the page's first control
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    RECT r{};
    GetWindowRect(window, &r);
    if (!WriteShotReply(argv[3], r))
        return 1;
    // Shown until the picture is taken (the file removed), at most a minute.
    for (int i = 0; i < 600 && GetFileAttributesW(argv[3]) != INVALID_FILE_ATTRIBUTES; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    DestroyWindow(window);
    return 0;
}
