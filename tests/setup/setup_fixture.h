#pragma once
// Runs the setup worker on the test's own thread against a temporary game folder, with a
// recording report instead of a window.

#include "base/handles_win.h"
#include "manifest/manifest.h"
#include "setup/runner.h"
#include "support/ini_fixture.h"
#include "support/setup_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

class SetupTest : public ::testing::Test {
protected:
    SetupTest();

    // A build step with this label and command, appended to the setup.
    SetupStep& AddStep(const std::wstring& label, const std::wstring& command, double weight = 1);
    SetupCheck& AddCheck(const std::wstring& label);

    // The one value a run gets, built from `setup` and the members below (log file not opened).
    SetupWork Work();
    // Opens setup.log afresh, runs the worker to its end and closes the log. The worker's
    // result.
    bool Run();
    // setup.log as bytes.
    std::string LogFile() const;
    // RunCommand outside a setup run (the work's environment, job and report).
    std::int32_t Command(const std::wstring& command, const std::wstring& success = L"",
                         bool* found = nullptr, bool quiet = false, std::wstring* capture = nullptr);

    IniTempFolder folder;
    RecordingReport report;
    SetupSpec setup;
    bool redo_all = false;
    std::wstring source;
    EnvironmentMap environment;  // CurrentEnvironment() unless a test changes it
    OwnedHandle job;
    std::atomic<std::uint8_t> cancel{0};
    std::function<std::uint32_t()> clock;  // none: GetTickCount

private:
    OwnedHandle log_file_;
};

// Writes the bytes exactly as given (no line-end conversion); returns the file's path.
std::wstring WriteBytes(const std::wstring& path, const std::string& bytes);
