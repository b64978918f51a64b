/*
 * Converts text by calling the Windows converter twice, first for the size and then to fill a
 * buffer of that size. Lengths are passed explicitly, so embedded nulls survive and no terminator
 * is added.
 */
#include "base/utf8_win.h"

#include <windows.h>

#include <algorithm>

std::string ToUtf8(const std::wstring& text) {
    std::string bytes;
    AppendUtf8(bytes, text);
    return bytes;
}

void AppendUtf8(std::string& out, const std::wstring& text) {
    // Empty text passes this test too, so the converter is not called with a zero length, which it
    // treats as an error.
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; })) {
        out.append(text.begin(), text.end());
        return;
    }
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(size));
    // If the second call fails, out returns to its former content.
    if (WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data() + at, size, nullptr, nullptr) != size)
        out.resize(at);
}

std::wstring FromUtf8(const std::string& bytes) {
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text.data(), size);
    return text;
}
