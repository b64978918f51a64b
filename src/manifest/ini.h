#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One "key=value" line of an INI section, in file order.
struct IniEntry {
    std::wstring key;
    std::wstring value;
};

// Thin layer over the Win32 private-profile functions. Nothing is cached: every call
// reopens the file. The readers report no error; a missing file reads as empty.
std::wstring ReadIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& default_value);
std::vector<IniEntry> ReadIniSection(const std::wstring& file, const std::wstring& section);
std::vector<std::wstring> ReadIniSectionNames(const std::wstring& file);
// Values with a leading or trailing blank, or a leading double or single quote, are stored
// quoted so that ReadIniString gives them back unchanged. False when the file could not be
// written (a missing folder, a read-only file).
bool WriteIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value);

// The one-character default that tells a missing key from an empty value.
inline constexpr wchar_t kAbsentMarker[] = L"\x0001";
