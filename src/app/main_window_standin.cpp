// Temporary window procedure so the launcher builds and runs before the real main window
// lands; main_window.cpp replaces this file.
#include "app/main_window.h"

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND SavesListControl() { return nullptr; }

HWND PlayButton() { return nullptr; }
