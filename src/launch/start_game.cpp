#include "launch/start_game.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/handles_win.h"
#include "base/inherit_only_win.h"
#include "base/process_start_win.h"
#include "base/text.h"
#include "launch/compose.h"
#include "manifest/ini.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"

namespace {

// Two log settings that differ only in letter case name one file here; opening it twice
// would rotate the first handle's fresh file away to the ".prev" name.
bool SameLogFile(const std::wstring& a, const std::wstring& b) {
    return ToLower(a) == ToLower(b);
}

HANDLE OpenShared(const wchar_t* name, SECURITY_ATTRIBUTES& inheritable) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                       OPEN_EXISTING, 0, nullptr);
}

// The launcher detaches from a console it allocated for the game, whether or not the game
// started; a game that did start keeps it.
struct ConsoleForGame {
    bool allocated = false;
    ~ConsoleForGame() {
        if (allocated)
            FreeConsole();
    }
};

// Why the game must not start now, or empty text: a missing executable, a plan Windows cannot
// take, a running copy of it, or a missing required file.
std::wstring RefusalFor(const Manifest& manifest, const LaunchPlan& plan) {
    if (!IsFile(plan.exe))
        return L"The game executable was not found:\n" + plan.exe + L"\n\nBuild the project first.";
    if (!plan.refusal.empty())
        return plan.refusal;
    if (const DWORD pid = FindRunningInstance(plan.exe)) {
        return manifest.title + L" is already running (pid " + std::to_wstring(pid) +
               L").\n\nClose it before starting it again.";
    }
    for (const IniEntry& required : manifest.require) {
        const std::wstring path = ResolvePath(manifest.root, ExpandPlaceholders(manifest, required.key));
        if (!Exists(path)) {
            std::wstring refusal = L"Required file not found:\n" + path;
            if (!required.value.empty())
                refusal += L"\n\n" + required.value;
            return refusal;
        }
    }
    return {};
}

struct ChildStdio {
    STARTUPINFOW startup{};
    BOOL inherit = FALSE;
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
};

// Where the game's standard handles go: a console of its own for a console game when the user
// wants one, else the logs and the null device. A windowed game without logs gets nothing.
// Every handle opened here goes into `handles`.
ChildStdio ChooseStandardHandles(const Manifest& manifest, bool console, HANDLE out, HANDLE err,
                                 HandleList& handles, ConsoleForGame& game_console) {
    ChildStdio stdio;
    stdio.startup.cb = sizeof(stdio.startup);
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

    if (console && manifest.user_values.show_console) {
        game_console.allocated = AllocConsole() != 0;
        if (game_console.allocated)
            SetConsoleTitleW(manifest.title.c_str());
        const HANDLE conout = handles.Add(OpenShared(L"CONOUT$", inheritable));
        const HANDLE conin = handles.Add(OpenShared(L"CONIN$", inheritable));
        stdio.startup.hStdInput = conin;
        stdio.startup.hStdOutput = out ? out : conout;
        stdio.startup.hStdError = err ? err : conout;
    } else if (console || out || err) {
        const HANDLE null_device = handles.Add(OpenShared(L"NUL", inheritable));
        stdio.startup.hStdInput = null_device;
        stdio.startup.hStdOutput = out ? out : null_device;
        stdio.startup.hStdError = err ? err : null_device;
        if (console)
            stdio.flags |= CREATE_NO_WINDOW;
    } else {
        return stdio;
    }
    stdio.startup.dwFlags = STARTF_USESTDHANDLES;
    stdio.inherit = TRUE;
    return stdio;
}

}  // namespace

HANDLE StartGame(const Manifest& manifest, const std::wstring& passthrough, std::wstring& error) {
    const LaunchPlan plan = ComposeLaunch(manifest, passthrough);
    error = RefusalFor(manifest, plan);
    if (!error.empty())
        return nullptr;

    std::wstring environment = EnvironmentBlock(plan.environment);
    const bool console = IsConsoleProgram(plan.exe);

    HandleList handles;
    HANDLE out = nullptr;
    HANDLE err = nullptr;
    if (!plan.stdout_path.empty())
        out = handles.Add(OpenLogForWriting(plan.stdout_path));
    // After a failed stdout open nothing will run, so the stderr log is left unrotated.
    if (!plan.stderr_path.empty() && out != INVALID_HANDLE_VALUE) {
        err = SameLogFile(plan.stderr_path, plan.stdout_path)
                  ? out
                  : handles.Add(OpenLogForWriting(plan.stderr_path));
    }
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        error = L"Could not open the log file for writing (is the game still running?)";
        return nullptr;
    }

    ConsoleForGame game_console;
    ChildStdio stdio = ChooseStandardHandles(manifest, console, out, err, handles, game_console);
    STARTUPINFOEXW startup{};
    startup.StartupInfo = stdio.startup;
    InheritOnly inherit_only;
    if (stdio.inherit && inherit_only.Limit(stdio.startup)) {
        startup.StartupInfo.cb = sizeof(startup);
        startup.lpAttributeList = inherit_only.List();
        stdio.flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    PROCESS_INFORMATION process{};
    const bool created = StartProcess([&] {
        std::wstring command_line = plan.command_line;
        return CreateProcessW(plan.exe.c_str(), command_line.data(), nullptr, nullptr, stdio.inherit,
                              stdio.flags, environment.data(), plan.workdir.c_str(), &startup.StartupInfo,
                              &process) != FALSE;
    });
    const DWORD last_error = GetLastError();
    handles.CloseAll();

    if (!created) {
        error = L"Could not start\n" + plan.command_line + L"\n\n" + SystemErrorText(last_error);
        return nullptr;
    }
    OwnedHandle thread(process.hThread);
    return process.hProcess;
}
