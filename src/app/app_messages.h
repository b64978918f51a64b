#pragma once
// Messages through which the setup worker and the game-exit watcher reach the main
// window, and through which a page tells the window of an event. Posted messages that carry text pass a heap
// std::wstring (allocated with new) in lParam; the window deletes it on every path.

#include <windows.h>

#include <cstdint>

#include "setup/report.h"  // StepState

inline constexpr UINT WM_APP_GAME_EXITED = WM_APP + 1;  // wParam: exit code
inline constexpr UINT WM_APP_SETUP_LOG = WM_APP + 2;    // lParam: heap text ending in CR LF
inline constexpr UINT WM_APP_STATUS = WM_APP + 3;       // lParam: heap text
inline constexpr UINT WM_APP_STEP_STATE = WM_APP + 4;   // wParam: step row, lParam: StepState
inline constexpr UINT WM_APP_ASK = WM_APP + 5;          // sent; lParam: the sender's own text
inline constexpr UINT WM_APP_SETUP_DONE = WM_APP + 6;   // wParam: nonzero on success, lParam: heap text
inline constexpr UINT WM_APP_PROGRESS = WM_APP + 7;     // wParam: 0..1000

// Sent by a page to the window, which tells the pages that care: pages never call each other.
inline constexpr UINT WM_APP_PAGE_EVENT = WM_APP + 8;  // wParam: PageEvent
enum class PageEvent : WPARAM {
    SettingsChanged,    // a value shown changed: the launch preview follows
    ShownValuesWanted,  // the values shown become the values in memory (before they are used)
    ProfileRenamed,     // the profile setting holds a new name: its box and the preview follow
    GameStarted,        // Play started the game
    GameExited,         // the game has ended
    SetupPageWanted,    // the Setup page is to be shown
    SetupFinished,      // a setup run has ended: the status line follows the game's state
    FirstPageWanted,    // the first page after Setup is to be shown
};
