#pragma once
// Process start-up: the command line, finding launcher.ini, the one-launcher-per-title rule,
// and creating the main window with its message loop. main.cpp strings these together.

#include <windows.h>

#include <string>
#include <vector>

#include "manifest/manifest.h"

struct CommandLine {
    std::wstring manifest_path;  // from --manifest <path>; empty when not given
    bool play = false;           // --play
    bool check = false;          // --check: load and report, no window
    bool print_launch = false;   // --print-launch: print what Play would run
    std::wstring passthrough;    // everything after --, quoted for the game's command line
};

// argv as CommandLineToArgvW returns it; argv[0] is the program and is skipped.
// Options are exact and case-sensitive; anything else before -- is ignored.
CommandLine ParseCommandLine(const std::vector<std::wstring>& argv);

// The quoting that CommandLineToArgvW undoes: the argument unchanged when it holds no space,
// tab or double quote and is not empty, else wrapped in double quotes with inner quotes and
// the backslashes before them escaped.
std::wstring QuoteArgument(const std::wstring& arg);

// The full path of the first launcher.ini in start_folder or one of its parents, or empty.
// A drive root is only searched when it is start_folder itself.
std::wstring FindManifest(const std::wstring& start_folder);

// "Local\Corvane." + title, with every backslash after "Local\" turned into "_".
std::wstring MutexName(const std::wstring& title);

// The main window's caption: title + " – Corvane" (en dash). A second launcher finds the
// first one's window by it.
std::wstring WindowTitle(const std::wstring& title);

// The start-up error box: OK only, the error icon. Returns when the user has dismissed it.
void ShowStartupError(const std::wstring& text, const std::wstring& caption);

// Process-wide state that start-up hands to the window: the window procedure reads it, and
// GUI tests fill it before creating a window.
struct AppState {
    Manifest manifest;         // with the user's values loaded and filters resolved
    std::wstring passthrough;  // arguments after --, for every launch
    std::wstring window_title;
    HINSTANCE instance = nullptr;
};
AppState& App();

// The window class's icons: index 0 of the game executable (large and small), else the
// launcher's own icon (resource id 1 of `instance`) at the system's large and small metrics,
// else the system's application icon. `small` is never null when `large` is not.
struct WindowIcons {
    HICON large = nullptr;
    HICON small = nullptr;
};
WindowIcons LoadWindowIcons(HINSTANCE instance, const std::wstring& game_exe);

// Top-left corner that centres a window of the given outer rectangle on a work area; each
// half is a signed division rounding toward zero.
POINT CentredPosition(const RECT& window, const RECT& work_area);

// Registers the "Corvane" window class, with the game executable's icons when it has any,
// else the launcher's own (resource id 1), else the system's application icon.
void RegisterMainWindowClass(HINSTANCE instance);

// Creates the main window (720 x 520 to start with; the window procedure sizes it to its
// pages) and centres it on the work area of its monitor. Null on failure.
HWND CreateMainWindow(HINSTANCE instance);

// Pumps messages until WM_QUIT. An open in-place rename in the saves list gets its keys
// directly; everything else goes through IsDialogMessageW for Tab, Enter and Esc. Returns 0.
int RunMessageLoop(HWND main_window);
