#pragma once
// The rules of process start-up: the command line, quoting, finding launcher.ini, the
// one-launcher-per-title mutex name, the window title and centring. main.cpp strings these
// together with the window (main_window.h).

#include <windows.h>

#include <string>
#include <vector>

struct CommandLine {
    std::wstring manifest_path;  // from --manifest <path>; empty when not given
    bool play = false;           // --play
    bool check = false;          // --check: load and report, no window
    bool print_launch = false;   // --print-launch: print what Play would run
    bool setup = false;          // --setup: run the setup without a window
    bool game_copy_given = false;
    std::wstring game_copy;    // --game-copy <path>, for --setup
    bool yes = false;          // --yes: --setup answers Yes to every question
    bool version = false;      // --version: print the version and exit
    bool help = false;         // --help, -h or /?: print the command line and exit
    std::wstring passthrough;  // everything after --, quoted for the game's command line
};

// argv as CommandLineToArgvW returns it; argv[0] is the program and is skipped.
// Options are exact and case-sensitive; anything else before -- is ignored.
CommandLine ParseCommandLine(const std::vector<std::wstring>& argv);

// "Corvane <version>", the version the build was made with (the same one as in the file's
// version resource and its application manifest).
std::wstring VersionText();

// The command line as the README gives it, line by line (without a final line break).
std::wstring UsageText();

// The quoting that CommandLineToArgvW undoes: the argument unchanged when it holds no space,
// tab or double quote and is not empty, else wrapped in double quotes with inner quotes and
// the backslashes before them escaped.
std::wstring QuoteArgument(const std::wstring& arg);

// The full path of the first launcher.ini in start_folder or one of its parents, or empty.
// A drive root is only searched when it is start_folder itself.
std::wstring FindManifest(const std::wstring& start_folder);

// "Local\Corvane." + title, with every backslash after "Local\" turned into "_".
std::wstring MutexName(const std::wstring& title);
// "Local\CorvaneSetup." + title, the same way: held beside the title's mutex while
// `corvane.exe --setup` runs, so that a launcher started meanwhile can tell the player why no
// window comes forward.
std::wstring SetupRunMutexName(const std::wstring& title);

// Takes the title's single-instance mutex (MutexName), held until the process exits; false when
// another launcher of the title holds it.
bool TakeInstanceMutex(const std::wstring& title);
// Creates the SetupRunMutexName mutex, held until the process exits.
void HoldSetupRunMutex(const std::wstring& title);

// The main window's caption: title + " – Corvane" (en dash). A second launcher finds the
// first one's window by it.
std::wstring WindowTitle(const std::wstring& title);

// Top-left corner that centres a window of the given outer rectangle on a work area; each
// half is a signed division rounding toward zero.
POINT CentredPosition(const RECT& window, const RECT& work_area);
