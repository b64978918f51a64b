#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <climits>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/window_state.h"
#include "base/text.h"
#include "manifest/paths.h"

void ShowStartupError(const std::wstring& text, const std::wstring& caption) {
    // Load errors and refusals name paths and command lines, which a message box cannot wrap.
    MessageBoxW(nullptr, FitForMessageBox(text).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

WindowIcons LoadWindowIcons(HINSTANCE instance, const std::wstring& game_exe) {
    WindowIcons icons;
    if (!game_exe.empty()) {
        const UINT extracted = ExtractIconExW(game_exe.c_str(), 0, &icons.large, &icons.small, 1);
        // Wine leaves stray values in both outputs when it extracts nothing (0, or UINT_MAX for
        // a missing file); only a positive count means they are icons.
        if (extracted == 0 || extracted == UINT_MAX) {
            icons = WindowIcons();
        }
    }
    if (!icons.large) {
        if (icons.small) {
            DestroyIcon(icons.small);
            icons.small = nullptr;
        }
        LoadIconMetric(instance, MAKEINTRESOURCEW(1), LIM_LARGE, &icons.large);
        LoadIconMetric(instance, MAKEINTRESOURCEW(1), LIM_SMALL, &icons.small);
        if (!icons.large) {
            icons.large = LoadIconW(nullptr, IDI_APPLICATION);
        }
    }
    if (!icons.small) {
        icons.small = icons.large;
    }
    return icons;
}

void RegisterMainWindowClass(HINSTANCE instance, const Manifest& manifest) {
    // The same executable that Play starts.
    const WindowIcons icons =
        LoadWindowIcons(instance, ResolvePath(manifest.root, ExpandPlaceholders(manifest, manifest.exe)));

    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.style = 0;
    window_class.lpfnWndProc = MainWindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = icons.large;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    window_class.lpszClassName = L"Corvane";
    window_class.hIconSm = icons.small;
    RegisterClassExW(&window_class);
}

HWND CreateMainWindow(const WindowStart& start) {
    HWND window = CreateWindowExW(0, L"Corvane", WindowTitle(start.manifest->title).c_str(),
                                  WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 720, 520, nullptr, nullptr, start.instance,
                                  const_cast<WindowStart*>(&start));
    if (!window) {
        return nullptr;
    }
    // Its first layout (in WM_CREATE) has sized it and put it in the middle of the work area.
    return window;
}

int RunMessageLoop(HWND main_window) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Enter and Esc must reach an in-place rename, not press the window's buttons. The
        // saves list's notifications keep the rename's edit in the state (null when none is open,
        // and once the window is gone).
        const auto* state =
            reinterpret_cast<const MainWindow*>(GetWindowLongPtrW(main_window, GWLP_USERDATA));
        const HWND label_edit = state ? state->label_edit : nullptr;
        if (label_edit && message.hwnd == label_edit) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            continue;
        }
        if (!IsDialogMessageW(main_window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return 0;
}
