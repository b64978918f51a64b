#pragma once
// Runs the built corvane.exe as a separate process for the start-up tests, and finds the
// windows it shows.

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the temporary folder, removed with everything in it.
class StartupScratch {
public:
    StartupScratch();
    ~StartupScratch();
    StartupScratch(const StartupScratch&) = delete;
    StartupScratch& operator=(const StartupScratch&) = delete;

    std::wstring Path(const std::wstring& relative = L"") const;
    void Write(const std::wstring& relative, const std::wstring& text) const;  // UTF-8
    bool Exists(const std::wstring& relative) const;
    void MakeFolder(const std::wstring& relative) const;

private:
    std::filesystem::path path_;
};

// One launcher process; terminated on destruction if it is still running.
class LauncherProcess {
public:
    LauncherProcess() = default;
    ~LauncherProcess();
    LauncherProcess(const LauncherProcess&) = delete;
    LauncherProcess& operator=(const LauncherProcess&) = delete;

    // Starts `program` (default: the built corvane.exe) with `args`. With capture_output, its
    // standard output goes to a pipe that Output() reads once the process has ended.
    // `folder` is its current folder (default: this process's). A `show_command` other than
    // SW_SHOWDEFAULT is handed over as a starting program does, through STARTUPINFO.
    bool Start(const std::vector<std::wstring>& args, bool capture_output = false,
               const std::wstring& program = L"", const std::wstring& folder = L"",
               WORD show_command = SW_SHOWDEFAULT);

    // Waits for the process to end (at most `limit_ms`, a guard against a hung launcher).
    bool WaitForExit(DWORD limit_ms = 30000);
    DWORD ExitCode() const;
    std::wstring Output();  // UTF-8 decoded
    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_; }

    // The first visible top-level window of this process with the class and caption, waiting for
    // the process to become idle and then for the window (at most `limit_ms`). Null if none.
    HWND WaitForWindow(const wchar_t* window_class, const std::wstring& caption,
                       DWORD limit_ms = 20000) const;

private:
    HANDLE process_ = nullptr;
    HANDLE output_read_ = nullptr;
    DWORD id_ = 0;
};

// The text of a message box (its static item 0xFFFF).
std::wstring MessageBoxText(HWND box);

// The icon a message box shows, or null. Only comparable with LoadIconW(nullptr, IDI_ERROR)
// inside the box's own process: Wine gives each process its own handles for system icons.
HICON MessageBoxIcon(HWND box);

// The first visible dialog box of this process with the caption, or null.
HWND FindOwnDialog(const std::wstring& caption);
