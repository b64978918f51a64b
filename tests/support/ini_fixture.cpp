/*
 * Gives a test a private folder below the temp path and fills it with INI files. The constructor
 * creates the folder and keeps its absolute path without a trailing separator, so the other
 * methods can join names to it with one backslash.
 */
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "support/ini_fixture.h"

namespace {

std::wstring UniqueName() {
    // Keeps names apart when two are made within the same clock tick.
    static std::atomic<unsigned> counter{0};
    return L"corvane-ini-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++);
}

std::wstring Absolute(const std::wstring& path) {
    wchar_t buffer[1040];
    DWORD length = GetFullPathNameW(path.c_str(), 1040, buffer, nullptr);
    // A result of 1040 or more is the size needed, not a path, so the input is returned unchanged.
    return length == 0 || length >= 1040 ? path : std::wstring(buffer, length);
}

}  // namespace

IniTempFolder::IniTempFolder() {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / UniqueName();
    std::filesystem::create_directories(folder);
    path_ = Absolute(folder.wstring());
    while (!path_.empty() && (path_.back() == L'\\' || path_.back() == L'/'))
        path_.pop_back();
}

IniTempFolder::~IniTempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::wstring IniTempFolder::PathOf(const std::wstring& relative) const {
    return path_ + L"\\" + relative;
}

std::wstring IniTempFolder::Write(const std::wstring& relative, const std::string& text) const {
    std::filesystem::path file = PathOf(relative);
    std::filesystem::create_directories(file.parent_path());
    std::string crlf;
    for (char c : text) {
        // Expects bare LF in the text. The binary stream below adds no second CR.
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << crlf;
    return file.wstring();
}

std::wstring IniTempFolder::MakeFolder(const std::wstring& relative) const {
    std::filesystem::create_directories(std::filesystem::path(PathOf(relative)));
    return PathOf(relative);
}

std::wstring WithFolder(const std::wstring& text, const IniTempFolder& folder) {
    std::wstring result = text;
    const std::wstring marker = L"%DIR%";
    std::size_t at = 0;
    while ((at = result.find(marker, at)) != std::wstring::npos) {
        result.replace(at, marker.size(), folder.path());
        // Continues behind the inserted path, so the inserted text is not searched again.
        at += folder.path().size();
    }
    return result;
}
