#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// One "key=value" line of an INI section, in file order.
struct IniEntry {
    std::wstring key;
    std::wstring value;
};

// Thin layer over the Win32 private-profile functions. Nothing is cached: every call
// reopens the file. The readers report no error; a missing file reads as empty. Nothing read
// is ever cut: every buffer grows until the value, the section or the name list fits whole.
std::wstring ReadIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& default_value);
std::vector<IniEntry> ReadIniSection(const std::wstring& file, const std::wstring& section);
std::vector<std::wstring> ReadIniSectionNames(const std::wstring& file);
// Values with a leading or trailing blank, or a leading double or single quote, are stored
// quoted so that ReadIniString gives them back unchanged. False when the file could not be
// written (a missing folder, a read-only file).
bool WriteIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value);

// One section read with a single profile call, for looking up many keys without a call each.
// Lookups follow GetPrivateProfileStringW: keys match without regard to letter case, the first
// of several equal keys wins, and the value comes without its blanks and without one pair of
// enclosing double or single quotes.
struct IniKeys {
    std::wstring file;
    std::wstring section;
    std::unordered_map<std::wstring, std::wstring> values;  // by lower-cased key
};
IniKeys ReadIniKeys(const std::wstring& file, const std::wstring& section);
// What ReadIniString would give for the key of that section.
std::wstring IniValue(const IniKeys& keys, const std::wstring& key, const std::wstring& default_value);

// The one-character default that tells a missing key from an empty value.
inline constexpr wchar_t kAbsentMarker[] = L"\x0001";
