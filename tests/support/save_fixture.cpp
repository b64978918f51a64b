/*
 * Creates, reads and removes save folders through Win32 calls that take exact paths, so names
 * ending in a dot or space survive. A fixture object holds only its root folder; its methods build
 * below that and return plain paths, and the exact form is applied just before a call. Links are
 * made and removed through Windows where that works and through Unix tools under Wine. The last
 * part finds Wine's trash and cleans a test's entries out of it.
 */
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "base/handles_win.h"
#include "support/save_fixture.h"

namespace {

// Creates the folder and its parents, each by its exact name.
void MakeFolders(const std::wstring& path) {
    // Starts behind the "C:\" of a drive path. For "C:\a\b" it creates "C:\a", then finds no
    // further backslash, takes the whole path and stops. Folders that already exist just make
    // CreateDirectoryW fail, which is ignored.
    for (std::size_t at = path.find(L'\\', 3);; at = path.find(L'\\', at + 1)) {
        CreateDirectoryW(ExactFixturePath(path.substr(0, at)).c_str(), nullptr);
        if (at == std::wstring::npos)
            break;
    }
}

std::wstring ParentOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L'\\'));
}

void SetWriteTime(const std::wstring& path, std::uint64_t time) {
    // Asks only for the right to change attributes, which is all SetFileTime needs, and leaves the
    // data alone.
    OwnedHandle file(CreateFileW(ExactFixturePath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    FILETIME value{static_cast<DWORD>(time & 0xFFFFFFFF), static_cast<DWORD>(time >> 32)};
    if (file.Valid())
        SetFileTime(file.Get(), nullptr, nullptr, &value);
}

}  // namespace

std::vector<std::uint8_t> SaveMetaUtf16(const std::vector<std::wstring>& lines) {
    // The byte order mark for little-endian UTF-16; `put` keeps to that order, so "A" becomes 41
    // 00.
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    auto put = [&](wchar_t c) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    };
    for (const std::wstring& line : lines) {
        for (wchar_t c : line)
            put(c);
        // Every line gets its CR LF, the last one included.
        put(L'\r');
        put(L'\n');
    }
    return bytes;
}

std::vector<std::uint8_t> SaveMetaUtf8(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> HeaderBytes(const std::wstring& name, std::size_t total) {
    // Works in at least 264 bytes (8 + 128 * 2) so that the name always fits, even when `total` is
    // 10; the final resize cuts the excess off. With the default 400, bytes 264 to 399 keep the
    // filler.
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(total, 264), 0xAA);
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    for (std::size_t i = 0; i < 128; ++i) {
        const wchar_t unit = i < name.size() ? name[i] : 0;
        // High byte first, the opposite of SaveMetaUtf16: a name starting with "A" puts 00 at byte
        // 8 and 41 at byte 9.
        bytes[8 + 2 * i] = static_cast<std::uint8_t>((unit >> 8) & 0xFF);
        bytes[9 + 2 * i] = static_cast<std::uint8_t>(unit & 0xFF);
    }
    bytes.resize(total);
    return bytes;
}

// The time fields stay zero, which makes it midnight. 1 January 1601 is the start of FILETIME and
// gives 0, which AddFile takes as "leave the time alone".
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
    MakeFolders(path);
    return path;
}

std::wstring SaveFolderFixture::AddXbox360Save(const std::wstring& save) const {
    const std::wstring path = folder_ + L"\\00000001\\" + save;
    MakeFolders(path);
    // Prepares the folder HeaderPath points into; the header file itself is left to the caller.
    MakeFolders(folder_ + L"\\Headers\\00000001");
    return path;
}

std::wstring SaveFolderFixture::HeaderPath(const std::wstring& save) const {
    return folder_ + L"\\Headers\\00000001\\" + save + L".header";
}

std::wstring SaveFolderFixture::AddFile(const std::wstring& path, std::uint64_t size,
                                        std::uint64_t time) const {
    MakeFolders(ParentOf(path));
    {
        // The inner block closes the handle before the time is set, so the size change is finished
        // by then and cannot replace the requested time.
        OwnedHandle file(CreateFileW(ExactFixturePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(size);
        // Sets the length by moving the end of the file, without writing any data, so large sizes
        // need no buffer.
        if (file.Valid() && SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN))
            SetEndOfFile(file.Get());
    }
    if (time != 0)
        SetWriteTime(path, time);
    return path;
}

// Like the overload above, but with real content. An empty vector still leaves an empty file,
// because CREATE_ALWAYS has made it. The path is returned whether or not the writing worked.
std::wstring SaveFolderFixture::AddFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes,
                                        std::uint64_t time) const {
    MakeFolders(ParentOf(path));
    {
        OwnedHandle file(CreateFileW(ExactFixturePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (file.Valid() && !bytes.empty())
            WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    if (time != 0)
        SetWriteTime(path, time);
    return path;
}

std::vector<std::uint8_t> FileBytes(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    // Shares reading, writing and deleting, so a file that someone else still holds open can be
    // read if their share mode allows it.
    OwnedHandle file(CreateFileW(ExactFixturePath(path).c_str(), GENERIC_READ,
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
    // Cuts the buffer to what was really read; a failed read has set the count to 0 and so gives
    // an empty result.
    bytes.resize(read);
    return bytes;
}

bool PathExists(const std::wstring& path) {
    return GetFileAttributesW(ExactFixturePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring ExactFixturePath(const std::wstring& path) {
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    return drive && path.find(L'/') == std::wstring::npos ? L"\\\\?\\" + path : path;
}

void RemoveTreeExactly(const std::wstring& path) {
    const std::wstring exact = ExactFixturePath(path);
    const DWORD attributes = GetFileAttributesW(exact.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // DeleteFileW refuses read-only files, so the attribute is cleared first.
        SetFileAttributesW(exact.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(exact.c_str());
        return;
    }
    // A folder link is not listed, so nothing behind it is touched. Real folders are emptied first
    // because RemoveDirectoryW takes only empty ones.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        for (const std::wstring& name : FilesMatching(path, L"*"))
            if (name != L"." && name != L"..")
                RemoveTreeExactly(path + L"\\" + name);
    RemoveDirectoryW(exact.c_str());
}

namespace {

// Runs a Unix tool of the system Wine runs on (`tool` a Unix path) with the Unix forms of
// `paths` as its arguments, then waits a bounded moment for `done`: Wine starts a Unix program
// without a process handle that could be waited for. False where there is no Wine or when
// `done` never came.
bool RunUnixTool(const char* tool, const std::wstring& options, const std::vector<std::wstring>& paths,
                 const std::function<bool()>& done) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    using DosName = wchar_t*(CDECL*)(const char*);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // Only Wine's kernel32 exports these two functions, so finding them is also the test for Wine.
    const auto unix_name = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    const auto dos_name =
        reinterpret_cast<DosName>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (!unix_name || !dos_name)
        return false;
    // The converted names are allocated on the process heap and belong to this function until the
    // HeapFree calls at the end.
    std::vector<char*> names;
    for (const std::wstring& path : paths)
        names.push_back(unix_name(path.c_str()));
    wchar_t* program = dos_name(tool);
    bool finished = false;
    // One path that could not be converted cancels the run, but the clean-up below still happens.
    if (program && std::find(names.begin(), names.end(), nullptr) == names.end()) {
        std::wstring command = std::filesystem::path(tool).filename().wstring() + L" " + options;
        for (const char* name : names) {  // the test folders' paths hold no spaces
            command += L" ";
            for (const char* c = name; *c; ++c)
                command += static_cast<wchar_t>(static_cast<unsigned char>(*c));
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        // CreateProcessW may write into the command line, so it gets the string's own buffer.
        if (CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process)) {
            OwnedHandle thread(process.hThread), child(process.hProcess);
            // At most 1000 checks with 10 ms between them, so about ten seconds before giving up.
            for (int i = 0; i < 1000 && !finished; ++i) {
                finished = done();
                if (!finished)
                    Sleep(10);
            }
        }
    }
    for (char* name : names)
        if (name)
            HeapFree(GetProcessHeap(), 0, name);
    if (program)
        HeapFree(GetProcessHeap(), 0, program);
    return finished;
}

}  // namespace

bool MakeLink(const std::wstring& link, const std::wstring& target, bool folder) {
    const DWORD flags =
        (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // Success also requires that the link can be seen; otherwise the Unix tool gets its turn. The
    // argument order there is ln's: target first, then link.
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) && PathExists(link))
        return true;
    return RunUnixTool("/bin/ln", L"-s", {target, link},
                       [&] { return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

bool RemoveLink(const std::wstring& link, bool folder) {
    // A link that is already gone counts as removed.
    if (!PathExists(link))
        return true;
    // Windows removes a link as itself; Wine would remove what a folder link points to, so
    // there the link goes with the system's own rm, which never follows it.
    if (!GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"))
        return folder ? RemoveDirectoryW(link.c_str()) != FALSE : DeleteFileW(link.c_str()) != FALSE;
    return RunUnixTool("/bin/rm", L"-f", {link}, [&] { return !PathExists(link); });
}

std::vector<std::wstring> FilesMatching(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(ExactFixturePath(folder + L"\\" + pattern).c_str(), &data);
    // A missing folder and a pattern without matches both give an empty list.
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        // For "*" this includes "." and "..", which RemoveTreeExactly has to skip.
        names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::wstring WineTrashFolder() {
    wchar_t buffer[1040] = {};
    // Only an absolute Unix path is accepted. Wine shows the Unix root as drive Z:, so "/data"
    // becomes "Z:/data\Trash".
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
    // Without this return the paths below would start at the root of the current drive.
    if (trash.empty())
        return;
    std::error_code ignored;
    for (const std::wstring& n : names_) {
        std::filesystem::remove_all(std::filesystem::path(trash + L"\\files\\" + n), ignored);
        std::filesystem::remove(std::filesystem::path(trash + L"\\info\\" + n + L".trashinfo"), ignored);
    }
}
