// Helper of scripts/screenshots, run inside the same Wine desktop as the launcher: shows one
// page of the launcher window and writes "left top width height pages name" (screen pixels,
// the page's navigation name) to a file. Page -1 closes the window instead.
//   pager.exe <window title> <page index> <output file> [bottom | selected | rename | run | failed | log]
// With "bottom", a page taller than the window is scrolled to its end first. On the Saves page,
// "selected" selects the second save (the first when there is one) with the keyboard, and
// "rename" does that, presses Rename and types a new name into the open label. On the Setup
// page, "run" presses Run setup and waits for a running step and a moving bar, "failed" waits
// for the run to end and closes its error box, "log" fills the log view with a long build log,
// scrolls it to its middle and drags over a few lines.
//   pager.exe --chatter <seconds> <exit code>   the stand-in build step of setup-run.ini
// It waits up to ten seconds for the window to be shown: the window can be found by its title
// while it is still being created, before it has its pages, its size and its place.

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include "support/shot_reply.h"

namespace {

// The build step of setup-run.ini: counters for `seconds` seconds, then the exit code.
int Chatter(int seconds, int exit_code) {
    const int steps = seconds * 5;
    for (int i = 1; i <= steps; ++i) {
        std::printf("[%d/%d] Compiling src/module%02d.cpp\n", i, steps, i);
        std::fflush(stdout);
        Sleep(200);  // a stand-in compiler taking its time
    }
    std::printf(exit_code ? "error: module%02d.cpp: the stand-in compiler gave up\n" : "Build succeeded\n",
                steps);
    return exit_code;
}

// Waits (up to `tenths` tenths of a second) for `done`.
template <typename Done>
bool WaitFor(Done done, int tenths) {
    for (int i = 0; i < tenths; ++i) {
        if (done())
            return true;
        Sleep(100);  // another process's window: there is nothing to wait on
    }
    return done();
}

// "run": Run setup, then wait until a step runs and the bar has moved. "failed": wait until the
// run has ended and close its error box.
bool SetupState(HWND window, const wchar_t* state) {
    HWND run = GetDlgItem(window, 113);
    if (std::wcscmp(state, L"run") == 0) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(113, BN_CLICKED), reinterpret_cast<LPARAM>(run));
        HWND bar = GetDlgItem(window, 116);
        return WaitFor([&] { return IsWindowVisible(bar) && SendMessageW(bar, PBM_GETPOS, 0, 0) > 100; },
                       150);
    }
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    std::wstring caption = title;
    caption = caption.substr(0, caption.find(L" \u2013 Corvane"));
    const bool ended = WaitFor([&] { return IsWindowEnabled(run) != FALSE; }, 300);
    // Run setup is enabled again just before the error box opens.
    WaitFor([&] { return FindWindowW(L"#32770", caption.c_str()) != nullptr; }, 30);
    if (HWND box = FindWindowW(L"#32770", caption.c_str()))
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return FindWindowW(L"#32770", caption.c_str()) == nullptr; }, 50);
    return ended;
}

// "log": a long log in the view, scrolled to its middle, a few lines selected with the mouse.
bool LongLog(HWND window) {
    HWND view = GetDlgItem(window, 115);
    if (!view)
        return false;
    constexpr int kLines = 2000;
    std::wstring text;
    for (int i = 1; i <= kLines; ++i) {
        wchar_t line[200];
        std::swprintf(line, 200, L"[%d/%d] Compiling src/engine/module%04d.cpp%ls\r\n", i, kLines, i,
                      i % 9 == 0 ? L" (warning: the stand-in compiler found a long way round in this file, "
                                   L"and says so at length)"
                                 : L"");
        text += line;
    }
    SendMessageW(view, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(view, WM_VSCROLL, SB_TOP, 0);
    for (int i = 0; i < kLines / 2; ++i)
        SendMessageW(view, WM_VSCROLL, SB_LINEDOWN, 0);
    // The view's scroll bar and font cannot be read from another process: the drag goes from
    // a third of the way down to the middle.
    RECT client{};
    if (!GetClientRect(view, &client))
        return false;
    SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, client.bottom / 3));
    SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, client.bottom / 2));
    SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(20, client.bottom / 2));
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wcscmp(argv[1], L"--chatter") == 0)
        return Chatter(_wtoi(argv[2]), _wtoi(argv[3]));
    if (argc != 4 && argc != 5)
        return 2;
    HWND window = nullptr;
    for (int i = 0; i < 100 && !window; ++i) {
        window = FindWindowW(L"Corvane", argv[1]);
        if (window && !IsWindowVisible(window))
            window = nullptr;
        if (!window)
            Sleep(100);  // another process's window: there is nothing to wait on
    }
    if (!window)
        return 1;
    const int page = _wtoi(argv[2]);
    if (page < 0) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    // A label left open by an earlier shot is cancelled with Esc, as a user would: once it
    // loses the focus it would be taken as the new name.
    if (HWND saves = GetDlgItem(window, 117))
        if (HWND edit = reinterpret_cast<HWND>(SendMessageW(saves, LVM_GETEDITCONTROL, 0, 0)))
            SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    HWND list = GetDlgItem(window, 100);
    const int pages = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    if (pages <= 0)
        return 1;
    std::wstring name;
    if (page < pages) {
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(page), 0);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(100, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        name.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, page, 0)) + 1);
        name.resize(static_cast<std::size_t>(
            SendMessageW(list, LB_GETTEXT, page, reinterpret_cast<LPARAM>(name.data()))));
    }
    if (argc == 5 && std::wcscmp(argv[4], L"bottom") == 0) {
        HWND bar = GetDlgItem(window, 125);  // the page's scroll bar
        if (!bar)
            return 1;
        SendMessageW(window, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(bar));
    }
    if (argc == 5 && (std::wcscmp(argv[4], L"run") == 0 || std::wcscmp(argv[4], L"failed") == 0))
        if (!SetupState(window, argv[4]))
            return 1;
    if (argc == 5 && std::wcscmp(argv[4], L"log") == 0 && !LongLog(window))
        return 1;
    const bool rename = argc == 5 && std::wcscmp(argv[4], L"rename") == 0;
    if (rename || (argc == 5 && std::wcscmp(argv[4], L"selected") == 0)) {
        HWND saves = GetDlgItem(window, 117);
        const LRESULT count = saves ? SendMessageW(saves, LVM_GETITEMCOUNT, 0, 0) : 0;
        if (count <= 0)
            return 1;
        // The list takes the focus as a click would give it, so the selection shows in full.
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
        SetForegroundWindow(window);
        SetFocus(saves);
        AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
        SendMessageW(saves, WM_KEYDOWN, VK_HOME, 0);
        if (count > 1)
            SendMessageW(saves, WM_KEYDOWN, VK_DOWN, 0);
        if (rename) {
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(120, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, 120)));
            HWND edit = reinterpret_cast<HWND>(SendMessageW(saves, LVM_GETEDITCONTROL, 0, 0));
            if (!edit)
                return 1;
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Mara of the Bay"));
            SendMessageW(edit, EM_SETSEL, 15, 15);
        }
    }
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT r{};
    GetWindowRect(window, &r);
    return WriteShotReply(argv[3], r, std::to_wstring(pages) + L" " + name) ? 0 : 1;
}
