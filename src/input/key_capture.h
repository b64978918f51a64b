#pragma once

// The key capture dialog: a small modal window ("CorvaneKeyCapture") that waits for one key.

#include <windows.h>

#include <string>

#include "input/keys.h"

struct CaptureRequest {
    HWND owner = nullptr;  // the main window: disabled while the dialog is open
    std::wstring label;    // the setting the key is for
    KeyScheme scheme = KeyScheme::xbox;
    int dpi = 96;
    HFONT font = nullptr;  // the normal font, for the dialog's text and button
};

// Runs the dialog in a nested message loop and returns the key pressed, or null when the
// user cancels (Esc, Cancel, closing it), the dialog cannot be created, or the application
// is asked to quit meanwhile (the quit request is then posted again for the main loop).
// Key messages never reach any window while it runs; everything else is dispatched.
const KeyInfo* CaptureKey(const CaptureRequest& request);
