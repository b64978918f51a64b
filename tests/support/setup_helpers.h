#pragma once
// What the setup tests (and the setup benchmark) run commands against, without a window.
//
// Stand-in programs: a test program copied under another name runs a small stand-in role
// instead of its tests (RunHelperRoleIfAsked, called before anything else):
//   winget.exe --version           prints a version, exits 0
//   winget.exe install --id NAME   "installs" NAME: creates <its folder>\installed\NAME\NAME.cmd
//                                  and adds that folder to the user Path in the registry
//   corvane-helper.exe chatty N    prints N numbered lines as fast as it can
//   corvane-helper.exe unbroken N  prints N dots and no line break
//   corvane-helper.exe signal H    signals the event whose handle number is H in this process
//                                  (one it inherited); exits 0 when that worked, else 3
//   corvane-helper.exe leave       starts a copy of itself ("sleep") that inherits every handle
//                                  it can, prints "left <pid> running" and exits 0 at once
//   corvane-helper.exe parent      starts a grandchild ("sleep"), prints "pids <own> <child>"
//                                  and "READY", then waits for the grandchild
//   corvane-helper.exe sleep       waits (at most two minutes, so no stray process stays)

#include "setup/report.h"

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Runs a stand-in role and ends the process when this program was started as one; otherwise
// returns false at once.
bool RunHelperRoleIfAsked();

// Copies the running program to folder\name (for example "winget.exe") and returns its path.
std::wstring CopyHelperProgram(const std::wstring& folder, const std::wstring& name);

// The line `chatty` prints as its line i (1-based) of n, without the line end.
std::string ChattyLine(int i, int n);

// A string's UTF-16 text as UTF-8, for gtest messages and byte comparisons, and back.
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

// Keeps every report call of a run, for tests. Safe to read from another thread while the
// worker runs (every member takes the lock).
class RecordingReport : public SetupReport {
public:
    struct Event {
        enum class Kind { Log, Status, Step, Progress, Ask, Done };
        static Event Of(Kind kind, std::wstring text = {}) {
            Event e;
            e.kind = kind;
            e.text = std::move(text);
            return e;
        }
        Kind kind = Kind::Log;
        std::wstring text;  // Log, Status, Ask, Done
        std::size_t row = 0;
        StepState state = StepState::Pending;
        std::int32_t position = 0;
        bool success = false;
    };

    void Log(const std::wstring& text) override;
    void Status(const std::wstring& text) override;
    void Step(std::size_t row, StepState state) override;
    void Progress(std::int32_t position) override;
    bool Ask(const std::wstring& question) override;
    void Done(bool success, const std::wstring& message) override;

    // Forgets every call so far (for a second run).
    void Clear();
    // Answers for the questions, in order; a question beyond them is answered No.
    void AnswerWith(std::vector<bool> answers);
    // Called (on the worker thread) before a question is answered.
    std::function<void()> on_ask;
    // Called (on the worker thread) with each log line as it comes.
    std::function<void(const std::wstring&)> on_log;

    std::vector<Event> Events() const;
    std::wstring LogText() const;                // every Log line joined, each ending in CR LF
    std::vector<std::wstring> LogLines() const;  // without their line ends
    std::vector<std::wstring> Questions() const;
    std::vector<std::wstring> Statuses() const;
    std::vector<std::int32_t> Positions() const;
    // Each row's last state (rows never reported stay Pending).
    std::vector<StepState> Rows(std::size_t count) const;
    int DoneCount() const;
    bool succeeded() const;
    std::wstring done_message() const;

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::deque<bool> answers_;
};
