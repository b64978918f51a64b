#pragma once
// corvane.exe --setup: the Setup page's run without a window, for a game project's CI and for
// players without a desktop session.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct Manifest;

struct ConsoleSetupOptions {
    bool game_copy_given = false;
    std::wstring game_copy;  // --game-copy <path>: replaces the stored game copy
    bool yes = false;        // --yes: every question is answered Yes (otherwise No)
};

// Exit codes of --setup.
enum ConsoleSetupExit : int {
    kSetupFinished = 0,
    kSetupFailed = 1,  // the failure message is on standard error
    kSetupCancelled = 2,
    kNoSetup = 3,
};

// Runs the manifest's setup on this thread with the same worker as the window: each log line
// goes to standard output as it is written to the setup log, questions and messages go to
// standard error, Ctrl+C and Ctrl+Break cancel like the Cancel button. Takes the game title's
// single-instance mutex first. `manifest` is loaded; the user settings are loaded here.
// Tests pass `console_joined`, called with the cancel flag once the console is joined and its
// Ctrl+C handled, before anything is read or written.
int RunConsoleSetup(Manifest& manifest, const ConsoleSetupOptions& options,
                    const std::function<void(const std::atomic<std::uint8_t>&)>& console_joined = {});

// One line on standard error (or the console started from): for --setup's messages before a
// run, such as a manifest that does not load.
void WriteStandardError(const std::wstring& line);
