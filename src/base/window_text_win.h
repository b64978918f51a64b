#pragma once
// Window helpers shared by every window of ours.

#include <windows.h>

#include <string>

// The control's whole text (GetWindowTextW).
std::wstring TextOf(HWND control);
