#pragma once
// The setup worker's one door out. The worker never touches a window: everything it has to
// say goes through a SetupReport. The main window's report posts window messages
// (posted_report.h); tests record the calls; a windowless run prints them.
//
// Every call comes from the worker thread, in the order the worker makes them. Done is the
// worker's last call of a run.

#include <cstddef>
#include <cstdint>
#include <string>

// State of one row of the Setup page's step list. Row 0 is the tool stage, row 1 the game
// stage, row 2 + i the build step with index i.
enum class StepState : std::int32_t { Pending = 0, Running = 1, Done = 2, Skipped = 3, Failed = 4 };

class SetupReport {
public:
    virtual ~SetupReport() = default;

    // Log text for the log view: one or more whole lines, each ending in CR LF (a command's
    // output comes in batches). The setup log file is written by the runner itself, before
    // this is called.
    virtual void Log(const std::wstring& text) = 0;
    // The status line.
    virtual void Status(const std::wstring& text) = 0;
    // A step row's new state.
    virtual void Step(std::size_t row, StepState state) = 0;
    // The progress bar's new position, 0..1000; only called when the position changes.
    virtual void Progress(std::int32_t position) = 0;
    // A yes/no question; blocks the worker until it is answered. True for yes.
    virtual bool Ask(const std::wstring& question) = 0;
    // The run's end: success, or the run's failure message. The last call of a run; when it
    // returns, the report has handed on everything it was given.
    virtual void Done(bool success, const std::wstring& message) = 0;
    // Called regularly while the worker waits on a command, so that a report which holds
    // pieces back (a full message queue) can hand them on. Nothing to do by default.
    virtual void Pump() {}
};
