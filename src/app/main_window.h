#pragma once
// The launcher's one top-level window (class "Corvane"): its window procedure and
// the two controls that start-up needs to reach.

#include <windows.h>

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The Saves page list view, or null when the manifest declares no saves or no window exists.
HWND SavesListControl();

// The "Play" button of the bottom bar, or null when no window exists.
HWND PlayButton();
