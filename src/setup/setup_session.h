#pragma once
// One setup run and everything it uses: the work, the report, the job object its commands run
// in, the cancel flag, the open setup log and the worker thread. The window's Run setup and
// `corvane.exe --setup` both start and end their runs through a session.
//
// The worker shares the run's block with the session: what the worker reads and writes (the
// flag, the job, the log file, the report) is freed only when both have let go of it. An owner
// that stops waiting for its worker (a window closed while a command hangs) therefore frees
// nothing the worker still uses; the worker frees it when it ends.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/handles_win.h"
#include "setup/report.h"
#include "setup/runner.h"

class SetupSession {
public:
    // What runs the work: SetupWorker, unless a test gives another.
    using Worker = std::function<bool(SetupWork& work)>;

    SetupSession() = default;
    // Lets go of a worker still running without waiting for it; it keeps what it uses.
    ~SetupSession();
    SetupSession(const SetupSession&) = delete;
    SetupSession& operator=(const SetupSession&) = delete;

    // For an owner that keeps the run's cancel flag and job itself, for as long as the process
    // runs (--setup, whose console handler may cancel at any moment): the session uses those
    // instead of its own, and leaves the flag as it is at Begin. Before Begin.
    void UseCancelAndJob(std::atomic<std::uint8_t>& cancel, HANDLE job);

    // The start of every run: the job (the last run's, unless that run was cancelled), the
    // setup log opened afresh, the cancel flag cleared, then the run's first line ("Setting up
    // ...") in the log and to the report, and `note` after it when there is one.
    void Begin(SetupWork work, std::shared_ptr<SetupReport> report, const std::wstring& note = {});
    // Runs the begun run on a thread of its own. False, with the system's reason, when no thread
    // could be started: nothing was reported and the run is over.
    bool StartWorker(std::wstring& error, Worker worker = {});
    // Runs the begun run on this thread and returns when it has ended. True on success.
    bool RunHere(Worker worker = {});

    // A worker thread was started and Finish or LetGo has not been called since.
    bool running() const { return thread_.Valid(); }
    // The run's worker thread, while running.
    HANDLE thread() const { return thread_.Get(); }
    HANDLE job() const;
    bool cancelled() const;
    // The open setup log of the run under way (null between runs).
    HANDLE log_file() const;

    // Stops the run: the flag first, so the worker stops after the command it is in, then every
    // process of the job, so that command ends now. Nothing when no run is going on.
    void Cancel();
    // After the worker's Done: waits for its thread to end, closes the log file, and closes a
    // cancelled run's job (the next run makes a new one).
    void Finish();
    // Stops waiting for a worker that has not ended: the session forgets the run, the worker
    // keeps the block and frees it when it ends.
    void LetGo();

private:
    struct Block;
    static DWORD WINAPI ThreadMain(LPVOID argument);

    std::shared_ptr<Block> block_;
    OwnedHandle thread_;
    std::atomic<std::uint8_t>* outer_cancel_ = nullptr;
    HANDLE outer_job_ = nullptr;
};
