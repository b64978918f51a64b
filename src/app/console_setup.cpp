#include "app/console_setup.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "app/console_output.h"
#include "app/startup.h"
#include "base/handles_win.h"
#include "manifest/manifest.h"
#include "manifest/settings.h"
#include "manifest/user_settings.h"
#include "setup/report.h"
#include "setup/runner.h"
#include "setup/setup_session.h"
#include "setup/setup_work.h"

namespace {

// The worker's reports, for a run without a window: the log to standard output, questions
// and their answers to standard error, everything meant for the window's controls dropped.
class ConsoleReport : public SetupReport {
public:
    ConsoleReport(ConsoleStream& out, ConsoleStream& err, bool yes) : out_(out), err_(err), yes_(yes) {}

    void Log(const std::wstring& text) override { out_.Write(text); }
    void Status(const std::wstring&) override {}
    void Step(std::size_t, StepState) override {}
    void Progress(std::int32_t) override {}
    bool Ask(const std::wstring& question) override {
        err_.Write(question + L"\r\n" +
                   (yes_ ? L"-> Yes (--yes)\r\n" : L"-> No (pass --yes to answer Yes)\r\n"));
        return yes_;
    }
    void Done(bool success, const std::wstring& message) override {
        success_ = success;
        message_ = message;
    }

    bool success() const { return success_; }
    const std::wstring& message() const { return message_; }

private:
    ConsoleStream& out_;
    ConsoleStream& err_;
    bool yes_;
    bool success_ = false;
    std::wstring message_;
};

// What the console control handler reaches. It runs on a thread of its own at any moment from
// the start of --setup until the process ends, so both live as long as the process: the
// cancel flag, and the job, made before the handler is installed and never closed here (the
// system closes it when the process ends, which ends every process still in it).
std::atomic<std::uint8_t> g_cancel{0};
HANDLE g_job = nullptr;

// Ctrl+C, Ctrl+Break and closing the console cancel the run as the Cancel button does: the
// flag for the worker's next check (or for start-up's, before the run), and the job's end for
// the command that runs now and every process it started.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    g_cancel.exchange(1);
    TerminateJobObject(g_job, 1);
    return TRUE;
}

// Installs the handler once per process; each run starts uncancelled.
void HandleConsoleControl() {
    g_cancel.exchange(0);
    static const bool installed = [] {
        g_job = CreateSetupJob().Release();
        return SetConsoleCtrlHandler(OnConsoleControl, TRUE) != FALSE;
    }();
    (void)installed;
}

}  // namespace

void WriteStandardError(const std::wstring& line) {
    ConsoleStream(STD_ERROR_HANDLE).Write(line + L"\r\n");
}

int RunConsoleSetup(Manifest& manifest, const ConsoleSetupOptions& options,
                    const std::function<void(const std::atomic<std::uint8_t>&)>& console_joined) {
    // Ctrl+C reaches only processes on the console: attach to the one the launcher was
    // started from (a GUI program has none of its own), with the handler already there, so a
    // Ctrl+C from then on cancels. Fails harmlessly without one. A parent that ignores Ctrl+C
    // passes that on; this run wants it.
    HandleConsoleControl();
    AttachConsole(ATTACH_PARENT_PROCESS);
    SetConsoleCtrlHandler(nullptr, FALSE);
    if (console_joined)
        console_joined(g_cancel);
    ConsoleStream out(STD_OUTPUT_HANDLE);
    ConsoleStream err(STD_ERROR_HANDLE);

    if (!manifest.setup.present) {
        err.Write(manifest.title +
                  L" has no setup: its manifest has no [setup] section and no [step.*] block.\r\n");
        return kNoSetup;
    }

    // Never beside a launcher of this title. Both mutexes are held until the process ends; a
    // launcher started during the run finds the second and says where the game is being set up.
    if (!TakeInstanceMutex(manifest.title)) {
        err.Write(manifest.title +
                  L" is already open in another launcher. Close it before running the setup.\r\n");
        return kSetupFailed;
    }
    HoldSetupRunMutex(manifest.title);

    LoadUserSettings(manifest);
    ResolveAllFilters(manifest);
    const bool redo_all = !IsSetupNeeded(manifest);
    if (redo_all && !options.yes) {
        err.Write(manifest.title + L" is already set up. Pass --yes to set it up again.\r\n");
        return kSetupFinished;
    }

    // A cancel during start-up ends it before anything (more) is written.
    if (g_cancel.load())
        return kSetupCancelled;
    // The game copy is stored as the window's Run setup stores the game-copy box, and the run
    // starts as the window's does, with the flag and the job the handler reaches.
    std::wstring store_error;
    const std::wstring source = StoreGameCopy(
        manifest, options.game_copy_given ? options.game_copy : manifest.user_values.setup_source,
        store_error);
    if (!store_error.empty())
        err.Write(store_error + L"\r\n");
    if (g_cancel.load())
        return kSetupCancelled;

    const auto report = std::make_shared<ConsoleReport>(out, err, options.yes);
    SetupSession session;
    session.UseCancelAndJob(g_cancel, g_job);
    session.Begin(SetupWorkFor(manifest, source, redo_all), report);
    session.RunHere();

    // The run's own verdict: a Ctrl+C after its end changes nothing.
    if (report->success())
        return kSetupFinished;
    if (report->message() == kSetupCancelledMessage)
        return kSetupCancelled;
    err.Write(report->message() + L"\r\n");
    return kSetupFailed;
}
