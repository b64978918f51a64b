#include "app/main_window.h"

#include <windows.h>

#include <memory>
#include <string>

#include "app/app_messages.h"
#include "app/background.h"
#include "app/commands.h"
#include "app/layout.h"
#include "app/pad_control.h"
#include "app/page_rows.h"
#include "app/page_scroll.h"
#include "app/pages/launcher_page.h"
#include "app/pages/settings_page.h"
#include "app/pages/setup_page.h"
#include "app/paint.h"
#include "app/window_state.h"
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

// Takes ownership of a heap string posted by another thread.
std::unique_ptr<std::wstring> TakeText(LPARAM lparam) {
    return std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(lparam));
}

LRESULT OnCreate(MainWindow& w) {
    // Several steps below ask whether the game still needs its setup; the files are looked at once.
    const SetupNeededOnce setup_needed_once;
    w.dpi = static_cast<int>(GetDpiForWindow(w.window));
    if (w.dpi <= 0)
        w.dpi = 96;
    w.window_brush = GetSysColorBrush(COLOR_WINDOW);

    LoadBackgroundAndLogo(w);
    // A new background choice is written by the manifest layer, which then tells this window.
    SetBackgroundChangedHandler([window = w.window](Manifest&) {
        if (MainWindow* changed = MainWindowOf(window)) {
            LoadBackgroundAndLogo(*changed);
            LayoutWindow(*changed);
        }
    });
    CreateFonts(w);
    BuildPages(w);
    LoadControls(w);
    RefreshRunSetupButton(w, true);
    LayoutWindow(w);
    const int opening_page = OpeningPage(w);
    ShowWindowPage(w, opening_page);
    StartLaunchPreview(w, opening_page);
    RefreshStatusLine(w);
    // Installed once the windows exist: the hook would be called for every window made.
    StartFocusTracking(w);
    StartPadNavigation(w);
    return 0;
}

LRESULT OnClose(MainWindow& w) {
    if (w.setup.running()) {
        if (MessageBoxW(w.window, L"Setup is still running. Stop it and quit?", w.game_title().c_str(),
                        MB_ICONQUESTION | MB_YESNO) != IDYES)
            return 0;
        w.setup.Cancel();
    }
    DestroyWindow(w.window);
    return 0;
}

LRESULT OnDestroy(MainWindow& w) {
    EndSetupRunForDestroy(w);
    SetBackgroundChangedHandler({});
    StopFocusTracking(w);
    StopPadNavigation(w);
    w.background_brush.Reset();
    w.background_bitmap.Reset();
    PostQuitMessage(0);
    return 0;
}

// After the last message the state goes, and with it every font and handle it owns. A game
// still running is watched through the watcher's own handle; its post then finds no window.
LRESULT OnFinalDestroy(const Message& m) {
    DestroyMainWindowState(m.window);
    return m.Default();
}

LRESULT OnEraseBackground(MainWindow& w, const Message& m) {
    return PaintBackground(w, reinterpret_cast<HDC>(m.wparam)) ? 1 : m.Default();
}

LRESULT OnDpiChanged(MainWindow& w, const Message& m) {
    w.dpi = HIWORD(m.wparam);
    const auto* suggested = reinterpret_cast<const RECT*>(m.lparam);
    SetWindowPos(w.window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER);
    CreateFonts(w);
    ApplyFonts(w);
    LayoutWindow(w);
    return 0;
}

// A page taller than the window scrolls with its scroll bar and with the wheel over it.
LRESULT OnVScroll(MainWindow& w, const Message& m) {
    return OnPageScrollBar(w, m.wparam, m.lparam) ? 0 : m.Default();
}

LRESULT OnTimer(MainWindow& w, const Message& m) {
    if (m.wparam == kPadNavigationTimerId) {
        OnPadTimer(w);  // may end the window: nothing of it is used after
        return 0;
    }
    if (m.wparam == kLogTakenTimerId) {
        OnLogTakenTimer(w);
        return 0;
    }
    if (m.wparam != kPreviewTimerId)
        return m.Default();
    FinishLaunchPreview(w);
    return 0;
}

LRESULT OnMouseWheel(MainWindow& w, const Message& m) {
    return OnPageWheel(w, m.wparam, m.lparam) ? 0 : m.Default();
}

// Owner-drawn navigation items are a fixed 28 units high.
LRESULT OnMeasureItem(MainWindow& w, const Message& m) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(m.lparam)->itemHeight = static_cast<UINT>(w.Scale(28));
    return TRUE;
}

LRESULT OnDrawItem(MainWindow& w, const Message& m) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.lparam);
    if (item->hwndItem && item->hwndItem == w.step_list) {
        DrawStepList(w, *item);
        return TRUE;
    }
    if (item->CtlID != kIdNavigation || item->itemID == static_cast<UINT>(-1))
        return m.Default();
    DrawNavigationItem(w, *item);
    return TRUE;
}

LRESULT OnCtlColorStatic(MainWindow& w, const Message& m) {
    return reinterpret_cast<LRESULT>(
        StaticColors(w, reinterpret_cast<HDC>(m.wparam), reinterpret_cast<HWND>(m.lparam)));
}

LRESULT OnCtlColorListBox(MainWindow& w, const Message& m) {
    HBRUSH brush = NavigationListColors(w, reinterpret_cast<HDC>(m.wparam), reinterpret_cast<HWND>(m.lparam));
    return brush ? reinterpret_cast<LRESULT>(brush) : m.Default();
}

LRESULT OnContextMenuMessage(MainWindow& w, const Message& m) {
    return OnContextMenu(w, reinterpret_cast<HWND>(m.wparam), m.lparam) ? 0 : m.Default();
}

LRESULT OnNotifyMessage(MainWindow& w, const Message& m) {
    LRESULT result = 0;
    return OnNotify(w, m.lparam, result) ? result : m.Default();
}

LRESULT OnCommandMessage(MainWindow& w, const Message& m) {
    return OnCommand(w, m.wparam, m.lparam) ? 0 : m.Default();
}

LRESULT OnGameExitedMessage(MainWindow& w, const Message& m) {
    OnGameExited(w, static_cast<DWORD>(m.wparam));
    return 0;
}

LRESULT OnStatusMessage(MainWindow& w, const Message& m) {
    if (const auto text = TakeText(m.lparam))
        w.SetStatus(*text);
    return 0;
}

LRESULT OnPageEventMessage(MainWindow& w, const Message& m) {
    OnPageEvent(w, static_cast<PageEvent>(m.wparam));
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
    if (message == WM_NCCREATE)
        return CreateMainWindowState(window, *reinterpret_cast<const CREATESTRUCTW*>(lparam)) ? m.Default()
                                                                                              : FALSE;
    MainWindow* state = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!state)
        return OnStaleMessage(m);
    MainWindow& w = *state;

    switch (message) {
        case WM_CREATE:
            return OnCreate(w);
        case WM_CLOSE:
            return OnClose(w);
        case WM_DESTROY:
            return OnDestroy(w);
        case WM_NCDESTROY:
            return OnFinalDestroy(m);
        case WM_ERASEBKGND:
        case WM_PRINTCLIENT:
            return OnEraseBackground(w, m);
        case WM_DPICHANGED:
            return OnDpiChanged(w, m);
        case WM_VSCROLL:
            return OnVScroll(w, m);
        case WM_MOUSEWHEEL:
            return OnMouseWheel(w, m);
        case WM_TIMER:
            return OnTimer(w, m);
        case WM_ENTERMENULOOP:
        case WM_EXITMENULOOP:
            OnMenuLoop(w, message == WM_ENTERMENULOOP);
            return m.Default();
        case WM_MEASUREITEM:
            return OnMeasureItem(w, m);
        case WM_DRAWITEM:
            return OnDrawItem(w, m);
        case WM_CTLCOLORSTATIC:
            return OnCtlColorStatic(w, m);
        case WM_CTLCOLORLISTBOX:
            return OnCtlColorListBox(w, m);
        case WM_CONTEXTMENU:
            return OnContextMenuMessage(w, m);
        case WM_NOTIFY:
            return OnNotifyMessage(w, m);
        case WM_COMMAND:
            return OnCommandMessage(w, m);
        case WM_APP_GAME_EXITED:
            return OnGameExitedMessage(w, m);
        case WM_APP_STATUS:
            return OnStatusMessage(w, m);
        case WM_APP_SETUP_LOG:
        case WM_APP_STEP_STATE:
        case WM_APP_ASK:
        case WM_APP_SETUP_DONE:
        case WM_APP_PROGRESS:
            return OnSetupRunMessage(w, message, wparam, lparam);
        case WM_APP_PAGE_EVENT:
            return OnPageEventMessage(w, m);
        default:
            return m.Default();
    }
}
