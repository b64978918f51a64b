// The launcher's entry point: command line, manifest, one launcher per game title, then either
// the game started at once (--play) or the main window.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

// Some GDI+ headers use unqualified min and max, which NOMINMAX takes away.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "app/console_output.h"
#include "app/console_setup.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/window_state.h"
#include "base/files.h"
#include "base/handles_win.h"
#include "base/text.h"
#include "launch/compose.h"
#include "launch/preview.h"
#include "launch/start_game.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"
#include "manifest/settings.h"
#include "manifest/user_settings.h"

namespace {

constexpr wchar_t kNoManifestMessage[] =
    L"No launcher.ini was found next to the launcher or in any parent folder.\n\n"
    L"Pass one with --manifest <path>.";

// Looked up at run time: the function only exists from Windows 10 version 1703 on.
void DeclarePerMonitorDpiAware() {
    using SetContextFunction = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) {
        return;
    }
    auto set_context = reinterpret_cast<SetContextFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (set_context) {
        set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
}

std::vector<std::wstring> ProcessArguments() {
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) {
        return args;
    }
    for (int i = 0; i < count; ++i) {
        args.emplace_back(argv[i]);
    }
    LocalFree(argv);
    return args;
}

std::wstring LauncherFolder() {
    wchar_t buffer[kPathBufferSize] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(kPathBufferSize));
    return DirectoryOf(std::wstring(buffer, length < kPathBufferSize ? length : kPathBufferSize - 1));
}

// --check, --print-launch, --version and --help answer on standard output when the launcher was given one (a
// pipe or a file, as under a script or Wine), else on the console it was started from.
void PrintLine(const std::wstring& text) {
    ConsoleStream(STD_OUTPUT_HANDLE).Write(text + L"\r\n");
}

// Whether `corvane.exe --setup` of this title is running (it holds this beside the title's mutex).
bool SetupRunsElsewhere(const std::wstring& title) {
    const OwnedHandle run(OpenMutexW(SYNCHRONIZE, FALSE, SetupRunMutexName(title).c_str()));
    return run.Valid();
}

// Another launcher holds this title's mutex: bring its window forward. It may still be
// building its window, so keep looking for about five seconds. A setup without a window has
// none to bring forward: the player is told instead.
void ActivateFirstLauncher(const std::wstring& title, const std::wstring& window_title) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        HWND window = FindWindowW(L"Corvane", window_title.c_str());
        if (window) {
            if (IsIconic(window)) {
                ShowWindow(window, SW_RESTORE);
            }
            SetForegroundWindow(GetLastActivePopup(window));
            return;
        }
        if (SetupRunsElsewhere(title)) {
            const std::wstring text = L"The setup of " + title +
                                      L" is running elsewhere (corvane.exe --setup).\n\n"
                                      L"Start the launcher again once it has finished.";
            MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
            return;
        }
        Sleep(100);
    }
}

// A start-up failure goes where the mode's output goes: --setup's standard error, the report
// options' standard output, else an error box.
void ReportStartupError(const CommandLine& command_line, const std::wstring& text) {
    if (command_line.setup) {
        WriteStandardError(text);
    } else if (command_line.check || command_line.print_launch) {
        PrintLine(text);
    } else {
        ShowStartupError(text, L"Corvane");
    }
}

void StartWindowServices() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    Gdiplus::GdiplusStartupInput gdiplus_input;
    gdiplus_input.GdiplusVersion = 1;
    gdiplus_input.DebugEventCallback = nullptr;
    gdiplus_input.SuppressBackgroundThread = FALSE;
    gdiplus_input.SuppressExternalCodecs = FALSE;
    ULONG_PTR gdiplus_token = 0;
    Gdiplus::GdiplusStartup(&gdiplus_token, &gdiplus_input, nullptr);

    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&controls);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
    DeclarePerMonitorDpiAware();

    const CommandLine command_line = ParseCommandLine(ProcessArguments());
    // Answered before anything else: they need no manifest and change nothing.
    if (command_line.help || command_line.version) {
        PrintLine(command_line.help ? UsageText() : VersionText());
        return 0;
    }
    const bool console_only = command_line.check || command_line.print_launch || command_line.setup;

    std::wstring manifest_path = command_line.manifest_path;
    if (manifest_path.empty()) {
        manifest_path = FindManifest(LauncherFolder());
        if (manifest_path.empty()) {
            ReportStartupError(command_line, kNoManifestMessage);
            return 1;
        }
    }

    Manifest manifest;
    std::wstring error;
    if (!LoadManifest(manifest_path, manifest, error)) {
        ReportStartupError(command_line, error);
        return 1;
    }
    const std::wstring window_title = WindowTitle(manifest.title);

    if (command_line.setup) {
        // The setup without a window: the mutex, the user settings and the run are its own.
        return RunConsoleSetup(manifest,
                               {command_line.game_copy_given, command_line.game_copy, command_line.yes});
    }
    if (console_only) {
        // Reports only: no single-instance rule, no window, nothing written.
        // Neither pretends: user settings that could not be read, or a launch Windows would
        // refuse, fail as a broken manifest does.
        LoadUserSettings(manifest);
        ResolveAllFilters(manifest);
        std::wstring problem = manifest.user_values.unreadable;
        if (problem.empty())
            problem = ComposeLaunch(manifest, command_line.passthrough).refusal;
        if (!problem.empty()) {
            PrintLine(problem);
            return 1;
        }
        PrintLine(command_line.check ? std::wstring(L"OK")
                                     : LaunchPreviewText(manifest, command_line.passthrough));
        return 0;
    }

    if (!TakeInstanceMutex(manifest.title)) {
        ActivateFirstLauncher(manifest.title, window_title);
        return 0;
    }

    LoadUserSettings(manifest);
    ResolveAllFilters(manifest);

    // Settings that could not be read are not the player's: the window says so instead.
    if (command_line.play && !IsSetupNeeded(manifest) && manifest.user_values.unreadable.empty()) {
        const OwnedHandle game(StartGame(manifest, command_line.passthrough, error));
        if (!game) {
            ShowStartupError(error, manifest.title);
            return 1;
        }
        return 0;
    }

    StartWindowServices();
    RegisterMainWindowClass(instance, manifest);
    WindowStart start;
    start.manifest = &manifest;
    start.passthrough = command_line.passthrough;
    start.instance = instance;
    HWND window = CreateMainWindow(start);
    if (!window) {
        return 1;
    }
    ShowWindow(window, show_command);
    if (const MainWindow* state = MainWindowOf(window); state && state->play) {
        SetFocus(state->play);
    }
    if (!manifest.user_values.unreadable.empty()) {
        const std::wstring text =
            manifest.user_values.unreadable +
            L"\n\nThe values shown are the defaults. Save asks before it writes over this file.";
        MessageBoxW(window, FitForMessageBox(text).c_str(), manifest.title.c_str(), MB_OK | MB_ICONWARNING);
    }
    return RunMessageLoop(window);
}
