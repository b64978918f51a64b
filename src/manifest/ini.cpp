#include "manifest/ini.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "base/text.h"

namespace {

constexpr DWORD kListBufferSize = 65536;

// A profile list (a section's lines, the section names) read whole: the profile functions cut
// a list that does not fit and then return exactly size - 2, so the buffer grows until the
// list comes back shorter than that. Returns the zero-separated items up to the first empty one.
template <typename Call>
std::vector<std::wstring> ReadZeroList(Call call) {
    DWORD size = kListBufferSize;
    std::vector<wchar_t> buffer;
    DWORD length = 0;
    for (;;) {
        buffer.assign(size, L'\0');
        length = call(buffer.data(), size);
        if (length < size - 2)
            break;
        size *= 4;
    }
    // The list ends in an empty string; terminating after `length` guarantees that ending.
    buffer[length] = L'\0';
    buffer[length + 1] = L'\0';
    std::vector<std::wstring> items;
    const wchar_t* at = buffer.data();
    while (*at != L'\0') {
        std::wstring item(at);
        at += item.size() + 1;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

std::wstring ReadIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& default_value) {
    DWORD size = 4096;
    for (;;) {
        std::vector<wchar_t> buffer(size, L'\0');
        DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), default_value.c_str(),
                                                buffer.data(), size, file.c_str());
        // A result this close to the buffer's size may have been cut: read again, larger.
        if (length < size - 2)
            return std::wstring(buffer.data(), length);
        size *= 4;
    }
}

std::vector<IniEntry> ReadIniSection(const std::wstring& file, const std::wstring& section) {
    const std::vector<std::wstring> lines = ReadZeroList([&](wchar_t* buffer, DWORD size) {
        return GetPrivateProfileSectionW(section.c_str(), buffer, size, file.c_str());
    });
    std::vector<IniEntry> entries;
    for (const std::wstring& raw : lines) {
        std::wstring line = Trim(raw);
        if (line.empty() || line[0] == L';' || line[0] == L'#')
            continue;
        std::size_t equals = line.find(L'=');
        if (equals == std::wstring::npos)
            continue;
        entries.push_back({Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))});
    }
    return entries;
}

std::vector<std::wstring> ReadIniSectionNames(const std::wstring& file) {
    return ReadZeroList([&](wchar_t* buffer, DWORD size) {
        return GetPrivateProfileSectionNamesW(buffer, size, file.c_str());
    });
}

bool WriteIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value) {
    // The profile functions drop a pair of enclosing single quotes as well as double ones, so a
    // leading single quote needs the same protection as a leading double quote.
    bool quote = !value.empty() && (std::iswspace(value.front()) || std::iswspace(value.back()) ||
                                    value.front() == L'"' || value.front() == L'\'');
    std::wstring written = quote ? L"\"" + value + L"\"" : value;
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), written.c_str(), file.c_str()) != FALSE;
}

namespace {

std::wstring WithoutEnclosingQuotes(const std::wstring& value) {
    if (value.size() > 1 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

IniKeys ReadIniKeys(const std::wstring& file, const std::wstring& section) {
    IniKeys keys;
    keys.file = file;
    keys.section = section;
    const std::vector<std::wstring> lines = ReadZeroList([&](wchar_t* buffer, DWORD size) {
        return GetPrivateProfileSectionW(section.c_str(), buffer, size, file.c_str());
    });
    for (const std::wstring& raw : lines) {
        std::wstring line = Trim(raw);
        std::size_t equals = line.find(L'=');
        if (equals == std::wstring::npos)
            continue;
        keys.values.try_emplace(ToLower(Trim(line.substr(0, equals))),
                                WithoutEnclosingQuotes(Trim(line.substr(equals + 1))));
    }
    return keys;
}

std::wstring IniValue(const IniKeys& keys, const std::wstring& key, const std::wstring& default_value) {
    // The section call leaves out lines that begin with ";", yet a per-key read still answers
    // such a key: ask the file for those few.
    if (std::wstring name = Trim(key); !name.empty() && name[0] == L';')
        return ReadIniString(keys.file, keys.section, key, default_value);
    auto found = keys.values.find(ToLower(key));
    return found == keys.values.end() ? default_value : found->second;
}
