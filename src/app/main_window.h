#pragma once
// The launcher's one top-level window (class "Corvane"): its window procedure, its class and
// creation, and the message loop. The window's state is in window_state.h.

#include <windows.h>

#include <string>

struct Manifest;
struct WindowStart;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The start-up error box: OK only, the error icon. Returns when the user has dismissed it.
void ShowStartupError(const std::wstring& text, const std::wstring& caption);

// The window class's icons: index 0 of the game executable (large and small), else the
// launcher's own icon (resource id 1 of `instance`) at the system's large and small metrics,
// else the system's application icon. `small` is never null when `large` is not.
struct WindowIcons {
    HICON large = nullptr;
    HICON small = nullptr;
};
WindowIcons LoadWindowIcons(HINSTANCE instance, const std::wstring& game_exe);

// Registers the "Corvane" window class, with the game executable's icons when it has any,
// else the launcher's own (resource id 1), else the system's application icon.
void RegisterMainWindowClass(HINSTANCE instance, const Manifest& manifest);

// Creates the main window for what start-up hands it (720 x 520 to start with; the window
// procedure sizes it to its pages) and centres it on the work area of its monitor. Null on
// failure. `start` need only last the call; its manifest must outlive the window.
HWND CreateMainWindow(const WindowStart& start);

// Pumps messages until WM_QUIT. An open in-place rename in the saves list gets its keys
// directly; everything else goes through IsDialogMessageW for Tab, Enter and Esc. Returns 0.
int RunMessageLoop(HWND main_window);
