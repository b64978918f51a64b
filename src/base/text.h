#pragma once
// Text helpers every subsystem uses. No Windows header: this builds natively too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Without leading and trailing blanks (iswspace).
std::wstring Trim(const std::wstring& text);
std::wstring ToLower(const std::wstring& text);
// Cuts at every separator; empty pieces are kept, so the result has one more element than
// there are separators.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator);
// Case-sensitive.
bool StartsWith(std::wstring_view text, std::wstring_view prefix);
// Replaces every occurrence of `what`, continuing after the inserted text so that a
// replacement is never searched again. An empty `what` changes nothing.
void ReplaceAll(std::wstring& text, std::wstring_view what, std::wstring_view with);

// Decimal integer from the start of the text: blanks skipped, optional sign, digits up to the
// first other character; no digits give 0. A value beyond 64 bits reads as the nearest limit.
std::int64_t ParseInt64(std::wstring_view text);
// ParseInt64 held to the 32-bit range: a value beyond it reads as the nearest limit.
std::int32_t ParseInt32(std::wstring_view text);
// The longest floating-point number at the start of the text (wcstod); no number gives 0.
double ParseDouble(const std::wstring& text);

// A message box wraps its text only at blanks, so a long path or command line would make it
// wider than the screen. Each line longer than `max_line` keeps its start and its end around
// "…" (U+2026), and every run without blanks longer than `width` is broken into lines of at
// most `width` characters, after a '\' or '/' where there is one. Short text is unchanged.
std::wstring FitForMessageBox(const std::wstring& text, std::size_t width = 100, std::size_t max_line = 1000);
