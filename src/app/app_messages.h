#pragma once
// Messages through which the setup worker and the game-exit watcher reach the main
// window. Posted messages that carry text pass a heap std::wstring (allocated with new)
// in lParam; the window deletes it on every path.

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
