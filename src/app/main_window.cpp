#include "app/main_window.h"

#include "app/app_messages.h"
#include "app/commands.h"
#include "app/launcher_page.h"
#include "app/layout.h"
#include "app/pages.h"
#include "app/paint.h"
#include "app/setting_controls.h"
#include "app/setup_page.h"
#include "app/startup.h"
#include "app/unfinished.h"
#include "app/window_state.h"
#include "manifest/manifest.h"
#include "manifest/user_settings.h"

#include <commctrl.h>

#include <atomic>
#include <memory>

namespace {

std::unique_ptr<WindowState> g_state;
std::atomic<HWND> g_window_for_threads{nullptr};

int FirstPage() {
    const WindowState& w = Window();
    const Manifest& m = TheManifest();
    if (IsSetupNeeded(m))
        return 0;
    // Someone who has saved or played before lands on the Launcher page.
    if (m.user_values.launcher_values_stored)
        return w.launcher_page;
    return w.first_page;
}

void OnBackgroundChanged(Manifest&) {
    if (!HasWindowState())
        return;
    LoadBackgroundAndLogo();
    LayoutWindow();
}

LRESULT OnCreate(HWND window) {
    g_state = std::make_unique<WindowState>();
    WindowState& w = *g_state;
    w.window = window;
    g_window_for_threads = window;
    w.dpi = static_cast<int>(GetDpiForWindow(window));
    if (w.dpi <= 0)
        w.dpi = 96;
    w.window_brush = GetSysColorBrush(COLOR_WINDOW);

    LoadBackgroundAndLogo();
    SetBackgroundChangedHandler(OnBackgroundChanged);
    CreateFonts();
    BuildPages();
    ApplyFonts();
    LoadControls();
    RefreshStepList();
    RefreshRunSetupButton(true);
    RefreshGameCopyNote();
    LayoutWindow();
    ShowPage(FirstPage());
    RefreshLaunchPreview();
    RefreshStatusLine();
    return 0;
}

void OnClose() {
    WindowState& w = Window();
    if (w.setup.worker) {
        if (MessageBoxW(w.window, L"Setup is still running. Stop it and quit?", GameTitle().c_str(),
                        MB_ICONQUESTION | MB_YESNO) != IDYES)
            return;
        w.setup.cancel.exchange(1);
        if (w.setup.job)
            TerminateJobObject(w.setup.job, 1);
    }
    DestroyWindow(w.window);
}

void OnDestroy() {
    WindowState& w = Window();
    SetBackgroundChangedHandler({});
    if (w.background_brush)
        DeleteObject(w.background_brush);
    if (w.background_bitmap)
        DeleteObject(w.background_bitmap);
    w.background_brush = nullptr;
    w.background_bitmap = nullptr;
    PostQuitMessage(0);
}

// After the last message: the fonts go with the window state. A game still running keeps
// its handle open until the process ends; its watcher's post then finds no window.
void OnFinalDestroy() {
    g_window_for_threads = nullptr;
    WindowState& w = *g_state;
    for (HFONT font : {w.normal_font, w.small_font, w.title_font})
        if (font)
            DeleteObject(font);
    g_state.reset();
}

void OnDpiChanged(WPARAM wparam, LPARAM lparam) {
    WindowState& w = Window();
    w.dpi = HIWORD(wparam);
    const auto* suggested = reinterpret_cast<const RECT*>(lparam);
    SetWindowPos(w.window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER);
    CreateFonts();
    ApplyFonts();
    LayoutWindow();
}

// Takes ownership of a heap string posted by another thread.
std::unique_ptr<std::wstring> TakeText(LPARAM lparam) {
    return std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(lparam));
}

}  // namespace

WindowState& Window() {
    return *g_state;
}

bool HasWindowState() {
    return g_state != nullptr;
}

HWND MainWindowForThreads() {
    return g_window_for_threads.load();
}

Manifest& TheManifest() {
    return App().manifest;
}

const std::wstring& Passthrough() {
    return App().passthrough;
}

const std::wstring& GameTitle() {
    return App().manifest.title;
}

int Scale(int units) {
    return MulDiv(units, Window().dpi, 96);
}

void SetStatus(const std::wstring& text) {
    if (HasWindowState() && Window().status)
        SetWindowTextW(Window().status, text.c_str());
}

HWND SavesListControl() {
    return HasWindowState() ? Window().saves_list : nullptr;
}

HWND PlayButton() {
    return HasWindowState() ? Window().play : nullptr;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CREATE)
        return OnCreate(window);
    if (!g_state || g_state->window != window) {
        // Heap strings posted to a window whose state is gone are still freed.
        if (message == WM_APP_SETUP_LOG || message == WM_APP_STATUS || message == WM_APP_SETUP_DONE)
            TakeText(lparam);
        return DefWindowProcW(window, message, wparam, lparam);
    }
    WindowState& w = *g_state;

    switch (message) {
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_NCDESTROY:
            OnFinalDestroy();
            break;
        case WM_ERASEBKGND:
        case WM_PRINTCLIENT:
            if (PaintBackground(reinterpret_cast<HDC>(wparam)))
                return 1;
            break;
        case WM_DPICHANGED:
            OnDpiChanged(wparam, lparam);
            return 0;
        case WM_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight = static_cast<UINT>(Scale(28));
            return TRUE;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
            if (item->CtlID == kIdNavigation && item->itemID != static_cast<UINT>(-1)) {
                DrawNavigationItem(*item);
                return TRUE;
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<LRESULT>(
                StaticColors(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam)));
        case WM_CTLCOLORLISTBOX:
            if (HBRUSH brush =
                    NavigationListColors(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam)))
                return reinterpret_cast<LRESULT>(brush);
            break;
        case WM_CONTEXTMENU:
            if (OnContextMenu(reinterpret_cast<HWND>(wparam), lparam))
                return 0;
            break;
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (OnNotify(lparam, result))
                return result;
            break;
        }
        case WM_COMMAND:
            if (OnCommand(wparam, lparam))
                return 0;
            break;
        case WM_APP_GAME_EXITED:
            OnGameExited(static_cast<DWORD>(wparam));
            return 0;
        case WM_APP_SETUP_LOG:
            if (const auto text = TakeText(lparam))
                AppendSetupLog(*text);
            return 0;
        case WM_APP_STATUS:
            if (const auto text = TakeText(lparam))
                SetStatus(*text);
            return 0;
        case WM_APP_STEP_STATE:
            if (wparam < w.step_states.size())
                w.step_states[wparam] = static_cast<std::int32_t>(lparam);
            RefreshStepList();
            return 0;
        case WM_APP_ASK:
            return MessageBoxW(window, reinterpret_cast<const wchar_t*>(lparam), GameTitle().c_str(),
                               MB_ICONWARNING | MB_YESNO);
        case WM_APP_SETUP_DONE: {
            const auto text = TakeText(lparam);
            OnSetupDone(wparam != 0, text ? *text : std::wstring());
            return 0;
        }
        case WM_APP_PROGRESS:
            SendMessageW(w.progress, PBM_SETPOS, wparam, 0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
