#include "app/main_window.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/app_messages.h"
#include "app/background.h"
#include "app/commands.h"
#include "app/launcher_page.h"
#include "app/layout.h"
#include "app/page_scroll.h"
#include "app/pages.h"
#include "app/paint.h"
#include "app/setting_controls.h"
#include "app/setup_page.h"
#include "app/setup_run.h"
#include "app/window_state.h"
#include "base/text.h"
#include "manifest/manifest.h"
#include "manifest/user_settings.h"

namespace {

// One message as the window procedure got it.
struct Message {
    HWND window;
    UINT id;
    WPARAM wparam;
    LPARAM lparam;
    LRESULT Default() const { return DefWindowProcW(window, id, wparam, lparam); }
};

void OnBackgroundChanged(Manifest&) {
    if (!HasWindowState())
        return;
    LoadBackgroundAndLogo();
    LayoutWindow();
}

// Takes ownership of a heap string posted by another thread.
std::unique_ptr<std::wstring> TakeText(LPARAM lparam) {
    return std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(lparam));
}

LRESULT OnCreate(HWND window) {
    // Several steps below ask whether the game still needs its setup; the files are looked at once.
    const SetupNeededOnce setup_needed_once;
    WindowState& w = CreateWindowState(window);
    w.dpi = static_cast<int>(GetDpiForWindow(window));
    if (w.dpi <= 0)
        w.dpi = 96;
    w.window_brush = GetSysColorBrush(COLOR_WINDOW);

    LoadBackgroundAndLogo();
    SetBackgroundChangedHandler(OnBackgroundChanged);
    CreateFonts();
    BuildPages();
    LoadControls();
    RefreshRunSetupButton(true);
    LayoutWindow();
    const int opening_page = OpeningPage();
    ShowPage(opening_page);
    StartLaunchPreview(opening_page);
    RefreshStatusLine();
    // Installed once the windows exist: the hook would be called for every window made.
    StartFocusTracking();
    return 0;
}

LRESULT OnClose() {
    WindowState& w = Window();
    if (w.setup.worker) {
        if (MessageBoxW(w.window, L"Setup is still running. Stop it and quit?", GameTitle().c_str(),
                        MB_ICONQUESTION | MB_YESNO) != IDYES)
            return 0;
        CancelSetupRun(w.setup);
    }
    DestroyWindow(w.window);
    return 0;
}

LRESULT OnDestroy() {
    WindowState& w = Window();
    EndSetupRunForDestroy();
    SetBackgroundChangedHandler({});
    StopFocusTracking();
    w.background_brush.Reset();
    w.background_bitmap.Reset();
    PostQuitMessage(0);
    return 0;
}

// After the last message the state goes, and with it every font and handle it owns. A game
// still running is watched through the watcher's own handle; its post then finds no window.
LRESULT OnFinalDestroy(const Message& m) {
    DestroyWindowState();
    return m.Default();
}

LRESULT OnEraseBackground(const Message& m) {
    return PaintBackground(reinterpret_cast<HDC>(m.wparam)) ? 1 : m.Default();
}

LRESULT OnDpiChanged(const Message& m) {
    WindowState& w = Window();
    w.dpi = HIWORD(m.wparam);
    const auto* suggested = reinterpret_cast<const RECT*>(m.lparam);
    SetWindowPos(w.window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER);
    CreateFonts();
    ApplyFonts();
    LayoutWindow();
    return 0;
}

// A page taller than the window scrolls with its scroll bar and with the wheel over it.
LRESULT OnVScroll(const Message& m) {
    return OnPageScrollBar(m.wparam, m.lparam) ? 0 : m.Default();
}

LRESULT OnTimer(const Message& m) {
    if (m.wparam != kPreviewTimerId)
        return m.Default();
    FinishLaunchPreview();
    return 0;
}

LRESULT OnMouseWheel(const Message& m) {
    return OnPageWheel(m.wparam, m.lparam) ? 0 : m.Default();
}

// Owner-drawn navigation items are a fixed 28 units high.
LRESULT OnMeasureItem(const Message& m) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(m.lparam)->itemHeight = static_cast<UINT>(Scale(28));
    return TRUE;
}

LRESULT OnDrawItem(const Message& m) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.lparam);
    if (item->CtlID != kIdNavigation || item->itemID == static_cast<UINT>(-1))
        return m.Default();
    DrawNavigationItem(*item);
    return TRUE;
}

LRESULT OnCtlColorStatic(const Message& m) {
    return reinterpret_cast<LRESULT>(
        StaticColors(reinterpret_cast<HDC>(m.wparam), reinterpret_cast<HWND>(m.lparam)));
}

LRESULT OnCtlColorListBox(const Message& m) {
    HBRUSH brush = NavigationListColors(reinterpret_cast<HDC>(m.wparam), reinterpret_cast<HWND>(m.lparam));
    return brush ? reinterpret_cast<LRESULT>(brush) : m.Default();
}

LRESULT OnContextMenuMessage(const Message& m) {
    return OnContextMenu(reinterpret_cast<HWND>(m.wparam), m.lparam) ? 0 : m.Default();
}

LRESULT OnNotifyMessage(const Message& m) {
    LRESULT result = 0;
    return OnNotify(m.lparam, result) ? result : m.Default();
}

LRESULT OnCommandMessage(const Message& m) {
    return OnCommand(m.wparam, m.lparam) ? 0 : m.Default();
}

LRESULT OnGameExitedMessage(const Message& m) {
    OnGameExited(static_cast<DWORD>(m.wparam));
    return 0;
}

LRESULT OnSetupLogMessage(const Message& m) {
    if (const auto text = TakeText(m.lparam))
        AppendSetupLog(*text);
    SetupLogPieceTaken();  // the worker may send the next piece
    return 0;
}

LRESULT OnStatusMessage(const Message& m) {
    if (const auto text = TakeText(m.lparam))
        SetStatus(*text);
    return 0;
}

// wParam: the step's row, lParam: its StepState.
LRESULT OnStepState(const Message& m) {
    WindowState& w = Window();
    if (m.wparam < w.step_states.size())
        w.step_states[m.wparam] = static_cast<std::int32_t>(m.lparam);
    RefreshStepList();
    return 0;
}

// Sent by the worker, which waits for the answer: IDYES or IDNO.
LRESULT OnAsk(const Message& m) {
    const WindowState& w = Window();
    if (w.setup.report && w.setup.report->abandoned())
        return IDNO;  // the window is closing: nobody is there to answer
    return MessageBoxW(m.window, FitForMessageBox(reinterpret_cast<const wchar_t*>(m.lparam)).c_str(),
                       GameTitle().c_str(), MB_ICONWARNING | MB_YESNO);
}

LRESULT OnSetupDoneMessage(const Message& m) {
    const auto text = TakeText(m.lparam);
    OnSetupDone(m.wparam != 0, text ? *text : std::wstring());
    return 0;
}

LRESULT OnProgress(const Message& m) {
    SendMessageW(Window().progress, PBM_SETPOS, m.wparam, 0);
    return 0;
}

// A message for a window whose state is gone (or not made yet): heap strings posted to it
// are still freed.
LRESULT OnStaleMessage(const Message& m) {
    if (m.id == WM_APP_SETUP_LOG || m.id == WM_APP_STATUS || m.id == WM_APP_SETUP_DONE)
        TakeText(m.lparam);
    return m.Default();
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const Message m{window, message, wparam, lparam};
    if (message == WM_CREATE)
        return OnCreate(window);
    if (!HasWindowState() || Window().window != window)
        return OnStaleMessage(m);

    switch (message) {
        case WM_CLOSE:
            return OnClose();
        case WM_DESTROY:
            return OnDestroy();
        case WM_NCDESTROY:
            return OnFinalDestroy(m);
        case WM_ERASEBKGND:
        case WM_PRINTCLIENT:
            return OnEraseBackground(m);
        case WM_DPICHANGED:
            return OnDpiChanged(m);
        case WM_VSCROLL:
            return OnVScroll(m);
        case WM_MOUSEWHEEL:
            return OnMouseWheel(m);
        case WM_TIMER:
            return OnTimer(m);
        case WM_MEASUREITEM:
            return OnMeasureItem(m);
        case WM_DRAWITEM:
            return OnDrawItem(m);
        case WM_CTLCOLORSTATIC:
            return OnCtlColorStatic(m);
        case WM_CTLCOLORLISTBOX:
            return OnCtlColorListBox(m);
        case WM_CONTEXTMENU:
            return OnContextMenuMessage(m);
        case WM_NOTIFY:
            return OnNotifyMessage(m);
        case WM_COMMAND:
            return OnCommandMessage(m);
        case WM_APP_GAME_EXITED:
            return OnGameExitedMessage(m);
        case WM_APP_SETUP_LOG:
            return OnSetupLogMessage(m);
        case WM_APP_STATUS:
            return OnStatusMessage(m);
        case WM_APP_STEP_STATE:
            return OnStepState(m);
        case WM_APP_ASK:
            return OnAsk(m);
        case WM_APP_SETUP_DONE:
            return OnSetupDoneMessage(m);
        case WM_APP_PROGRESS:
            return OnProgress(m);
        default:
            return m.Default();
    }
}
