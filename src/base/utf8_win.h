#pragma once
// UTF-16 text to UTF-8 bytes and back (WideCharToMultiByte / MultiByteToWideChar), for logs,
// pipes and files that hold UTF-8.

#include <string>

// Each UTF-16 unit sequence as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(const std::wstring& text);
// ToUtf8(text) appended to `out`. ASCII, most of any log, is copied directly.
void AppendUtf8(std::string& out, const std::wstring& text);
// UTF-8 bytes as UTF-16; an invalid sequence becomes U+FFFD.
std::wstring FromUtf8(const std::string& bytes);
