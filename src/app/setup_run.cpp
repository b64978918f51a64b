#include "app/setup_run.h"

#include <windows.h>

#include <memory>
#include <string>

#include "app/app_messages.h"
#include "app/setup_page.h"
#include "app/window_state.h"
#include "base/errors.h"
#include "base/window_text_win.h"
#include "manifest/manifest.h"
#include "manifest/user_settings.h"
#include "setup/runner.h"
#include "setup/setup_work.h"

namespace {

constexpr ReportMessages kReportMessages{WM_APP_SETUP_LOG, WM_APP_STATUS,     WM_APP_STEP_STATE,
                                         WM_APP_ASK,       WM_APP_SETUP_DONE, WM_APP_PROGRESS};

bool AskToSetUpAgain(MainWindow& w) {
    const std::wstring& title = w.game_title();
    const std::wstring question =
        title +
        L" is already set up.\n\nSetting it up again runs every step from the start, finished or not: it "
        L"checks the tools, brings in the game files again if you chose a new copy, and recompiles and "
        L"rebuilds the game from scratch, which takes as long as the first setup. Until it finishes you "
        L"cannot play, and if a step fails the game may not start until setup succeeds.\n\nYour settings "
        L"and save games are kept.\n\nSet the game up again?";
    return MessageBoxW(w.window, question.c_str(), title.c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void ResetPage(MainWindow& w) {
    SetWindowTextW(w.setup_log, L"");
    w.step_states.assign(w.step_names.size(), static_cast<std::int32_t>(StepState::Pending));
    RefreshStepList(w);
}

}  // namespace

void StartSetup(MainWindow& w) {
    Manifest& m = w.manifest;
    if (w.setup.running() || w.game_process)
        return;
    const bool redo_all = !IsSetupNeeded(m);
    if (redo_all && !AskToSetUpAgain(w))
        return;
    // The game copy named in the box becomes the stored choice at once. The run goes on with the
    // copy in the box when it cannot be stored (the next start just will not show it), and its
    // log says so after its first line.
    std::wstring store_error;
    const std::wstring source =
        StoreGameCopy(m, w.game_copy ? TextOf(w.game_copy) : std::wstring(), store_error);
    w.setup_report = std::make_shared<PostedReport>(w.window, kReportMessages, w.setup_poster);
    ResetPage(w);
    w.setup.Begin(SetupWorkFor(m, source, redo_all), w.setup_report, store_error);
    std::wstring reason;
    if (!w.setup.StartWorker(reason, w.setup_worker)) {
        // Without a worker nothing would ever end the run: say so and stay idle.
        w.setup_report.reset();
        w.SetStatus(L"Could not start the setup: " + reason);
        return;
    }
    SetSetupRunning(w, true);
}

void EndSetupRunForDestroy(MainWindow& w) {
    if (!w.setup.running())
        return;
    w.setup.Cancel();
    if (w.setup_report)
        w.setup_report->Abandon();
    const HANDLE worker = w.setup.thread();
    const DWORD wait_ms = w.setup_close_wait_ms;
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD waited = GetTickCount() - start;
        if (waited >= wait_ms)
            break;
        const DWORD result = MsgWaitForMultipleObjects(1, &worker, FALSE, wait_ms - waited, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + 1)
            break;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers a sent question
    }
    if (WaitForSingleObject(worker, 0) != WAIT_OBJECT_0) {
        // A worker that does not end even with its job killed keeps what it uses (the session's
        // block and the report) and frees it when it ends.
        w.setup.LetGo();
        w.setup_report.reset();
        return;
    }
    w.setup.Finish();
    w.setup_report.reset();
}

void SetupLogPieceTaken(MainWindow& w) {
    if (w.setup_report)
        w.setup_report->LogPieceTaken();
}
