#pragma once
// A game folder for tests that really start the game: a copy of the stand-in game program
// (console or windowed build) under bin\, and a manifest that has it write its report into
// the folder. The copy gives every test its own executable path, so one test's running game
// never counts as "already running" for another.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "launch_test_util.h"
#include "manifest/manifest.h"
#include "support/ini_fixture.h"

enum class GameBuild { Console, Windowed };

struct GameReport {
    bool read = false;
    std::map<std::wstring, std::wstring> items;  // "key=value" lines, first one wins
    std::map<std::wstring, std::wstring> env;    // "env NAME=value" lines
    std::vector<std::wstring> lines;
    std::wstring Item(const std::wstring& key) const {
        const auto found = items.find(key);
        return found == items.end() ? L"(missing)" : found->second;
    }
};

class GameFolder {
public:
    explicit GameFolder(GameBuild build = GameBuild::Console);

    const std::wstring& root() const { return folder_.path(); }
    std::wstring PathOf(const std::wstring& relative) const { return folder_.PathOf(relative); }
    const IniTempFolder& folder() const { return folder_; }
    // bin\game.exe, the program the manifest starts.
    std::wstring GamePath() const { return PathOf(L"bin\\game.exe"); }
    std::wstring ReportPath() const { return PathOf(L"report.txt"); }

    // Starts nothing: `manifest` is ready to hand to StartGame, with the show-console option off.
    Manifest manifest;

private:
    IniTempFolder folder_;
};

// The launcher is a windowed program with no standard handles of its own, and a child that
// is given none may get copies of its parent's (Wine does that). Tests that look at what the
// game received clear the test program's handles around StartGame to match the launcher.
class ScopedNoStandardHandles {
public:
    ScopedNoStandardHandles();
    ~ScopedNoStandardHandles();
    ScopedNoStandardHandles(const ScopedNoStandardHandles&) = delete;
    ScopedNoStandardHandles& operator=(const ScopedNoStandardHandles&) = delete;

private:
    HANDLE saved_[3];
};

// Waits for the game to end (a generous limit only guards the test run against a hang),
// closes the handle and gives the exit code, or -1 when it did not end.
long WaitAndClose(HANDLE process);

// StartGame, then WaitAndClose: the game's exit code, or -2 with `error` set when it was refused.
long PlayToEnd(const Manifest& manifest, const std::wstring& passthrough, std::wstring& error);

std::wstring FromUtf8(const std::string& bytes);
// UTF-8 file contents as UTF-16; empty when the file cannot be read.
std::wstring ReadTextFile(const std::wstring& path);
bool FileExists(const std::wstring& path);

// The stand-in game's report (see its source for the format).
GameReport ParseReport(const std::wstring& text);
GameReport ReadReport(const std::wstring& path);
