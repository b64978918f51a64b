#pragma once
// The launcher's main window in a benchmark's own process, made as start-up makes it.

#include <windows.h>

#include <commctrl.h>

#include "app/main_window.h"
#include "app/window_state.h"
#include "manifest/manifest.h"
#include "manifest/settings.h"
#include "manifest/user_settings.h"

// The window over the manifest at `path` (kept in `m`, which must outlive the window), with the
// player's values read and the filters resolved, shown without taking the focus. Null with
// `error` set when the manifest does not load or the window cannot be made.
inline HWND OpenBenchWindow(const std::wstring& path, Manifest& m, std::wstring& error) {
    if (!LoadManifest(path, m, error))
        return nullptr;
    LoadUserSettings(m);
    ResolveAllFilters(m);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WindowStart start;
    start.manifest = &m;
    start.instance = GetModuleHandleW(nullptr);
    RegisterMainWindowClass(start.instance, m);
    HWND window = CreateMainWindow(start);
    if (!window) {
        error = L"the window could not be made";
        return nullptr;
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}
