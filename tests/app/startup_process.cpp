/*
 * Gives the start-up tests scratch folders, child launcher processes and window lookups. A test
 * writes its files through StartupScratch, calls Start, then either reads Output and waits for the
 * exit or looks for a window by class and caption. Start fills in the process handle, the id and,
 * when capturing, the read end of a pipe; the destructor closes what is held. Searches in the
 * child and in the test's own process share MatchWindow, which gets its WindowSearch through the
 * callback parameter.
 */
#include <fstream>

#include "app/startup.h"
#include "base/process_start_win.h"
#include "startup_process.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

StartupScratch::StartupScratch() {
    // The process id keeps test programs that run at once apart, the counter keeps the folders of
    // one program apart: -1234-0, then -1234-1.
    static int next = 0;
    path_ = fs::temp_directory_path() /
            (L"corvane-startup-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(next++));
    // Process ids are reused, so a folder of the same name may be left from an earlier run.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

StartupScratch::~StartupScratch() {
    // The overload with an error code does not throw; an exception leaving a destructor would end
    // the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::wstring StartupScratch::Path(const std::wstring& relative) const {
    return relative.empty() ? path_.wstring() : (path_ / relative).wstring();
}

void StartupScratch::Write(const std::wstring& relative, const std::wstring& text) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    // With no buffer the call only returns the byte count needed. The length is passed explicitly,
    // so no terminating null is counted. Empty text gives 0 and an empty file.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    // Binary mode keeps the caller's line ends; text mode would turn \r\n into \r\r\n.
    std::ofstream(file, std::ios::binary) << bytes;
}

void StartupScratch::MakeFolder(const std::wstring& relative) const {
    fs::create_directories(path_ / relative);
}

bool StartupScratch::Exists(const std::wstring& relative) const {
    return fs::exists(path_ / relative);
}

LauncherProcess::~LauncherProcess() {
    if (process_) {
        // A wait of 0 only asks whether the process still runs. TerminateProcess returns before
        // the process is gone, so the second wait gives it time to let go of its files.
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
    }
    if (output_read_) {
        CloseHandle(output_read_);
    }
}

bool LauncherProcess::Start(const std::vector<std::wstring>& args, bool capture_output,
                            const std::wstring& program, const std::wstring& folder, WORD show_command) {
    const std::wstring exe = program.empty() ? BuiltProgram(L"corvane.exe") : program;
    // By convention the first item of a command line is the program itself; the launcher's own
    // arguments follow it.
    std::wstring command_line = QuoteArgument(exe);
    for (const std::wstring& arg : args) {
        command_line += L" " + QuoteArgument(arg);
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (show_command != SW_SHOWDEFAULT) {
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = show_command;
    }
    HANDLE output_write = nullptr;
    if (capture_output) {
        SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
        // Large enough for any report, so the child never blocks on a full pipe.
        if (!CreatePipe(&output_read_, &output_write, &inheritable, 1 << 20)) {
            return false;
        }
        // Both ends were created inheritable; the read end is taken back so that the child gets
        // the write end alone.
        SetHandleInformation(output_read_, HANDLE_FLAG_INHERIT, 0);
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdOutput = output_write;
        startup.hStdError = output_write;
        startup.hStdInput = nullptr;
    }
    PROCESS_INFORMATION info = {};
    const BOOL started = StartProcess([&] {
        // CreateProcessW may write into the command line, hence the mutable data(). Handles are
        // inherited only when there is a pipe to hand over.
        return CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, capture_output, 0, nullptr,
                              folder.empty() ? nullptr : folder.c_str(), &startup, &info) != FALSE;
    });
    if (output_write) {
        // As long as this copy of the write end is open, ReadFile in Output would keep waiting
        // after the child has ended.
        CloseHandle(output_write);
    }
    if (!started) {
        return false;
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
    return true;
}

bool LauncherProcess::WaitForExit(DWORD limit_ms) {
    return process_ && WaitForSingleObject(process_, limit_ms) == WAIT_OBJECT_0;
}

DWORD LauncherProcess::ExitCode() const {
    // While the process still runs this yields STILL_ACTIVE (259), so WaitForExit has to succeed
    // first.
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

std::wstring LauncherProcess::Output() {
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // Ends when ReadFile fails because the last write handle is closed. Decoding waits until all
    // bytes are joined, as a UTF-8 character may be split between two reads.
    while (output_read_ && ReadFile(output_read_, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

namespace {

struct WindowSearch {
    DWORD process_id;
    const wchar_t* window_class;
    const std::wstring* caption;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t class_name[64] = {};
    wchar_t caption[512] = {};
    GetClassNameW(window, class_name, 64);
    GetWindowTextW(window, caption, 512);
    // The caption must match in full. Returning FALSE stops the enumeration, so the first match is
    // the one kept.
    if (owner == search->process_id && IsWindowVisible(window) && search->caption->compare(caption) == 0 &&
        lstrcmpW(class_name, search->window_class) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND LauncherProcess::WaitForWindow(const wchar_t* window_class, const std::wstring& caption,
                                    DWORD limit_ms) const {
    // Idle means the launcher is waiting in a message loop: its window, or its message box,
    // normally exists by then. The short polling afterwards only covers slow first paints.
    WaitForInputIdle(process_, limit_ms);
    const ULONGLONG deadline = GetTickCount64() + limit_ms;
    for (;;) {
        WindowSearch search = {id_, window_class, &caption, nullptr};
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            return search.found;
        }
        // This wait is both the 50 ms pause between two searches and the test for a process that
        // has ended and can show no window any more.
        if (GetTickCount64() > deadline || WaitForSingleObject(process_, 50) == WAIT_OBJECT_0) {
            return nullptr;
        }
    }
}

std::wstring MessageBoxText(HWND box) {
    wchar_t text[2048] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 2048);
    return text;
}

namespace {

BOOL CALLBACK FindIcon(HWND child, LPARAM param) {
    wchar_t class_name[16] = {};
    GetClassNameW(child, class_name, 16);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    // The kind of a static control is a number in the low bits of its style, not a flag, so it is
    // masked out before the comparison.
    if (lstrcmpiW(class_name, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        *reinterpret_cast<HICON*>(param) = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HICON MessageBoxIcon(HWND box) {
    HICON icon = nullptr;
    EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&icon));
    return icon;
}

HWND FindOwnDialog(const std::wstring& caption) {
    WindowSearch search = {GetCurrentProcessId(), L"#32770", &caption, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
