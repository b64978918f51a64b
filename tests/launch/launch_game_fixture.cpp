/*
 * Builds the game folder and manifest for tests that start a real game, runs the game and reads
 * back what it reported. GameFolder prepares the files, PlayToEnd starts the game and waits for
 * it, and ReadReport then turns the report file into lines and key/value maps. The report is
 * complete once the game has ended, so it is read after the wait. ScopedNoStandardHandles changes
 * handles of the whole test process, not of one object.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "launch/start_game.h"
#include "launch_game_fixture.h"
#include "support/test_paths.h"

GameFolder::GameFolder(GameBuild build) {
    folder_.MakeFolder(L"bin");
    const std::wstring program =
        BuiltProgram(build == GameBuild::Console ? L"demo-game.exe" : L"demo-game-gui.exe");
    CopyFileW(program.c_str(), GamePath().c_str(), FALSE);
    manifest = TestManifest(folder_.path(), L"bin\\game.exe");
    // This follows the assignment of the whole manifest, which would otherwise overwrite it. The
    // quotes keep a folder path with spaces as one argument.
    manifest.args = L"--out \"{root}\\report.txt\"";
    manifest.user_values.show_console = false;
}

namespace {
constexpr DWORD kStandardStreams[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
}

ScopedNoStandardHandles::ScopedNoStandardHandles() {
    for (int i = 0; i < 3; ++i) {
        saved_[i] = GetStdHandle(kStandardStreams[i]);
        SetStdHandle(kStandardStreams[i], nullptr);
    }
}

ScopedNoStandardHandles::~ScopedNoStandardHandles() {
    for (int i = 0; i < 3; ++i)
        SetStdHandle(kStandardStreams[i], saved_[i]);
}

// Takes over the handle and closes it on a timeout too, so the caller must not use it afterwards.
long WaitAndClose(HANDLE process) {
    long code = -1;
    if (WaitForSingleObject(process, 60000) == WAIT_OBJECT_0) {
        DWORD exit_code = 0;
        if (GetExitCodeProcess(process, &exit_code))
            code = static_cast<long>(exit_code);
    }
    CloseHandle(process);
    return code;
}

long PlayToEnd(const Manifest& manifest, const std::wstring& passthrough, std::wstring& error) {
    const HANDLE process = StartGame(manifest, passthrough, error);
    return process ? WaitAndClose(process) : -2;
}

std::wstring FromUtf8(const std::string& bytes) {
    // MultiByteToWideChar treats a length of zero as an error, so empty input is answered here.
    if (bytes.empty())
        return {};
    // The first call measures and the second converts. With an explicit byte count no terminator
    // is added to the size.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

std::wstring ReadTextFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in)
        return {};
    return FromUtf8(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

GameReport ParseReport(const std::wstring& text) {
    GameReport report;
    report.read = !text.empty();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        // Without a final newline, end is the text size, so start moves past it and the loop
        // stops.
        start = end + 1;
        report.lines.push_back(line);
        const std::size_t eq = line.find(L'=');
        if (eq == std::wstring::npos)
            continue;
        // "env A=1=2" has its first equals sign at 5, which gives the name "A" and the value
        // "1=2". A line without one, such as "env A unset", is found in lines alone.
        if (line.rfind(L"env ", 0) == 0) {
            report.env.emplace(line.substr(4, eq - 4), line.substr(eq + 1));
        } else {
            report.items.emplace(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return report;
}

GameReport ReadReport(const std::wstring& path) {
    return ParseReport(ReadTextFile(path));
}
