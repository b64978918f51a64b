/*
 * Small text helpers for the manifest code; none of them reports an error, so odd input comes back
 * as some plain value.
 */
#include "manifest/ini.h"

#include <cwchar>
#include <cwctype>

std::wstring Trim(const std::wstring& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::iswspace(text[begin]))
        ++begin;
    while (end > begin && std::iswspace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::wstring ToLower(const std::wstring& text) {
    std::wstring lower = text;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

// There is one piece more than there are separators, and pieces are not trimmed: "a||b" gives "a",
// "" and "b", and empty text gives one empty piece.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::wstring::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Reads as far as the digits go: "12px" is 12, and text without a number is 0.
std::int32_t ParseInt32(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    // Accumulate with room for one digit past the 32-bit range, then saturate, so an
    // absurdly long number reads as the nearest limit instead of wrapping around.
    std::int64_t magnitude = 0;
    // The limit is 2147483648, the size of INT32_MIN, so "-2147483648" stays exact while the same
    // digits without the minus are cut to 2147483647 below.
    constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - L'0');
        if (magnitude > kLimit)
            magnitude = kLimit;
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Text that does not start with a number gives 0.0; the C locale decides the decimal mark.
double ParseDouble(const std::wstring& text) {
    return std::wcstod(text.c_str(), nullptr);
}
