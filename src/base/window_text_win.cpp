/*
 * Reads a control's text into a buffer with room for the terminator, then cuts it to the count
 * copied.
 */
#include "base/window_text_win.h"

std::wstring TextOf(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}
