#include "setup/command_runner.h"

#include "base/handles_win.h"
#include "base/inherit_only_win.h"
#include "base/text.h"
#include "manifest/paths.h"
#include "setup/progress_parse.h"
#include "setup/runner.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr DWORD kReadChunk = 1u << 16;
// The pipe's buffer (a size the system may round): a command printing in a burst keeps
// writing while the loop handles the previous burst, instead of waiting on a full pipe.
constexpr DWORD kPipeBuffer = 1u << 20;
constexpr DWORD kPollMs = 50;
// Right after output, the pipe is looked at again after 1 ms rather than 50: a chatty command
// that the loop has just caught up with would otherwise wait on a full pipe for most of each
// pass. After this many empty passes in a row the command counts as silent.
constexpr int kQuickPasses = 20;

// What one RunCommand call hands its output lines to.
struct OutputSink {
    SetupRun& run;
    const std::wstring& success;
    bool* found;
    bool quiet;
    std::wstring* capture;
    std::wstring line;  // the line being handled
};

// Decodes `bytes` into `text` (reused from line to line); false when the bytes are not valid in
// the code page (with MB_ERR_INVALID_CHARS) or there are none.
bool Decode(std::string_view bytes, UINT code_page, DWORD flags, std::wstring& text) {
    const int size =
        MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (size <= 0)
        return false;
    text.resize(static_cast<std::size_t>(size));
    MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return true;
}

// UTF-8 when the line is valid UTF-8, else the OEM code page: each line is decided by itself.
// Plain ASCII, most of any build's output, reads the same either way and is widened directly.
void DecodeLine(std::string_view bytes, std::wstring& text) {
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        text.assign(bytes.begin(), bytes.end());
        return;
    }
    if (!Decode(bytes, CP_UTF8, MB_ERR_INVALID_CHARS, text) && !Decode(bytes, GetOEMCP(), 0, text))
        text.clear();
}

void HandleOutputLine(OutputSink& sink, std::string_view bytes) {
    std::wstring& line = sink.line;
    DecodeLine(bytes, line);
    if (!sink.success.empty() && sink.found && line.find(sink.success) != std::wstring::npos)
        *sink.found = true;
    if (sink.run.step_progress && !sink.quiet)
        PostProgress(sink.run, ParseProgressLine(*sink.run.step_progress, line));
    if (!sink.quiet)
        LogLine(sink.run, line);
    else if (sink.capture)
        *sink.capture += line + L"\r\n";
}

void FlushOutput(OutputSink& sink, std::string& buffer, bool rest) {
    CutLines(buffer, rest, [&sink](std::string_view line) { HandleOutputLine(sink, line); });
}

std::wstring Interpreter() {
    const std::wstring comspec = ExpandPercentVariables(L"%ComSpec%");
    if (comspec.empty() || comspec[0] == L'%')
        return L"cmd.exe";
    return comspec;
}

// Appends `folder` to the ";"-separated `path` unless it is already a whole entry (any case).
void AddPathEntry(std::wstring& path, const std::wstring& folder) {
    if (ToLower(L";" + path + L";").find(ToLower(L";" + folder + L";")) != std::wstring::npos)
        return;
    path += path.empty() ? folder : L";" + folder;
}

// Bytes available in the pipe; false when the peek fails (the writer has gone).
bool Available(HANDLE pipe, DWORD& available) {
    available = 0;
    return PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) != 0;
}

// Reads what is available now into `buffer`; false when there was nothing or the read failed.
bool ReadAvailable(HANDLE pipe, DWORD available, std::string& buffer) {
    const std::size_t at = buffer.size();
    const DWORD want = std::min(available, kReadChunk);
    buffer.resize(at + want);
    DWORD got = 0;
    const bool read = ReadFile(pipe, buffer.data() + at, want, &got, nullptr) && got > 0;
    buffer.resize(at + (read ? got : 0));
    return read;
}

void IdleStep(SetupRun& run, bool quiet) {
    if (!run.step_progress || quiet)
        return;
    if (IdleProgress(*run.step_progress, Now(run)))
        PostProgress(run, run.step_progress->current);
}

void ReadUntilExit(OutputSink& sink, HANDLE process, HANDLE pipe, std::string& buffer) {
    int empty_passes = 0;
    for (;;) {
        DWORD available = 0;
        const bool peeked = Available(pipe, available);
        if (peeked && available > 0) {
            if (!ReadAvailable(pipe, available, buffer))
                return;
            FlushOutput(sink, buffer, false);
            empty_passes = 0;
            continue;
        }
        FlushGatheredLog(sink.run);
        IdleStep(sink.run, sink.quiet);
        sink.run.work.report->Pump();
        const DWORD wait = empty_passes++ < kQuickPasses ? 1 : kPollMs;
        if (!peeked || WaitForSingleObject(process, wait) == WAIT_OBJECT_0) {
            // The process has ended (or the pipe broke): take what is left in the pipe.
            while (Available(pipe, available) && available > 0 && ReadAvailable(pipe, available, buffer)) {
            }
            return;
        }
    }
}

}  // namespace

EnvironmentMap CommandEnvironment(EnvironmentMap environment, const std::wstring& system_root) {
    environment[L"PYTHONUNBUFFERED"] = L"1";
    environment[L"PYTHONIOENCODING"] = L"utf-8";
    environment[L"MSBUILDDISABLENODEREUSE"] = L"1";
    if (environment.find(L"CMAKE_POLICY_VERSION_MINIMUM") == environment.end())
        environment[L"CMAKE_POLICY_VERSION_MINIMUM"] = L"3.5";
    std::wstring& path = environment[L"Path"];  // an existing "PATH" keeps its spelling
    for (const wchar_t* folder :
         {L"\\System32", L"", L"\\System32\\Wbem", L"\\System32\\WindowsPowerShell\\v1.0"})
        AddPathEntry(path, system_root + folder);
    return environment;
}

std::int32_t RunCommand(SetupRun& run, const std::wstring& command, const std::wstring& folder,
                        const std::wstring& success, bool* found, bool quiet, std::wstring* capture,
                        DelayedExpansion delayed) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE read_raw = nullptr;
    HANDLE write_raw = nullptr;
    if (!CreatePipe(&read_raw, &write_raw, &inherit, kPipeBuffer))
        return -1;
    OwnedHandle read_end(read_raw);
    HandleList child_ends;  // the child's copies: closed once it has been created (or not)
    child_ends.Add(write_raw);
    SetHandleInformation(read_end.Get(), HANDLE_FLAG_INHERIT, 0);
    HANDLE nul =
        child_ends.Add(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr));

    // The command gets its output pipe and NUL, and none of the launcher's other handles: a
    // process it leaves running must not hold, say, the pipe a CI job reads --setup's output
    // from after the launcher has ended.
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup.StartupInfo);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nul;
    startup.StartupInfo.hStdOutput = write_raw;
    startup.StartupInfo.hStdError = write_raw;
    DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED;
    InheritOnly inherit_only;
    if (inherit_only.Limit(startup.StartupInfo)) {
        startup.StartupInfo.cb = sizeof(startup);
        startup.lpAttributeList = inherit_only.List();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    const wchar_t* switches = delayed == DelayedExpansion::Off ? L" /d /v:off /s /c \"" : L" /d /s /c \"";
    std::wstring command_line = L"\"" + Interpreter() + L"\"" + switches + command + L"\"";
    const std::wstring block =
        EnvironmentBlock(CommandEnvironment(run.work.environment, ExpandPercentVariables(L"%SystemRoot%")));
    std::wstring writable = command_line;
    PROCESS_INFORMATION started{};
    const BOOL created =
        CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, flags,
                       const_cast<wchar_t*>(block.c_str()), folder.c_str(), &startup.StartupInfo, &started);
    child_ends.CloseAll();
    if (!created) {
        LogLine(run, L"Could not start: " + command_line);
        return -1;
    }
    OwnedHandle process(started.hProcess);
    {
        OwnedHandle thread(started.hThread);
        AssignProcessToJobObject(run.work.job, process.Get());
        ResumeThread(thread.Get());
    }

    OutputSink sink{run, success, found, quiet, capture, {}};
    std::string buffer;
    run.gather_log = true;
    ReadUntilExit(sink, process.Get(), read_end.Get(), buffer);
    FlushOutput(sink, buffer, true);
    run.gather_log = false;
    FlushGatheredLog(run);
    WaitForSingleObject(process.Get(), INFINITE);
    DWORD exit_code = 0;
    if (!GetExitCodeProcess(process.Get(), &exit_code))
        exit_code = 0;
    if (Cancelled(run))
        return -1;
    return static_cast<std::int32_t>(exit_code);
}
