#pragma once
// Runs the launcher executable of this build as a separate process, the way a script or a
// game project's build would, and collects what it printed.

#include <string>
#include <vector>

struct LauncherRun {
    bool started = false;
    long exit_code = -1;
    std::wstring output;                  // standard output, UTF-8 decoded
    bool output_held_after_exit = false;  // LauncherOutput::Watched only
};

enum class LauncherOutput {
    Captured,  // standard output on a pipe read until the launcher ends; the rest on the null device
    None,      // no standard handles at all, as when started from the desktop
    // Standard output on a pipe, as under `corvane --play | more`, looked at once the launcher
    // has ended: does another process (the game it started) still hold its write end?
    Watched,
};

// corvane.exe with the arguments (quoted as needed); waits until it ends.
LauncherRun RunLauncher(const std::vector<std::wstring>& arguments,
                        LauncherOutput output = LauncherOutput::Captured);

// Text without its final line break.
std::wstring WithoutFinalLineBreak(const std::wstring& text);
