#include "setup/command_runner.h"

#include "base/errors.h"
#include "base/handles_win.h"
#include "base/inherit_only_win.h"
#include "base/process_start_win.h"
#include "base/text.h"
#include "manifest/paths.h"
#include "setup/line_cutter.h"
#include "setup/output_log_win.h"
#include "setup/progress_parse.h"
#include "setup/runner.h"

#include <windows.h>

#include <algorithm>

namespace {

// The pipe's buffer (a size the system may round): a command printing in a burst keeps
// writing while the loop handles the previous burst, instead of waiting on a full pipe.
constexpr DWORD kPipeBuffer = 1u << 20;
// As much as the pipe holds: a chatty command's backlog is taken in one read rather than in
// sixteen (every look at the pipe and every read is a call into the system, and a costly one
// under Wine).
constexpr DWORD kReadChunk = kPipeBuffer;
constexpr DWORD kPollMs = 50;
// While the command is silent the pipe is looked at again after a twentieth of the silence so
// far (1 to kPollMs ms): soon while the command starts and right after output, so that a
// chatty command that has just begun, or that the loop has just caught up with, seldom waits
// on a full pipe; a command silent for a second or more costs one look every 50 ms.
constexpr DWORD kSilenceShare = 20;

// What one RunCommand call hands its output lines to. A line longer than the cutter's bound
// comes in pieces, and each piece is handled as a line of its own (the view, the progress and
// the success text see it so), while setup.log gets the line whole, as it was printed.
struct OutputSink {
    OutputSink(SetupRun& r, const std::wstring& s, bool* f, bool q, std::wstring* c)
        : run(r), success(s), found(f), quiet(q), capture(c), file([&r](std::string_view bytes) {
              WriteLogBytes(r, bytes);
          }) {}
    SetupRun& run;
    const std::wstring& success;
    bool* found;
    bool quiet;
    std::wstring* capture;
    LineCutter cutter;
    OutputLogEncoder file;
    std::wstring line;  // the piece being handled, decoded
    // The end of the line's previous piece, so that a success text across a cut is still found.
    std::wstring tail;
};

void FindSuccess(OutputSink& sink, bool ends_line) {
    if (sink.success.empty() || !sink.found)
        return;
    const std::wstring& line = sink.line;
    if (sink.tail.empty() ? line.find(sink.success) != std::wstring::npos
                          : (sink.tail + line).find(sink.success) != std::wstring::npos)
        *sink.found = true;
    sink.tail.clear();
    if (!ends_line)
        sink.tail = line.substr(line.size() - std::min(line.size(), sink.success.size() - 1));
}

void HandleOutputPiece(OutputSink& sink, std::string_view bytes, bool ends_line) {
    if (!sink.quiet)
        sink.file.Add(bytes, ends_line);
    if (bytes.empty())
        return;  // the end of a line already handed on in pieces
    std::wstring& line = sink.line;
    DecodeOutputLine(bytes, line);
    FindSuccess(sink, ends_line);
    if (sink.run.step_progress && !sink.quiet)
        PostProgress(sink.run, ParseProgressLine(*sink.run.step_progress, line));
    if (!sink.quiet)
        ShowLogLine(sink.run, line);
    else if (sink.capture)
        *sink.capture += line + L"\r\n";
}

void AddOutput(OutputSink& sink, std::string_view bytes) {
    sink.cutter.Add(bytes,
                    [&sink](std::string_view piece, bool ends) { HandleOutputPiece(sink, piece, ends); });
}

void EndOutput(OutputSink& sink) {
    sink.cutter.Finish([&sink](std::string_view piece, bool ends) { HandleOutputPiece(sink, piece, ends); });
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

// Reads what is available now (at most one chunk) and hands it to the sink; false when there
// was nothing or the read failed.
bool ReadAvailable(OutputSink& sink, HANDLE pipe, DWORD available, std::string& chunk) {
    chunk.resize(kReadChunk);
    DWORD got = 0;
    if (!ReadFile(pipe, chunk.data(), std::min(available, kReadChunk), &got, nullptr) || got == 0)
        return false;
    AddOutput(sink, std::string_view(chunk).substr(0, got));
    return true;
}

void IdleStep(SetupRun& run, bool quiet) {
    if (!run.step_progress || quiet)
        return;
    if (IdleProgress(*run.step_progress, Now(run)))
        PostProgress(run, run.step_progress->current);
}

void ReadUntilExit(OutputSink& sink, HANDLE process, HANDLE pipe) {
    std::string chunk;
    DWORD last_output = GetTickCount();
    for (;;) {
        DWORD available = 0;
        const bool peeked = Available(pipe, available);
        if (peeked && available > 0) {
            if (!ReadAvailable(sink, pipe, available, chunk))
                return;
            last_output = GetTickCount();
            continue;
        }
        FlushGatheredLog(sink.run);
        IdleStep(sink.run, sink.quiet);
        sink.run.work.report->Pump();
        const DWORD silent = GetTickCount() - last_output;
        const DWORD wait = std::clamp<DWORD>(silent / kSilenceShare, 1, kPollMs);
        if (!peeked || WaitForSingleObject(process, wait) == WAIT_OBJECT_0) {
            // The process has ended (or the pipe broke): take what is left in the pipe.
            while (Available(pipe, available) && available > 0 &&
                   ReadAvailable(sink, pipe, available, chunk)) {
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
    PROCESS_INFORMATION started{};
    const bool created = StartProcess([&] {
        std::wstring writable = command_line;
        return CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, flags,
                              const_cast<wchar_t*>(block.c_str()), folder.c_str(), &startup.StartupInfo,
                              &started) != FALSE;
    });
    const DWORD start_error = created ? ERROR_SUCCESS : GetLastError();
    child_ends.CloseAll();
    if (!created) {
        LogLine(run, L"Could not start: " + command_line);
        LogLine(run, SystemErrorText(start_error));
        return -1;
    }
    OwnedHandle process(started.hProcess);
    {
        OwnedHandle thread(started.hThread);
        AssignProcessToJobObject(run.work.job, process.Get());
        ResumeThread(thread.Get());
    }

    OutputSink sink(run, success, found, quiet, capture);
    run.gather_log = true;
    ReadUntilExit(sink, process.Get(), read_end.Get());
    EndOutput(sink);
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
