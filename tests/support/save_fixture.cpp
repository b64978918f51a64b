#include <windows.h>

#include <filesystem>

#include "base/handles_win.h"
#include "support/pe_fixture.h"
#include "support/save_fixture.h"

namespace {

void SetWriteTime(const std::wstring& path, std::uint64_t time) {
    OwnedHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    FILETIME value{static_cast<DWORD>(time & 0xFFFFFFFF), static_cast<DWORD>(time >> 32)};
    if (file.Valid())
        SetFileTime(file.Get(), nullptr, nullptr, &value);
}

}  // namespace

std::vector<std::uint8_t> SaveMetaUtf16(const std::vector<std::wstring>& lines) {
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    auto put = [&](wchar_t c) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    };
    for (const std::wstring& line : lines) {
        for (wchar_t c : line)
            put(c);
        put(L'\r');
        put(L'\n');
    }
    return bytes;
}

std::vector<std::uint8_t> SaveMetaUtf8(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> HeaderBytes(const std::wstring& name, std::size_t total) {
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(total, 264), 0xAA);
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    for (std::size_t i = 0; i < 128; ++i) {
        const wchar_t unit = i < name.size() ? name[i] : 0;
        bytes[8 + 2 * i] = static_cast<std::uint8_t>((unit >> 8) & 0xFF);
        bytes[9 + 2 * i] = static_cast<std::uint8_t>(unit & 0xFF);
    }
    bytes.resize(total);
    return bytes;
}

std::uint64_t FileTimeOfDay(int year, int month, int day) {
    SYSTEMTIME system{};
    system.wYear = static_cast<WORD>(year);
    system.wMonth = static_cast<WORD>(month);
    system.wDay = static_cast<WORD>(day);
    FILETIME time{};
    SystemTimeToFileTime(&system, &time);
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

SaveFolderFixture::SaveFolderFixture(std::wstring saves_folder) : folder_(std::move(saves_folder)) {
    std::filesystem::create_directories(std::filesystem::path(folder_));
}

std::wstring SaveFolderFixture::AddXboxSave(const std::wstring& save) const {
    const std::wstring path = folder_ + L"\\" + save;
    std::filesystem::create_directories(std::filesystem::path(path));
    return path;
}

std::wstring SaveFolderFixture::AddXbox360Save(const std::wstring& save) const {
    const std::wstring path = folder_ + L"\\00000001\\" + save;
    std::filesystem::create_directories(std::filesystem::path(path));
    std::filesystem::create_directories(std::filesystem::path(folder_ + L"\\Headers\\00000001"));
    return path;
}

std::wstring SaveFolderFixture::HeaderPath(const std::wstring& save) const {
    return folder_ + L"\\Headers\\00000001\\" + save + L".header";
}

std::wstring SaveFolderFixture::AddFile(const std::wstring& path, std::uint64_t size,
                                        std::uint64_t time) const {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        OwnedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(size);
        if (file.Valid() && SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN))
            SetEndOfFile(file.Get());
    }
    if (time != 0)
        SetWriteTime(path, time);
    return path;
}

std::wstring SaveFolderFixture::AddFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes,
                                        std::uint64_t time) const {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteBinaryFile(path, bytes);
    if (time != 0)
        SetWriteTime(path, time);
    return path;
}

std::vector<std::uint8_t> FileBytes(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    OwnedHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &size))
        return bytes;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() &&
        !ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        read = 0;
    bytes.resize(read);
    return bytes;
}

bool PathExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> FilesMatching(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + L"\\" + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::wstring WineTrashFolder() {
    wchar_t buffer[1040] = {};
    if (GetEnvironmentVariableW(L"XDG_DATA_HOME", buffer, 1040) > 0 && buffer[0] == L'/')
        return L"Z:" + std::wstring(buffer) + L"\\Trash";
    if (GetEnvironmentVariableW(L"WINEHOMEDIR", buffer, 1040) == 0)
        return {};
    std::wstring home = buffer;
    if (home.rfind(L"\\??\\", 0) == 0)
        home = home.substr(4);
    return home + L"\\.local\\share\\Trash";
}

std::wstring UniqueSaveName(const wchar_t* stem) {
    static unsigned counter = 0;
    return std::wstring(stem) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++);
}

TrashCleaner::~TrashCleaner() {
    const std::wstring trash = WineTrashFolder();
    if (trash.empty())
        return;
    std::error_code ignored;
    for (const std::wstring& n : names_) {
        std::filesystem::remove_all(std::filesystem::path(trash + L"\\files\\" + n), ignored);
        std::filesystem::remove(std::filesystem::path(trash + L"\\info\\" + n + L".trashinfo"), ignored);
    }
}
