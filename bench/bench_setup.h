#pragma once
// A setup run of one build step, as the setup benchmarks run it.

#include "base/handles_win.h"
#include "bench_timing.h"
#include "setup/runner.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

// The command line the setup runs `command` with: the command interpreter, as a build step.
inline std::wstring InterpreterLine(const std::wstring& command) {
    wchar_t interpreter[MAX_PATH] = {};
    ExpandEnvironmentStringsW(L"%ComSpec%", interpreter, MAX_PATH);
    return L"\"" + std::wstring(interpreter) + L"\" /d /s /c \"" + command + L"\"";
}

// The floor for anything that shows a command's output: the command through the interpreter,
// its output read from a pipe and written to `sink` (dropped when null). Milliseconds until the
// pipe has ended and the process with it; -1 when it could not start.
inline double BarePipeReader(const std::wstring& command, const std::wstring& folder, HANDLE sink) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE read_raw = nullptr;
    HANDLE write_raw = nullptr;
    if (!CreatePipe(&read_raw, &write_raw, &inherit, 1u << 20))
        return -1;
    OwnedHandle read_end(read_raw);
    OwnedHandle write_end(write_raw);
    SetHandleInformation(read_raw, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_raw;
    startup.hStdError = write_raw;
    std::wstring line = InterpreterLine(command);
    PROCESS_INFORMATION started{};
    const double start = Now();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        folder.c_str(), &startup, &started))
        return -1;
    OwnedHandle process(started.hProcess);
    OwnedHandle thread(started.hThread);
    write_end.Reset();
    std::vector<char> chunk(1 << 16);
    DWORD got = 0;
    DWORD written = 0;
    while (ReadFile(read_end.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got > 0)
        if (sink)
            WriteFile(sink, chunk.data(), got, &written, nullptr);
    WaitForSingleObject(process.Get(), INFINITE);
    return Now() - start;
}

// The run's work, with everything it needs but the report: its own cancel flag, job and
// setup.log in `folder`, which live as long as this value.
struct OneStepRun {
    OneStepRun(const std::wstring& label, const std::wstring& command, const std::wstring& folder)
        : job(CreateJobObjectW(nullptr, nullptr)),
          log(CreateFileW((folder + L"\\setup.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        work.setup.present = true;
        SetupStep step;
        step.label = label;
        step.command = command;
        work.setup.steps.push_back(step);
        work.places.root = folder;
        work.environment = CurrentEnvironment();
        work.cancel = &cancel;
        work.job = job.Get();
        work.log_file = log.Get();
    }
    std::atomic<std::uint8_t> cancel{0};
    OwnedHandle job;
    OwnedHandle log;
    SetupWork work;
};
