#include "app/setup_run.h"

#include <windows.h>

#include <memory>
#include <string>

#include "app/app_messages.h"
#include "app/setup_page.h"
#include "app/window_state.h"
#include "base/errors.h"
#include "base/text.h"
#include "base/window_text_win.h"
#include "manifest/ini.h"
#include "manifest/manifest.h"
#include "manifest/user_settings.h"
#include "setup/runner.h"
#include "setup/setup_work.h"

namespace {

// How long closing the window waits for a cancelled worker to end.
constexpr DWORD kDestroyWaitMs = 30000;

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

// The game copy named in the box becomes the stored choice at once; `error` says when it could
// not be stored.
std::wstring StoreGameCopy(MainWindow& w, std::wstring& error) {
    Manifest& m = w.manifest;
    const std::wstring source = w.game_copy ? Trim(TextOf(w.game_copy)) : std::wstring();
    m.user_values.setup_source = source;
    error = StoreUserSetting(m, L"setup", L"source", source);
    return source;
}

void ResetPage(MainWindow& w) {
    SetWindowTextW(w.setup_log, L"");
    w.step_states.assign(w.step_names.size(), static_cast<std::int32_t>(StepState::Pending));
    RefreshStepList(w);
}

}  // namespace

void StartSetup(MainWindow& w) {
    Manifest& m = w.manifest;
    if (w.setup.worker || w.game_process)
        return;
    const bool redo_all = !IsSetupNeeded(m);
    if (redo_all && !AskToSetUpAgain(w))
        return;
    std::wstring store_error;
    const std::wstring source = StoreGameCopy(w, store_error);
    if (!w.setup.job)
        w.setup.job = CreateSetupJob();

    auto work = std::make_unique<SetupWork>(SetupWorkFor(m, source, redo_all));
    w.setup.log_file = OwnedHandle(CreateFileW(work->log_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    w.setup.report = std::make_unique<PostedReport>(w.window, kReportMessages, w.setup_poster);
    ResetPage(w);
    w.setup.cancel.exchange(0);
    work->cancel = &w.setup.cancel;
    work->job = w.setup.job.Get();
    work->log_file = w.setup.log_file.Valid() ? w.setup.log_file.Get() : nullptr;
    work->report = w.setup.report.get();
    {
        SetupRun header(*work);
        LogLine(header, SetupHeaderLine(*work));
        // The run goes on with the copy in the box; the next start just will not show it.
        if (!store_error.empty())
            LogLine(header, store_error);
    }

    w.setup.worker = OwnedHandle(StartSetupWorker(std::move(work)));
    if (!w.setup.worker) {
        // Without a worker nothing would ever end the run: say so and stay idle.
        const std::wstring reason = SystemErrorText(GetLastError());
        w.setup.log_file.Reset();
        w.SetStatus(L"Could not start the setup: " + reason);
        return;
    }
    SetSetupRunning(w, true);
}

void EndSetupRunForDestroy(MainWindow& w) {
    if (!w.setup.worker)
        return;
    CancelSetupRun(w.setup);
    if (w.setup.report)
        w.setup.report->Abandon();
    const HANDLE worker = w.setup.worker.Get();
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD waited = GetTickCount() - start;
        if (waited >= kDestroyWaitMs)
            break;
        const DWORD result =
            MsgWaitForMultipleObjects(1, &worker, FALSE, kDestroyWaitMs - waited, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + 1)
            break;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers a sent question
    }
    if (WaitForSingleObject(worker, 0) != WAIT_OBJECT_0) {
        // A worker that does not end even with its job killed: leave it what it uses.
        (void)w.setup.report.release();
        (void)w.setup.worker.Release();
        return;
    }
    w.setup.worker.Reset();
    w.setup.report.reset();
}

void SetupLogPieceTaken(MainWindow& w) {
    if (w.setup.report)
        w.setup.report->LogPieceTaken();
}
