/*
 * Asks Windows for the message of an error code and trims its end so that it fits into a longer
 * message.
 */
#include "base/errors.h"

#include <windows.h>

std::wstring SystemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The text sits in a buffer FormatMessageW allocated, so it is copied before LocalFree.
    std::wstring result = length && text ? std::wstring(text, length) : std::wstring();
    if (text)
        LocalFree(text);
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r' || result.back() == L' '))
        result.pop_back();
    return result.empty() ? L"error " + std::to_wstring(code) : result;
}
