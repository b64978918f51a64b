/*
 * Lets a copy of the test program play winget or a helper process, and records what a setup run
 * reports. RunHelperRoleIfAsked picks the role from the running file's name and its first
 * argument, then ends the process with the role's exit code; under another name it returns and the
 * program goes on. The recorder turns each report call into an event in one list guarded by a
 * mutex. Its query methods work on a copy of that list, so they can be called while another thread
 * is still reporting.
 */
#include "support/setup_helpers.h"
#include "base/process_start_win.h"

#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Writes straight to the handle with no buffer of its own, so text is handed over before a role
// sleeps or exits. Nothing translates line ends, so callers write CR LF themselves.
void Print(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

std::wstring ModulePath() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return path;
}

std::wstring FolderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring NameOf(const std::wstring& path) {
    // Without a separator, npos + 1 wraps to 0 and the whole text is the name. Lower case lets
    // "WinGet.EXE" match as well.
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(towlower(c));
    return name;
}

// The user Path value with `folder` appended (created as REG_EXPAND_SZ when absent).
bool AddToUserPath(const std::wstring& folder) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    wchar_t old[8192] = {};
    // Holds back one character, so a stored value without a terminator still ends in the buffer's
    // zero.
    DWORD bytes = sizeof(old) - sizeof(wchar_t);
    DWORD type = REG_EXPAND_SZ;
    std::wstring value;
    if (RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE*>(old), &bytes) == ERROR_SUCCESS)
        value = old;
    // "C:\a" becomes "C:\a;C:\b". Nothing looks for the folder in the old value, so a second call
    // adds it again.
    value += value.empty() ? folder : L";" + folder;
    // Keeps REG_SZ if the value had that type and uses REG_EXPAND_SZ otherwise. The size is in
    // bytes and includes the terminator.
    const bool ok = RegSetValueExW(key, L"Path", 0, type == REG_SZ ? REG_SZ : REG_EXPAND_SZ,
                                   reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// args[0] is the program itself, so the command starts at args[1]; arguments after the package
// name are ignored. Exit codes: 1 for an unknown command, 2 when the script cannot be created, 3
// when the user Path cannot be changed.
int Winget(const std::vector<std::wstring>& args) {
    if (args.size() >= 2 && args[1] == L"--version") {
        Print("v1.9.25200 (stand-in)\r\n");
        return 0;
    }
    if (args.size() >= 4 && args[1] == L"install" && args[2] == L"--id") {
        const std::wstring& name = args[3];
        const std::wstring folder = FolderOf(ModulePath()) + L"\\installed\\" + name;
        // CreateDirectoryW makes one level at a time, so the parent comes first. Results are
        // ignored because either folder may exist from an earlier install.
        CreateDirectoryW((FolderOf(ModulePath()) + L"\\installed").c_str(), nullptr);
        CreateDirectoryW(folder.c_str(), nullptr);
        HANDLE file = CreateFileW((folder + L"\\" + name + L".cmd").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 2;
        const std::string script = "@echo stand-in tool 1.0\r\n";
        DWORD written = 0;
        WriteFile(file, script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
        CloseHandle(file);
        if (!AddToUserPath(folder))
            return 3;
        Print("Found a stand-in package\r\nSuccessfully installed\r\n");
        return 0;
    }
    Print("stand-in winget: unknown command\r\n");
    return 1;
}

// Collects lines and prints them in blocks of a little over 60000 bytes, which saves a write per
// line. The reserved 65536 bytes have room for the line that crosses the limit, and the last Print
// sends the remainder.
int Chatty(int n) {
    std::string chunk;
    chunk.reserve(1 << 16);
    for (int i = 1; i <= n; ++i) {
        chunk += ChattyLine(i, n);
        chunk += "\r\n";
        if (chunk.size() > 60000) {
            Print(chunk);
            chunk.clear();
        }
    }
    Print(chunk);
    return 0;
}

// Starts a copy of this program in the "sleep" role; its thread handle is closed.
bool StartSleeper(BOOL inherit_handles, PROCESS_INFORMATION& child) {
    // The quotes keep a program path with spaces in one piece.
    std::wstring command_line = L"\"" + ModulePath() + L"\" sleep";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!StartProcess([&] {
            return CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, inherit_handles,
                                  CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child) != FALSE;
        }))
        return false;
    // On success the process handle in `child` is left open, and the caller has to close it.
    CloseHandle(child.hThread);
    return true;
}

int Parent() {
    PROCESS_INFORMATION child{};
    if (!StartSleeper(FALSE, child))
        return 2;
    // Printed only after the child has started, so whoever reads READY knows that both process ids
    // are real.
    Print("pids " + std::to_string(GetCurrentProcessId()) + " " + std::to_string(child.dwProcessId) +
          "\r\nREADY\r\n");
    // Stays alive as the parent until the child ends, for at most two minutes.
    WaitForSingleObject(child.hProcess, 120000);
    CloseHandle(child.hProcess);
    return 0;
}

// Prints `bytes` bytes of dots and never a line break.
int Unbroken(long long bytes) {
    // Works in blocks of 65536: for 100000 bytes it prints one full block, then 34464 dots, and
    // `left` drops below zero and ends the loop.
    const std::string chunk(1 << 16, '.');
    for (long long left = bytes; left > 0; left -= static_cast<long long>(chunk.size()))
        Print(left < static_cast<long long>(chunk.size()) ? chunk.substr(0, static_cast<std::size_t>(left))
                                                          : chunk);
    return 0;
}

// Signals the event of the handle number given, when this process has it: 0 when it did.
int Signal(const std::wstring& handle) {
    // An inherited handle has the same number in the child as in the parent, so the decimal number
    // is enough to name it. Without that handle SetEvent fails and the exit code is 3.
    return SetEvent(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::stoull(handle)))) ? 0 : 3;
}

// Starts a copy of itself that sleeps, handing it every handle it may inherit, and ends at
// once: the copy is left running.
int Leave() {
    PROCESS_INFORMATION child{};
    if (!StartSleeper(TRUE, child))
        return 2;
    // Closing the handle does not end the copy. Handles it inherited, such as an inheritable
    // output pipe, stay open until it exits.
    CloseHandle(child.hProcess);
    Print("left " + std::to_string(child.dwProcessId) + " running\r\n");
    return 0;
}

}  // namespace

std::string ChattyLine(int i, int n) {
    char line[96];
    // Even with two 11-character numbers the line has 59 characters, so the buffer never cuts it.
    std::snprintf(line, sizeof(line), "chatty line %d of %d: the quick brown fox", i, n);
    return line;
}

bool RunHelperRoleIfAsked() {
    const std::wstring name = NameOf(ModulePath());
    if (name != L"winget.exe" && name != L"corvane-helper.exe")
        return false;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args(argv, argv + argc);
    LocalFree(argv);
    // Stays 1 when the role is unknown or lacks its argument.
    int code = 1;
    if (name == L"winget.exe")
        code = Winget(args);
    else if (args.size() >= 3 && args[1] == L"chatty")
        code = Chatty(std::stoi(args[2]));
    else if (args.size() >= 3 && args[1] == L"unbroken")
        code = Unbroken(std::stoll(args[2]));
    else if (args.size() >= 3 && args[1] == L"signal")
        code = Signal(args[2]);
    else if (args.size() >= 2 && args[1] == L"leave")
        code = Leave();
    else if (args.size() >= 2 && args[1] == L"parent")
        code = Parent();
    else if (args.size() >= 2 && args[1] == L"sleep") {
        Sleep(120000);
        // Reached only when the full two minutes pass, so 99 tells a sleeper that ran out from one
        // that was ended early.
        code = 99;
    }
    // Does not return, so a program in a role never gets to the caller's next statement.
    ExitProcess(static_cast<UINT>(code));
    return true;
}

std::string Utf8(const std::wstring& text) {
    // The first call only measures. Passing the length explicitly keeps embedded zeros and leaves
    // the terminator out; empty text measures as 0 and gives an empty result.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                            nullptr, nullptr);
    return bytes;
}

std::wstring Wide(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

// The name given to the copy decides its role when it runs. An existing file is replaced, and the
// target path is returned without a check of the copy.
std::wstring CopyHelperProgram(const std::wstring& folder, const std::wstring& name) {
    const std::wstring target = folder + L"\\" + name;
    CopyFileW(ModulePath().c_str(), target.c_str(), FALSE);
    return target;
}

void RecordingReport::Log(const std::wstring& text) {
    // The runner hands on a command's output in batches of lines: record them one by one.
    for (std::size_t start = 0; start < text.size();) {
        // Each piece keeps its CR LF: "a\r\nb" is recorded as "a\r\n" and then "b". Empty text
        // records nothing.
        const std::size_t end = text.find(L"\r\n", start);
        const std::size_t next = end == std::wstring::npos ? text.size() : end + 2;
        const std::wstring line = text.substr(start, next - start);
        start = next;
        std::function<void(const std::wstring&)> callback;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(Event::Of(Event::Kind::Log, line));
            // Copied under the lock but called after it is released, so the callback may use the
            // recorder; locking the mutex again on the same thread would be an error.
            callback = on_log;
        }
        if (callback)
            callback(line);
    }
}

void RecordingReport::Status(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(Event::Of(Event::Kind::Status, text));
}

void RecordingReport::Step(std::size_t row, StepState state) {
    std::lock_guard<std::mutex> lock(mutex_);
    Event e = Event::Of(Event::Kind::Step);
    e.row = row;
    e.state = state;
    events_.push_back(e);
}

void RecordingReport::Progress(std::int32_t position) {
    std::lock_guard<std::mutex> lock(mutex_);
    Event e = Event::Of(Event::Kind::Progress);
    e.position = position;
    events_.push_back(e);
}

bool RecordingReport::Ask(const std::wstring& question) {
    // Runs before the lock is taken, so the callback may still set the answer to this very
    // question with AnswerWith.
    if (on_ask)
        on_ask();
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(Event::Of(Event::Kind::Ask, question));
    // Once the prepared answers are used up, every question is answered with no.
    if (answers_.empty())
        return false;
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void RecordingReport::Done(bool success, const std::wstring& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    Event e = Event::Of(Event::Kind::Done, message);
    e.success = success;
    events_.push_back(e);
}

// Forgets the events only; answers still waiting stay in the queue.
void RecordingReport::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

// Replaces the answers still waiting instead of adding to them.
void RecordingReport::AnswerWith(std::vector<bool> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.assign(answers.begin(), answers.end());
}

// Returns a copy made under the lock, so the methods below can loop over it without holding the
// mutex.
std::vector<RecordingReport::Event> RecordingReport::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::wstring RecordingReport::LogText() const {
    std::wstring text;
    for (const Event& e : Events())
        if (e.kind == Event::Kind::Log)
            text += e.text;
    return text;
}

std::vector<std::wstring> RecordingReport::LogLines() const {
    std::vector<std::wstring> lines;
    // Drops the last two characters, which are the CR LF of a complete line.
    for (const Event& e : Events())
        if (e.kind == Event::Kind::Log)
            lines.push_back(e.text.substr(0, e.text.size() >= 2 ? e.text.size() - 2 : 0));
    return lines;
}

std::vector<std::wstring> RecordingReport::Questions() const {
    std::vector<std::wstring> questions;
    for (const Event& e : Events())
        if (e.kind == Event::Kind::Ask)
            questions.push_back(e.text);
    return questions;
}

std::vector<std::wstring> RecordingReport::Statuses() const {
    std::vector<std::wstring> statuses;
    for (const Event& e : Events())
        if (e.kind == Event::Kind::Status)
            statuses.push_back(e.text);
    return statuses;
}

std::vector<std::int32_t> RecordingReport::Positions() const {
    std::vector<std::int32_t> positions;
    for (const Event& e : Events())
        if (e.kind == Event::Kind::Progress)
            positions.push_back(e.position);
    return positions;
}

// Replays the steps in order, so the last state reported for a row wins. Rows without a report
// stay Pending, and rows from `count` on are ignored.
std::vector<StepState> RecordingReport::Rows(std::size_t count) const {
    std::vector<StepState> rows(count, StepState::Pending);
    for (const Event& e : Events())
        if (e.kind == Event::Kind::Step && e.row < count)
            rows[e.row] = e.state;
    return rows;
}

int RecordingReport::DoneCount() const {
    int count = 0;
    for (const Event& e : Events())
        count += e.kind == Event::Kind::Done;
    return count;
}

// The first Done decides. False also means that none has come yet; DoneCount tells the two apart.
bool RecordingReport::succeeded() const {
    for (const Event& e : Events())
        if (e.kind == Event::Kind::Done)
            return e.success;
    return false;
}

std::wstring RecordingReport::done_message() const {
    for (const Event& e : Events())
        if (e.kind == Event::Kind::Done)
            return e.text;
    // A marker, so that a missing Done is not mistaken for one with an empty message.
    return L"<no Done>";
}
