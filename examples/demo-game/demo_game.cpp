// demo-game: a stand-in for a recompiled game, for trying the launcher and for its tests.
// It writes down what it was given and exits. Built twice from this one file: demo-game.exe
// (console program) and demo-game-gui.exe (windowed program).
//
// Arguments (any other argument is only reported, as a real game would ignore it):
//   --out PATH      also write the report to the file PATH (UTF-8, replaced if it exists)
//   --env NAME      report the environment variable NAME, set or not (repeat for more)
//   --report PREFIX report every variable whose name begins with PREFIX, in any letter case
//                   (repeat for more)
//   --stderr TEXT   write TEXT and a line break to standard error after the report
//   --exit CODE     end with the exit code CODE (a decimal number; default 0)
//   --ready NAME    once the report is written, signal the named event NAME
//   --wait NAME     then wait until the named event NAME is signalled before exiting
//   --show          show the report in a message box (for people trying the windowed build)
//
// The report goes to standard output when that is usable, and to --out when given. One
// item a line:
//   command_line=<the command line as the process received it>
//   argc=<count>              then argv[0]=... argv[1]=... as the C runtime split them
//   cwd=<current folder>
//   env NAME=value            or "env NAME unset", for each --env, in argument order
//   env NAME=value            for each variable matching a --report prefix, as the
//                             environment block lists them
//   stdin=KIND, stdout=KIND, stderr=KIND (a line each), where KIND is one of
//       none (no handle), invalid (a value that is no handle here), console, file, pipe,
//       char (another character device, such as the null device), unknown
//   console_window=yes|no     whether the process has a console window
//   console_title=<title>     only when the process has a console
//   exit=<code>

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Options {
    std::wstring out_path;
    std::vector<std::wstring> env_names;
    std::vector<std::wstring> env_prefixes;
    std::wstring stderr_text;
    bool write_stderr = false;
    int exit_code = 0;
    std::wstring ready_event;
    std::wstring wait_event;
    bool show = false;
};

Options ParseOptions(int argc, wchar_t** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == L"--show") {
            options.show = true;
        } else if (!has_value) {
            continue;
        } else if (arg == L"--out") {
            options.out_path = argv[++i];
        } else if (arg == L"--env") {
            options.env_names.push_back(argv[++i]);
        } else if (arg == L"--report") {
            options.env_prefixes.push_back(argv[++i]);
        } else if (arg == L"--stderr") {
            options.stderr_text = argv[++i];
            options.write_stderr = true;
        } else if (arg == L"--exit") {
            options.exit_code = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
        } else if (arg == L"--ready") {
            options.ready_event = argv[++i];
        } else if (arg == L"--wait") {
            options.wait_event = argv[++i];
        }
    }
    return options;
}

std::wstring HandleKind(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr)
        return L"none";
    if (handle == INVALID_HANDLE_VALUE)
        return L"invalid";
    SetLastError(NO_ERROR);
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK:
            return L"file";
        case FILE_TYPE_PIPE:
            return L"pipe";
        case FILE_TYPE_CHAR: {
            DWORD mode = 0;
            return GetConsoleMode(handle, &mode) ? L"console" : L"char";
        }
        default:
            return GetLastError() == NO_ERROR ? L"unknown" : L"invalid";
    }
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    }
    return true;
}

std::wstring PrefixedVariables(const std::vector<std::wstring>& prefixes) {
    std::wstring text;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block)
        return text;
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring line = entry;
        for (const std::wstring& prefix : prefixes) {
            if (StartsWithNoCase(line, prefix)) {
                text += L"env " + line + L"\n";
                break;
            }
        }
    }
    FreeEnvironmentStringsW(block);
    return text;
}

std::wstring Report(int argc, wchar_t** argv, const Options& options) {
    std::wstring text = L"command_line=" + std::wstring(GetCommandLineW()) + L"\n";
    text += L"argc=" + std::to_wstring(argc) + L"\n";
    for (int i = 0; i < argc; ++i)
        text += L"argv[" + std::to_wstring(i) + L"]=" + argv[i] + L"\n";

    wchar_t folder[1040] = {};
    GetCurrentDirectoryW(static_cast<DWORD>(std::size(folder)), folder);
    text += L"cwd=" + std::wstring(folder) + L"\n";

    for (const std::wstring& name : options.env_names) {
        const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
        if (size == 0) {
            // Tells an empty variable from a missing one.
            text += GetLastError() == ERROR_ENVVAR_NOT_FOUND ? L"env " + name + L" unset\n"
                                                             : L"env " + name + L"=\n";
            continue;
        }
        std::wstring value(size, L'\0');
        value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), size));
        text += L"env " + name + L"=" + value + L"\n";
    }

    if (!options.env_prefixes.empty())
        text += PrefixedVariables(options.env_prefixes);

    text += L"stdin=" + HandleKind(STD_INPUT_HANDLE) + L"\n";
    text += L"stdout=" + HandleKind(STD_OUTPUT_HANDLE) + L"\n";
    text += L"stderr=" + HandleKind(STD_ERROR_HANDLE) + L"\n";
    text += std::wstring(L"console_window=") + (GetConsoleWindow() ? L"yes" : L"no") + L"\n";
    wchar_t title[512] = {};
    if (GetConsoleTitleW(title, static_cast<DWORD>(std::size(title))) > 0) {
        text += L"console_title=" + std::wstring(title) + L"\n";
    }
    text += L"exit=" + std::to_wstring(options.exit_code) + L"\n";
    return text;
}

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

void WriteText(HANDLE handle, const std::wstring& text) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string bytes = Utf8(text);
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void WriteReportFile(const std::wstring& path, const std::wstring& text) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    WriteText(file, text);
    CloseHandle(file);
}

void SignalEvent(const std::wstring& name) {
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    if (!event)
        return;
    SetEvent(event);
    CloseHandle(event);
}

void WaitForEvent(const std::wstring& name) {
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    if (!event)
        return;
    WaitForSingleObject(event, INFINITE);
    CloseHandle(event);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const Options options = ParseOptions(argc, argv);
    const std::wstring report = Report(argc, argv, options);

    if (!options.out_path.empty())
        WriteReportFile(options.out_path, report);
    WriteText(GetStdHandle(STD_OUTPUT_HANDLE), report);
    if (options.write_stderr)
        WriteText(GetStdHandle(STD_ERROR_HANDLE), options.stderr_text + L"\n");
    if (options.show)
        MessageBoxW(nullptr, report.c_str(), L"demo-game", MB_OK | MB_ICONINFORMATION);

    if (!options.ready_event.empty())
        SignalEvent(options.ready_event);
    if (!options.wait_event.empty())
        WaitForEvent(options.wait_event);
    return options.exit_code;
}
