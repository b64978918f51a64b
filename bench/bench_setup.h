#pragma once
// A setup run of one build step, as the setup benchmarks run it.

#include "base/handles_win.h"
#include "setup/runner.h"

#include <windows.h>

#include <atomic>
#include <string>

// The command line the setup runs `command` with: the command interpreter, as a build step.
inline std::wstring InterpreterLine(const std::wstring& command) {
    wchar_t interpreter[MAX_PATH] = {};
    ExpandEnvironmentStringsW(L"%ComSpec%", interpreter, MAX_PATH);
    return L"\"" + std::wstring(interpreter) + L"\" /d /s /c \"" + command + L"\"";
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
